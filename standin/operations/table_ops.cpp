// Registration, the drawing header, the layer table, and the settings
// operations (UpdScreenTools, SetPickA).
#include <chrono>
#include <cstring>

#include "standin/interface/records.h"
#include "standin/model/record_layout.h"
#include "standin/operations/format.h"
#include "standin/operations/host_impl.h"
#include "standin/platform/host_module.h"

namespace standin {

namespace {
// The plug-in's name buffer. A name that fills it without NUL is the host's
// own doing (raw bytes answered), so it is read that far and no further.
constexpr size_t kLayerName = 256;
}  // namespace

int32_t Host::Impl::xpRegCmd(xp::RegBlock* b) {
  HostCall call(*this, "XPRegCmd", {word(b)});
  ++regCalls;
  if (b == nullptr) {
    violate(Rule::RegWithoutBlock, "it was given 0");
    return call.ret(0);
  }
  if (block != nullptr) violate(Rule::RegTwice, "a second registration");
  block = b;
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

int32_t Host::Impl::xpUnregCmd(xp::RegBlock* b) {
  HostCall call(*this, "XPUnregCmd", {word(b)});
  ++unregCalls;
  if (block == nullptr) {
    violate(Rule::UnregWithoutReg, "no block was registered");
  } else if (b != block) {
    violate(Rule::UnregOtherBlock, "it was given another address");
  } else {
    void* self = nullptr;
    std::memcpy(&self, reinterpret_cast<const uint8_t*>(b) + xp::regblock::kSelfModule,
                sizeof self);
    if (self != selfModuleAtRegistration)
      violate(Rule::SelfModuleKept, "XPUnregCmd found it changed");
  }
  block = nullptr;
  return call.ret(options.regResult);
}

void* Host::Impl::getHeaderAdr() {
  HostCall call(*this, "GetHeaderAdr", {});
  return call.ret<void*>(drawing.header());
}

int32_t Host::Impl::getLayerNr(const char* name) {
  HostCall call(*this, "GetLayerNr", {word(name)});
  std::string n = readText(name, kLayerName);
  // The number is the low 16 bits; the host leaves a pattern of its own in
  // the upper half, different at every call, that a module must not read.
  uint32_t upper = (0x4c00u | (nextCookie(0) & 0xffu)) << 16;
  uint16_t number = 0;
  for (const LayerSpec& l : drawing.layers.layers())
    if (l.name == n) {
      number = static_cast<uint16_t>(l.number);
      break;
    }
  return call.ret(static_cast<int32_t>(upper | number));
}

int32_t Host::Impl::addLayer(const char* name) {
  HostCall call(*this, "AddLayer", {word(name)});
  std::string n = readText(name, kLayerName);
  int16_t number = drawing.layers.append(n);
  storeAt<int16_t>(drawing.header(), kOffCurLayer, number);
  return call.ret(1);
}

int32_t Host::Impl::updScreenTools() {
  HostCall call(*this, "UpdScreenTools", {});
  ++updScreenToolsCalls;
  toolsCurColor = loadAt<int16_t>(drawing.header(), kOffCurColor);
  run.toolsRefreshed = true;
  return call.ret(1);
}

void* Host::Impl::getIBlk(int32_t n) {
  HostCall call(*this, "GetIBlk", {word(n)});
  if (n != xp::kLayerInfoBlock || options.layerBlockMissing) return call.ret<void*>(nullptr);
  return call.ret<void*>(drawing.layers.data());
}

int32_t Host::Impl::iBlkSvc(int32_t a, int32_t b, void* blk) {
  HostCall call(*this, "IBlkSVC", {word(a), word(b), word(blk)});
  if (a != xp::kLayerInfoBlock || b != xp::kLayerInfoBlock || blk != drawing.layers.data())
    violate(Rule::IBlkSvcArgs,
            "it was given " + std::to_string(a) + ", " + std::to_string(b) +
                (blk == drawing.layers.data() ? " and the block" : " and another address"));
  return call.ret(1);
}

int32_t Host::Impl::setPickA(int32_t v) {
  HostCall call(*this, "SetPickA", {word(v)});
  pickAperture = v;
  return call.ret(1);
}

namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

xp::SystemTime fromMinutes(int64_t minutes, uint16_t second, uint16_t ms) {
  int64_t days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
  int64_t inDay = minutes - days * 1440;
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
  xp::SystemTime t{};
  t.year = static_cast<uint16_t>(y);
  t.month = static_cast<uint16_t>(m);
  t.day = static_cast<uint16_t>(d);
  t.dayOfWeek = static_cast<uint16_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  t.hour = static_cast<uint16_t>(inDay / 60);
  t.minute = static_cast<uint16_t>(inDay % 60);
  t.second = second;
  t.milliseconds = ms;
  return t;
}

}  // namespace

xp::SystemTime utcFromLocal(int year, int month, int day, int hour, int minute,
                            int utcOffsetMinutes) {
  int64_t minutes =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 1440 +
      hour * 60 + minute - utcOffsetMinutes;
  return fromMinutes(minutes, 0, 0);
}

void Host::Impl::systemTime(xp::SystemTime* now) const {
  if (clock) {
    *now = *clock;
    return;
  }
  using namespace std::chrono;
  auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  *now = fromMinutes(ms / 60000, static_cast<uint16_t>((ms / 1000) % 60),
                     static_cast<uint16_t>(ms % 1000));
}

}  // namespace standin
