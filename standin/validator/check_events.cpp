/*
 * Turns events into byte records and back, however the bytes are split on the way. StreamSink
 * gathers records until flush(); the reader appends bytes with take(), then calls next() until it
 * returns false.
 */
#include "standin/validator/check_events.h"

#include <cstring>

namespace standin::cli {

namespace {
void putWord(uint32_t v, std::string* out) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint32_t getWord(const char* p) {
  uint32_t v = 0;
  // Through uint8_t first: a signed char of 0x80 or more would otherwise spread its sign over the
  // higher bytes.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}
// Texts are names, details and script lines: far below this.
constexpr uint32_t kLongestText = 1u << 24;
}  // namespace

void encodeEvent(const Event& e, std::string* out) {
  out->push_back(static_cast<char>(e.kind));
  putWord(e.number, out);
  putWord(static_cast<uint32_t>(e.text.size()), out);
  out->append(e.text);
}

bool EventDecoder::next(Event* e) {
  if (broken_ || pending_.size() - at_ < kEventHead) return false;
  const char* head = pending_.data() + at_;
  auto kind = static_cast<uint8_t>(head[0]);
  uint32_t length = getWord(head + 5);
  // Checked before waiting for the text, so a nonsense length cannot leave the decoder waiting for
  // it.
  if (kind < static_cast<uint8_t>(EventKind::Unit) ||
      kind > static_cast<uint8_t>(kLastEventKind) || length > kLongestText) {
    broken_ = true;
    return false;
  }
  // Nothing is consumed yet: a later call reads the same head again.
  if (pending_.size() - at_ - kEventHead < length) return false;
  e->kind = static_cast<EventKind>(kind);
  e->number = getWord(head + 1);
  e->text.assign(head + kEventHead, length);
  at_ += kEventHead + length;
  if (at_ == pending_.size()) {
    pending_.clear();
    at_ = 0;
  } else if (at_ > (1u << 16)) {
    // Erasing moves the remaining bytes, so it waits until over 64 KiB are consumed.
    pending_.erase(0, at_);
    at_ = 0;
  }
  return true;
}

void StreamSink::flush() {
  if (buffer_.empty()) return;
  write_(channel_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace standin::cli
