// Registration, the drawing header, the layer table, and the settings
// operations (UpdScreenTools, SetPickA).
#include <chrono>
#include <cstring>

#include "standin/interface/host_records.h"
#include "standin/model/record_layout.h"
#include "standin/operations/format.h"
#include "standin/operations/host_core.h"
#include "standin/operations/platform_port.h"

namespace standin {

namespace {
// The plug-in's name buffer. A name that fills it without NUL is the host's
// own doing (raw bytes answered), so it is read that far and no further.
constexpr size_t kLayerName = 256;
}  // namespace

int32_t HostCore::xpRegCmd(xp::RegBlock* b) {
  HostCall call(*this, "XPRegCmd", {word(b)});
  ++regCalls;
  if (b == nullptr) {
    violate(Rule::RegWithoutBlock, "it was given 0");
    return call.ret(0);
  }
  if (block != nullptr) violate(Rule::RegTwice, "a second registration");
  block = b;
  selfModuleChanged = false;
  // The host reads the module's instance now, as it registers the commands:
  // the module must have written it before.
  std::memcpy(&selfModuleAtRegistration,
              reinterpret_cast<const uint8_t*>(b) + xp::regblock::kSelfModule,
              sizeof selfModuleAtRegistration);
  if (selfModuleAtRegistration == nullptr) violate(Rule::SelfModuleAtRegistration, "it was 0");
  hostModule = hostModuleHandle(options.hasSetPickA);
  std::memcpy(reinterpret_cast<uint8_t*>(b) + xp::regblock::kHostModule, &hostModule,
              sizeof hostModule);
  return call.ret(options.regResult);
}

int32_t HostCore::xpUnregCmd(xp::RegBlock* b) {
  HostCall call(*this, "XPUnregCmd", {word(b)});
  ++unregCalls;
  if (block == nullptr) {
    violate(Rule::UnregWithoutReg, "no block was registered");
  } else if (b != block) {
    violate(Rule::UnregOtherBlock, "it was given another address");
  } else {
    checkSelfModuleKept("XPUnregCmd found it changed");
  }
  block = nullptr;
  return call.ret(options.regResult);
}

void HostCore::checkSelfModuleKept(const char* when) {
  if (block == nullptr) return;
  void* self = nullptr;
  std::memcpy(&self, reinterpret_cast<const uint8_t*>(block) + xp::regblock::kSelfModule,
              sizeof self);
  // Reported once: the next run finds it changed alike.
  if (self != selfModuleAtRegistration && !selfModuleChanged) {
    selfModuleChanged = true;
    violate(Rule::SelfModuleKept, when);
  }
}

void HostCore::attachRefused() { violate(Rule::AttachSucceeds, "it returned 0"); }

void HostCore::moduleUnloaded() {
  if (block != nullptr) violate(Rule::UnregAtDetach, "the block was still registered");
  // Nothing of the module may be read from here on.
  block = nullptr;
  requestsKept.clear();
}

void* HostCore::getHeaderAdr() {
  HostCall call(*this, "GetHeaderAdr", {});
  return call.ret<void*>(drawing.header());
}

int32_t HostCore::getLayerNr(const char* name) {
  HostCall call(*this, "GetLayerNr", {word(name)});
  std::string n = readText(name, kLayerName);
  // The number is the low 16 bits; the host leaves a pattern of its own in
  // the upper half, different at every call, that a module must not read.
  uint32_t upper = (0x4c00u | (nextCookie(0) & 0xffu)) << 16;
  auto number = static_cast<uint16_t>(drawing.layers.numberOf(n).value_or(0));
  return call.ret(static_cast<int32_t>(upper | number));
}

int32_t HostCore::addLayer(const char* name) {
  HostCall call(*this, "AddLayer", {word(name)});
  std::string n = readText(name, kLayerName);
  // As the host does, a layer without a name is refused, and so is one
  // more layer when every layer number is held: nothing is added, and the
  // result (which ORVEL ignores) is 0.
  if (n.empty()) return call.ret(0);
  std::optional<int16_t> number = drawing.layers.append(n);
  if (!number) return call.ret(0);
  storeAt<int16_t>(drawing.header(), xp::header::kCurLayer, *number);
  showHeaderInTools();  // the host shows its own change
  return call.ret(1);
}

int32_t HostCore::updScreenTools() {
  HostCall call(*this, "UpdScreenTools", {});
  ++updScreenToolsCalls;
  toolsCurColor = loadAt<int16_t>(drawing.header(), xp::header::kCurColor);
  showHeaderInTools();
  return call.ret(1);
}

void HostCore::showHeaderInTools() {
  toolsShown.curColor = loadAt<int16_t>(drawing.header(), xp::header::kCurColor);
  toolsShown.curLayer = loadAt<int16_t>(drawing.header(), xp::header::kCurLayer);
}

void* HostCore::getIBlk(int32_t n) {
  HostCall call(*this, "GetIBlk", {word(n)});
  if (n != xp::kLayerInfoBlock || options.layerBlockMissing) return call.ret<void*>(nullptr);
  return call.ret<void*>(drawing.layers.handOut());
}

int32_t HostCore::iBlkSvc(int32_t a, int32_t b, void* blk) {
  HostCall call(*this, "IBlkSVC", {word(a), word(b), word(blk)});
  if (a != xp::kLayerInfoBlock || b != xp::kLayerInfoBlock || blk != drawing.layers.data())
    violate(Rule::IBlkSvcArgs,
            "it was given " + std::to_string(a) + ", " + std::to_string(b) +
                (blk == drawing.layers.data() ? " and the block" : " and another address"));
  return call.ret(1);
}

int32_t HostCore::setPickA(int32_t v) {
  HostCall call(*this, "SetPickA", {word(v)});
  pickAperture = v;
  return call.ret(1);
}

namespace {

using Milliseconds = std::chrono::sys_time<std::chrono::milliseconds>;

// The calendar fields of a moment, in the proleptic Gregorian calendar.
xp::SystemTime systemTimeOf(Milliseconds t) {
  using namespace std::chrono;
  sys_days day = floor<days>(t);
  year_month_day date{day};
  hh_mm_ss<milliseconds> time{t - day};
  xp::SystemTime s{};
  s.year = static_cast<uint16_t>(static_cast<int>(date.year()));
  s.month = static_cast<uint16_t>(static_cast<unsigned>(date.month()));
  s.day = static_cast<uint16_t>(static_cast<unsigned>(date.day()));
  s.dayOfWeek = static_cast<uint16_t>(weekday{day}.c_encoding());  // 0 for Sunday
  s.hour = static_cast<uint16_t>(time.hours().count());
  s.minute = static_cast<uint16_t>(time.minutes().count());
  s.second = static_cast<uint16_t>(time.seconds().count());
  s.milliseconds = static_cast<uint16_t>(time.subseconds().count());
  return s;
}

}  // namespace

xp::SystemTime utcFromLocal(int year, int month, int day, int hour, int minute,
                            int utcOffsetMinutes) {
  using namespace std::chrono;
  // A day past the month's end counts on into the next month.
  sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                std::chrono::day{static_cast<unsigned>(day)}};
  return systemTimeOf(date + hours{hour} + minutes{minute - utcOffsetMinutes});
}

void HostCore::systemTime(xp::SystemTime* now) const {
  if (clock) {
    *now = *clock;
    return;
  }
  *now =
      systemTimeOf(std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

}  // namespace standin
