#include "standin/model/layer_table.h"

#include <algorithm>
#include <cstring>

#include "standin/interface/records.h"
#include "standin/model/record_layout.h"

namespace standin {

namespace {

constexpr size_t kFirstRecord = xp::layers::kFirstRecord;
constexpr size_t kNameAt = xp::layers::kName;
constexpr size_t kNextNrAt = xp::layers::kNextLayerNr;

size_t paddedLength(size_t nameLength) { return (kNameAt + nameLength + 1 + 3) & ~size_t{3}; }

// One record with the host's bytes (8..9 and the padding) set to the pattern.
void appendRecord(std::vector<uint8_t>& out, const LayerSpec& l) {
  size_t at = out.size();
  size_t len = paddedLength(l.name.size());
  out.resize(at + len);
  for (size_t i = 0; i < len; ++i) out[at + i] = layerBlockPattern(at + i);
  storeAt(out.data() + at, xp::layers::kRecLen, static_cast<int32_t>(len));
  storeAt(out.data() + at, xp::layers::kLayerNr, l.number);
  storeAt(out.data() + at, xp::layers::kLayerFlags, l.flags);
  std::memcpy(out.data() + at + kNameAt, l.name.data(), l.name.size());
  out[at + kNameAt + l.name.size()] = 0;
}

void appendEndMarker(std::vector<uint8_t>& out) {
  for (int i = 0; i < 4; ++i) out.push_back(0);
}

}  // namespace

LayerTable::LayerTable() { build({}, 256); }

void LayerTable::build(const std::vector<LayerSpec>& layers, int16_t nextLayerNr) {
  std::vector<uint8_t> out(kFirstRecord);
  for (size_t i = 0; i < kFirstRecord; ++i) out[i] = layerBlockPattern(i);
  storeAt(out.data(), kNextNrAt, nextLayerNr);
  for (const LayerSpec& l : layers) appendRecord(out, l);
  appendEndMarker(out);
  setRaw(std::move(out));
}

void LayerTable::take(std::vector<uint8_t> bytes) {
  size_ = bytes.size();
  // Exactly as long as the content (one byte when empty, so it is an allocation).
  bytes_ = std::make_unique<uint8_t[]>(std::max<size_t>(size_, 1));
  if (size_ != 0) std::memcpy(bytes_.get(), bytes.data(), size_);
}

void LayerTable::setRaw(std::vector<uint8_t> bytes) {
  take(std::move(bytes));
  hostBytes_.clear();
  noteHostBytes(0, std::min(kNextNrAt, size_));
  for (const Record& r : records()) noteRecordHostBytes(r);
  noteHostBytes(endOffset(), size_);  // the end marker and whatever follows it
}

void LayerTable::noteHostBytes(size_t from, size_t to) {
  for (size_t i = from; i < to && i < size_; ++i)
    hostBytes_.emplace_back(static_cast<uint32_t>(i), bytes_[i]);
}

void LayerTable::noteRecordHostBytes(const Record& r) {
  noteHostBytes(r.offset, r.offset + 4);  // recLen: the table's own structure
  noteHostBytes(r.offset + xp::layers::kLayerFlags + 2, r.offset + kNameAt);
  noteHostBytes(r.offset + kNameAt + r.name.size() + 1, r.offset + r.length);
}

std::vector<LayerTable::Record> LayerTable::records() const {
  std::vector<Record> out;
  size_t at = kFirstRecord;
  while (at + 4 <= size_) {
    int32_t len = loadAt<int32_t>(bytes_.get(), at);
    if (len == 0) break;
    if (len < static_cast<int32_t>(kNameAt) || static_cast<size_t>(len) > size_ - at) break;
    const char* name = reinterpret_cast<const char*>(bytes_.get() + at + kNameAt);
    size_t room = static_cast<size_t>(len) - kNameAt;
    out.push_back({at, static_cast<size_t>(len), std::string(name, strnlen(name, room))});
    at += static_cast<size_t>(len);
  }
  return out;
}

size_t LayerTable::endOffset() const {
  std::vector<Record> rs = records();
  size_t at = rs.empty() ? kFirstRecord : rs.back().offset + rs.back().length;
  return std::min(at, size_);
}

std::vector<LayerSpec> LayerTable::layers() const {
  std::vector<LayerSpec> out;
  for (const Record& r : records())
    out.push_back({r.name, loadAt<int16_t>(bytes_.get(), r.offset + xp::layers::kLayerNr),
                   loadAt<uint16_t>(bytes_.get(), r.offset + xp::layers::kLayerFlags)});
  return out;
}

int16_t LayerTable::nextLayerNr() const {
  return size_ >= kNextNrAt + 2 ? loadAt<int16_t>(bytes_.get(), kNextNrAt) : int16_t{0};
}

int16_t LayerTable::append(const std::string& name) {
  int16_t number = nextLayerNr();
  size_t end = endOffset();
  std::vector<uint8_t> out(bytes_.get(), bytes_.get() + end);
  if (out.size() < kFirstRecord) out.resize(kFirstRecord, 0);
  storeAt(out.data(), kNextNrAt, static_cast<int16_t>(number + 1));
  appendRecord(out, {name, number, 0});
  Record added{end, paddedLength(name.size()), name};
  appendEndMarker(out);
  // The host bytes before the new record keep what was noted for them; those
  // after it move with the end marker.
  std::erase_if(hostBytes_, [end](const auto& hb) { return hb.first >= end; });
  take(std::move(out));
  noteRecordHostBytes(added);
  noteHostBytes(size_ - 4, size_);
  return number;
}

std::optional<size_t> LayerTable::changedHostByte() const {
  for (const auto& [offset, value] : hostBytes_)
    if (offset >= size_ || bytes_[offset] != value) return offset;
  return std::nullopt;
}

}  // namespace standin
