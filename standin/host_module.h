// The module handle the stand-in host writes into the registration block's
// hostModule at XPRegCmd (and keeps there while the plug-in is registered):
// the module in which the plug-in looks up the optional SetPickA. Each
// platform supplies its own (host_module_win32.cpp under Windows).
#pragma once

namespace standin {

// The host's module when it has SetPickA; otherwise a module that lacks it.
void* hostModuleHandle(bool hasSetPickA);

}  // namespace standin
