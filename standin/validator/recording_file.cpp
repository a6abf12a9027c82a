// A recording as a file: written as JSON with the drawing files' escapes,
// and read by a handler of RapidJSON's event reader (json_located.h) that
// follows the file's levels: the recording; its effects; one effect; its
// script, items and broken rules; one broken rule. An object or array where
// the file has none is refused at its first character, so the reader goes
// no deeper than that however deep the text nests; every text, count and
// number is bounded.
#include <charconv>
#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <utility>

#include "standin/drawing/file_io.h"
#include "standin/drawing/json_located.h"
#include "standin/drawing/json_text.h"
#include "standin/drawing/shown_text.h"
#include "standin/drawing/utf8_bytes.h"
#include "standin/model/hex_digits.h"
#include "standin/validator/recording.h"

namespace standin::cli {

namespace {

// The first line of the text form that earlier builds wrote.
constexpr std::string_view kOldTextForm = "orvel-host effects 1";
// Bounds for a file from anyone.
constexpr size_t kLongestText = size_t{1} << 20;
constexpr size_t kMostEffects = size_t{1} << 20;

// ---- writing -----------------------------------------------------------------

void appendEffect(const RunEffect& e, std::string& text) {
  text += "    {\n      \"command\": ";
  appendJsonString(text, e.command);
  text += ",\n      \"run\": " + std::to_string(e.run) + ",\n      \"script\": [";
  for (size_t k = 0; k < e.script.size(); ++k) {
    if (k) text += ", ";
    appendJsonString(text, e.script[k]);
  }
  text += "],\n      \"items\": {";
  for (size_t k = 0; k < e.items.size(); ++k) {
    text += k ? ",\n        " : "\n        ";
    appendJsonString(text, e.items[k].first);
    text += ": ";
    appendJsonString(text, e.items[k].second);
  }
  text += e.items.empty() ? "},\n" : "\n      },\n";
  text += "      \"broken\": [";
  for (size_t k = 0; k < e.broken.size(); ++k) {
    text += k ? ",\n        {\"rule\": " : "\n        {\"rule\": ";
    appendJsonString(text, standin::ruleName(e.broken[k].rule));
    text += ", \"text\": ";
    appendJsonString(text, e.broken[k].shown);
    text += "}";
  }
  text += e.broken.empty() ? "]\n    }" : "\n      ]\n    }";
}

}  // namespace

void writeRecording(const Recording& r, TextSink& out) {
  std::string text = "{\n  \"format\": ";
  appendJsonString(text, kRecordingFormat);
  text += ",\n  \"seed\": " + std::to_string(r.seed) + ",\n  \"runs\": " + std::to_string(r.runs) +
          ",\n  \"drawing\": ";
  appendJsonString(text, r.drawing);
  text += ",\n  \"effects\": [";
  for (size_t k = 0; k < r.effects.size(); ++k) {
    text += k ? ",\n" : "\n";
    appendEffect(r.effects[k], text);
    out.write(text);
    text.clear();
  }
  text += r.effects.empty() ? "]\n}\n" : "\n  ]\n}\n";
  out.write(text);
}

// ---- reading -----------------------------------------------------------------

namespace {

enum RootKey { kFormatKey, kSeedKey, kRunsKey, kDrawingKey, kEffectsKey };
constexpr std::string_view kRootKeys[] = {"format", "seed", "runs", "drawing", "effects"};
enum EffectKey { kCommandKey, kRunKey, kScriptKey, kItemsKey, kBrokenKey };
constexpr std::string_view kEffectKeys[] = {"command", "run", "script", "items", "broken"};
enum BrokenKey { kRuleKey, kTextKey };
constexpr std::string_view kBrokenKeys[] = {"rule", "text"};

template <size_t N>
int keyIndex(const std::string_view (&keys)[N], std::string_view key) {
  for (size_t i = 0; i < N; ++i)
    if (keys[i] == key) return static_cast<int>(i);
  return -1;
}

// The rule of this name (standin/interface/rules.h).
std::optional<standin::Rule> ruleNamed(std::string_view name) {
  for (standin::Rule rule : standin::kAllRules)
    if (name == standin::ruleName(rule)) return rule;
  return std::nullopt;
}

// A text of the file as a message quotes it: its invisible bytes shown, a
// long one cut.
std::string quoted(std::string_view text) {
  std::string cut(text.substr(0, 40));
  return "\"" + visibleBytes(cut) + (text.size() > cut.size() ? "...\"" : "\"");
}

using Value = JsonScalar;

class RecordingReader : public LocatedJsonEvents<RecordingReader> {
 public:
  RecordingReader(JsonInput& in, const std::string& fileName, Recording& out)
      : LocatedJsonEvents(in, fileName), r_(out) {}

 private:
  friend class LocatedJsonEvents<RecordingReader>;  // hands each event on
  enum class Context { Top, Root, Effects, Effect, Script, Items, Broken, BrokenRule, Done };

  RunEffect& effect() { return r_.effects.back(); }

  template <size_t N>
  bool knownKey(const std::string_view (&keys)[N], std::string_view name, const char* where,
                unsigned* seen, int* index) {
    *index = keyIndex(keys, name);
    if (*index < 0) return fail(here(), "unknown key " + quoted(name) + " in " + where);
    unsigned bit = 1u << *index;
    if (*seen & bit) return fail(here(), "key " + quoted(name) + " given twice in " + where);
    *seen |= bit;
    return true;
  }

  bool key(std::string_view name) {
    switch (context_) {
      case Context::Root:
        if (rootSeen_ == 0 && name != kRootKeys[kFormatKey])
          return fail(here(), "not a recording: it does not begin with \"format\": \"" +
                                  std::string(kRecordingFormat) + "\"");
        return knownKey(kRootKeys, name, "the recording", &rootSeen_, &rootKey_);
      case Context::Effect:
        return knownKey(kEffectKeys, name, "an effect", &effectSeen_, &effectKey_);
      case Context::BrokenRule:
        return knownKey(kBrokenKeys, name, "a broken rule", &brokenSeen_, &brokenKey_);
      case Context::Items:
        if (!text({JsonKind::String, name}, "an item's name", &itemKey_)) return false;
        if (!itemKeys_.insert(itemKey_).second)
          return fail(here(), "item " + quoted(name) + " given twice");
        return true;
      default:
        return false;  // keys come only in objects, and each object is one of these
    }
  }

  // A value, or the start of an object or array where the file has none.
  bool scalar(const Value& v) {
    switch (context_) {
      case Context::Top:
        return mustBe(v, JsonKind::Object, "a recording");
      case Context::Root:
        return rootValue(v);
      case Context::Effects:
        return mustBe(v, JsonKind::Object, "an effect");
      case Context::Effect:
        return effectValue(v);
      case Context::Script: {
        std::string line;
        if (!text(v, "a script line", &line)) return false;
        effect().script.push_back(std::move(line));
        return true;
      }
      case Context::Items: {
        std::string shown;
        if (!text(v, "item " + quoted(itemKey_), &shown)) return false;
        effect().add(std::move(itemKey_), std::move(shown));
        return true;
      }
      case Context::Broken:
        return mustBe(v, JsonKind::Object, "a broken rule");
      case Context::BrokenRule:
        return brokenValue(v);
      case Context::Done:
        break;
    }
    return false;
  }

  bool startObject() {
    if (context_ == Context::Top) {
      context_ = Context::Root;
      rootEvent_ = here();
      return true;
    }
    if (context_ == Context::Effects) {
      if (r_.effects.size() == kMostEffects)
        return fail(here(), "more than " + std::to_string(kMostEffects) + " effects");
      r_.effects.emplace_back();
      effectSeen_ = 0;
      effectEvent_ = here();
      itemKeys_.clear();
      context_ = Context::Effect;
      return true;
    }
    if (context_ == Context::Effect && effectKey_ == kItemsKey) {
      context_ = Context::Items;
      return true;
    }
    if (context_ == Context::Broken) {
      brokenSeen_ = 0;
      brokenEvent_ = here();
      context_ = Context::BrokenRule;
      return true;
    }
    return scalar({JsonKind::Object, {}});
  }

  bool startArray() {
    if (context_ == Context::Root && rootKey_ == kEffectsKey) {
      context_ = Context::Effects;
    } else if (context_ == Context::Effect && effectKey_ == kScriptKey) {
      context_ = Context::Script;
    } else if (context_ == Context::Effect && effectKey_ == kBrokenKey) {
      context_ = Context::Broken;
    } else {
      return scalar({JsonKind::Array, {}});
    }
    return true;
  }

  bool endObject() {
    switch (context_) {
      case Context::Root:
        context_ = Context::Done;
        return finish();
      case Context::Effect:
        context_ = Context::Effects;
        return endEffect();
      case Context::Items:
        context_ = Context::Effect;
        return true;
      case Context::BrokenRule:
        context_ = Context::Broken;
        return endBrokenRule();
      default:
        return false;
    }
  }

  bool endArray() {
    if (context_ == Context::Effects)
      context_ = Context::Root;
    else if (context_ == Context::Script || context_ == Context::Broken)
      context_ = Context::Effect;
    else
      return false;
    return true;
  }

  // ---- values --------------------------------------------------------------
  bool rootValue(const Value& v) {
    switch (rootKey_) {
      case kFormatKey:
        if (!mustBe(v, JsonKind::String, "\"format\"")) return false;
        if (v.text != kRecordingFormat)
          return fail(here(), "\"format\" is " + quoted(v.text) + ", expected \"" +
                                  std::string(kRecordingFormat) + "\"");
        return true;
      case kSeedKey:
        return wholeNumber(v, "\"seed\"", 0, UINT64_MAX, &r_.seed);
      case kRunsKey: {
        uint64_t runs = 0;
        if (!wholeNumber(v, "\"runs\"", 1, kMostRuns, &runs)) return false;
        r_.runs = static_cast<int>(runs);
        return true;
      }
      case kDrawingKey:
        if (!text(v, "\"drawing\"", &r_.drawing)) return false;
        if (r_.drawing.size() != kFingerprintLength ||
            r_.drawing.find_first_not_of(standin::kHexLower) != std::string::npos)
          return fail(here(), "\"drawing\" is " + quoted(v.text) + ", not a drawing's fingerprint (" +
                                  std::to_string(kFingerprintLength) + " hex digits)");
        return true;
      default:
        return mustBe(v, JsonKind::Array, "\"effects\"");
    }
  }

  bool effectValue(const Value& v) {
    switch (effectKey_) {
      case kCommandKey:
        if (!text(v, "\"command\"", &effect().command)) return false;
        if (effect().command.empty()) return fail(here(), "\"command\" is empty");
        return true;
      case kRunKey: {
        uint64_t run = 0;
        if (!wholeNumber(v, "\"run\"", 0, kMostRuns, &run)) return false;
        effect().run = static_cast<int>(run);
        return true;
      }
      case kItemsKey:
        return mustBe(v, JsonKind::Object, "\"items\"");
      default:
        return mustBe(v, JsonKind::Array, "\"" + std::string(kEffectKeys[effectKey_]) + "\"");
    }
  }

  bool brokenValue(const Value& v) {
    if (brokenKey_ == kTextKey) return text(v, "\"text\"", &brokenText_);
    std::string name;
    if (!text(v, "\"rule\"", &name)) return false;
    std::optional<standin::Rule> rule = ruleNamed(name);
    if (!rule) return fail(here(), quoted(name) + " names no rule of this host");
    brokenRule_ = *rule;
    return true;
  }

  bool mustBe(const Value& v, JsonKind kind, std::string_view what) {
    if (v.kind == kind) return true;
    return fail(here(), std::string(what) + " must be " + jsonKindName(kind) + ", not " +
                            jsonKindName(v.kind));
  }

  // A number without sign, fraction or exponent, from `min` to `max`.
  bool wholeNumber(const Value& v, std::string_view what, uint64_t min, uint64_t max,
                   uint64_t* out) {
    std::string span = std::to_string(min) + ".." + std::to_string(max);
    if (v.kind != JsonKind::Number)
      return fail(here(), std::string(what) + " must be a whole number " + span + ", not " +
                              jsonKindName(v.kind));
    if (v.text.find_first_not_of("0123456789") != std::string_view::npos)
      return fail(here(), std::string(what) + " must be a whole number " + span + ", not " +
                              shownNumber(v.text));
    uint64_t n = 0;
    auto [end, fault] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
    if (fault != std::errc() || end != v.text.data() + v.text.size() || n < min || n > max)
      return fail(here(), std::string(what) + " is " + shownNumber(v.text) + ", out of range " + span);
    *out = n;
    return true;
  }

  // Texts are bytes: each character of the JSON string is one, U+0000 to
  // U+00FF (json_text.h).
  bool text(const Value& v, std::string_view what, std::string* out) {
    if (!mustBe(v, JsonKind::String, what)) return false;
    if (v.text.size() > kLongestText)
      return fail(here(), std::string(what) + " is longer than " + std::to_string(kLongestText) +
                              " bytes");
    size_t at = 0, characters = 0;
    switch (bytesOfUtf8(v.text, out, &at, &characters)) {
      case Utf8Fault::NotUtf8:
        return fail(here(),
                    std::string(what) + " is not valid UTF-8 (byte " + std::to_string(at + 1) + ")");
      case Utf8Fault::AboveFF:
        return fail(here(), std::string(what) + " holds a character above U+00FF; texts are bytes");
      case Utf8Fault::None:
        break;
    }
    return true;
  }

  // ---- the ends of objects -------------------------------------------------
  bool endEffect() {
    const RunEffect& e = effect();
    if (!(effectSeen_ & (1u << kCommandKey)) || !(effectSeen_ & (1u << kRunKey)))
      return fail(effectEvent_, "an effect names its \"command\" and its \"run\"");
    if (!titles_.insert({e.command, e.run}).second)
      return fail(effectEvent_, "the effect " + quoted(e.title()) + " is given twice");
    if (e.run > maxRun_) {
      maxRun_ = e.run;
      maxRunEvent_ = effectEvent_;
    }
    return true;
  }

  bool endBrokenRule() {
    if (brokenSeen_ != (1u << kRuleKey | 1u << kTextKey))
      return fail(brokenEvent_, "a broken rule names its \"rule\" and its \"text\"");
    effect().broken.push_back({brokenRule_, std::move(brokenText_)});
    brokenText_.clear();
    return true;
  }

  // The recording's closing '}'.
  bool finish() {
    for (size_t k = 0; k < std::size(kRootKeys); ++k)
      if (!(rootSeen_ & (1u << k)))
        return fail(rootEvent_, rootSeen_ == 0 ? "not a recording: no \"format\": \"" +
                                                     std::string(kRecordingFormat) + "\""
                                               : "the recording names no \"" +
                                                     std::string(kRootKeys[k]) + "\"");
    if (maxRun_ > r_.runs)
      return fail(maxRunEvent_, "an effect of run " + std::to_string(maxRun_) + ", beyond the " +
                                    std::to_string(r_.runs) + " runs of the recording");
    return true;
  }

  Recording& r_;
  Context context_ = Context::Top;
  // The events of the recording's '{', the current effect's and broken
  // rule's, and of the effect with the highest run.
  uint64_t rootEvent_ = 0, effectEvent_ = 0, brokenEvent_ = 0, maxRunEvent_ = 0;
  unsigned rootSeen_ = 0, effectSeen_ = 0, brokenSeen_ = 0;
  int rootKey_ = 0, effectKey_ = 0, brokenKey_ = 0;
  int maxRun_ = 0;
  std::string itemKey_;
  std::set<std::string> itemKeys_;  // the current effect's
  std::set<std::pair<std::string, int>> titles_;
  standin::Rule brokenRule_{};
  std::string brokenText_;
};

bool readFrom(JsonInput& in, const std::string& fileName, Recording* out, std::string* error) {
  JsonCursor cursor(in);
  std::string_view head(cursor.rest(), static_cast<size_t>(cursor.restEnd() - cursor.rest()));
  if (head.substr(0, kOldTextForm.size()) == kOldTextForm) {
    *error = fileName + ":1:1: a recording in the text form of earlier builds (\"" +
             std::string(kOldTextForm) + "\"); this build reads \"" +
             std::string(kRecordingFormat) + "\": record it again";
    return false;
  }
  Recording r;
  r.source = fileName;
  RecordingReader handler(in, fileName, r);
  if (!readLocatedJson(in, cursor, handler, fileName, "recording", error)) return false;
  *out = std::move(r);
  return true;
}

}  // namespace

bool isRecordingFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[64] = {};
  in.read(head, sizeof head);
  std::string_view text(head, static_cast<size_t>(in.gcount()));
  if (text.substr(0, kOldTextForm.size()) == kOldTextForm) return true;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && (text[first] == '{' || text[first] == '[');
}

bool readRecording(const std::string& path, Recording* out, std::string* error) {
  InputFile file;
  if (!file.open(path, error)) return false;
  JsonInput in(file.fd());
  return readFrom(in, path, out, error);
}

bool readRecordingText(std::string_view text, const std::string& fileName, Recording* out,
                       std::string* error) {
  JsonInput in(text);
  return readFrom(in, fileName, out, error);
}

}  // namespace standin::cli
