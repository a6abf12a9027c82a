#include "standin/model/layer_table.h"

#include <algorithm>
#include <cstring>

#include "standin/interface/host_records.h"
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

// Walks the records as records() reads them, without copying a name: each
// operation on the table is one pass over its bytes, however long it is.
// visit(offset, length) returns false to stop; the name is read only by
// who needs it (nameAt).
template <typename Visit>
size_t LayerTable::walk(const uint8_t* bytes, size_t size, Visit visit) {
  size_t at = kFirstRecord;
  while (at + 4 <= size) {
    int32_t len = loadAt<int32_t>(bytes, at);
    if (len == 0) break;
    if (len < static_cast<int32_t>(kNameAt) || static_cast<size_t>(len) > size - at) break;
    if (!visit(at, static_cast<size_t>(len))) return at;
    at += static_cast<size_t>(len);
  }
  return at;
}

namespace {
// A record's name: up to its NUL, within the record.
std::string_view nameAt(const uint8_t* bytes, size_t at, size_t len) {
  const char* name = reinterpret_cast<const char*>(bytes + at + kNameAt);
  return std::string_view(name, strnlen(name, len - kNameAt));
}
}  // namespace

std::vector<LayerTable::Record> LayerTable::records() const {
  std::vector<Record> out;
  walk(bytes_.get(), size_, [&](size_t at, size_t len) {
    out.push_back({at, len, std::string(nameAt(bytes_.get(), at, len))});
    return true;
  });
  return out;
}

size_t LayerTable::endOffset() const {
  size_t end = kFirstRecord;
  walk(bytes_.get(), size_, [&](size_t at, size_t len) {
    end = at + len;
    return true;
  });
  return std::min(end, size_);
}

std::vector<LayerSpec> LayerTable::layers() const {
  size_t first;
  return layersFrom(bytes_.get(), size_, 0, &first);
}

std::vector<LayerSpec> LayerTable::layersFrom(const uint8_t* bytes, size_t size, size_t fromByte,
                                              size_t* firstIndex) {
  std::vector<LayerSpec> out;
  *firstIndex = 0;
  walk(bytes, size, [&](size_t at, size_t len) {
    if (at + len <= fromByte) {
      ++*firstIndex;
      return true;
    }
    out.push_back({std::string(nameAt(bytes, at, len)),
                   loadAt<int16_t>(bytes, at + xp::layers::kLayerNr),
                   loadAt<uint16_t>(bytes, at + xp::layers::kLayerFlags)});
    return true;
  });
  return out;
}

size_t LayerTable::layersFromDifference(const std::vector<uint8_t>& a,
                                        const std::vector<uint8_t>& b,
                                        std::vector<LayerSpec>* aFrom,
                                        std::vector<LayerSpec>* bFrom) {
  // The header before the records (nextLayerNr among it) is no record.
  size_t from = std::min({kFirstRecord, a.size(), b.size()});
  size_t n = std::min(a.size(), b.size());
  constexpr size_t kStride = 256;  // whole strides compared as memory first
  while (from + kStride <= n && std::memcmp(a.data() + from, b.data() + from, kStride) == 0)
    from += kStride;
  while (from < n && a[from] == b[from]) ++from;
  size_t first = 0, firstB = 0;
  *aFrom = layersFrom(a.data(), a.size(), from, &first);
  *bFrom = layersFrom(b.data(), b.size(), from, &firstB);
  return first;  // the same in both: the records before `from` are alike
}

std::optional<int16_t> LayerTable::numberOf(std::string_view name) const {
  std::optional<int16_t> number;
  const uint8_t* bytes = bytes_.get();
  walk(bytes, size_, [&](size_t at, size_t len) {
    // The name, then its NUL unless it fills the record (as nameAt reads
    // it): no need to measure the record's name.
    const uint8_t* text = bytes + at + kNameAt;
    size_t room = len - kNameAt;
    if (name.size() > room || (name.size() < room && text[name.size()] != 0) ||
        std::memcmp(text, name.data(), name.size()) != 0)
      return true;
    number = loadAt<int16_t>(bytes_.get(), at + xp::layers::kLayerNr);
    return false;
  });
  return number;
}

int16_t LayerTable::nextLayerNr() const {
  return size_ >= kNextNrAt + 2 ? loadAt<int16_t>(bytes_.get(), kNextNrAt) : int16_t{0};
}

std::optional<int16_t> LayerTable::freeNumber() const {
  // Every number a layer holds, marked once: a walk, then a look each.
  std::vector<bool> held(1u << 16);
  const uint8_t* bytes = bytes_.get();
  walk(bytes, size_, [&](size_t at, size_t) {
    held[static_cast<uint16_t>(loadAt<int16_t>(bytes, at + xp::layers::kLayerNr))] = true;
    return true;
  });
  int32_t next = nextLayerNr();
  int32_t start = next > 1 ? next : kFirstFreeLayerNr;
  for (int32_t n = start; n <= INT16_MAX; ++n)
    if (!held[static_cast<uint16_t>(n)]) return static_cast<int16_t>(n);
  for (int32_t n = kFirstFreeLayerNr; n < start; ++n)
    if (!held[static_cast<uint16_t>(n)]) return static_cast<int16_t>(n);
  return std::nullopt;
}

std::optional<int16_t> LayerTable::append(const std::string& name) {
  std::optional<int16_t> free = freeNumber();
  if (!free) return std::nullopt;
  int16_t number = *free;
  size_t end = endOffset();
  std::vector<uint8_t> out(bytes_.get(), bytes_.get() + end);
  if (out.size() < kFirstRecord) out.resize(kFirstRecord, 0);
  // The next number stays a layer number: after the highest, the first free one.
  storeAt(out.data(), kNextNrAt,
          static_cast<int16_t>(number == INT16_MAX ? kFirstFreeLayerNr : number + 1));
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
