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

// One record at `at` with the host's bytes (8..9 and the padding) set to the
// pattern.
void writeRecord(uint8_t* block, size_t at, const LayerSpec& l) {
  size_t len = paddedLength(l.name.size());
  for (size_t i = 0; i < len; ++i) block[at + i] = layerBlockPattern(at + i);
  storeAt(block + at, xp::layers::kRecLen, static_cast<int32_t>(len));
  storeAt(block + at, xp::layers::kLayerNr, l.number);
  storeAt(block + at, xp::layers::kLayerFlags, l.flags);
  std::memcpy(block + at + kNameAt, l.name.data(), l.name.size());
  block[at + kNameAt + l.name.size()] = 0;
}

void appendRecord(std::vector<uint8_t>& out, const LayerSpec& l) {
  size_t at = out.size();
  out.resize(at + paddedLength(l.name.size()));
  writeRecord(out.data(), at, l);
}

void appendEndMarker(std::vector<uint8_t>& out) {
  for (int i = 0; i < 4; ++i) out.push_back(0);
}

// A record's name: up to its NUL, within the record.
std::string_view nameAt(const uint8_t* bytes, size_t at, size_t len) {
  const char* name = reinterpret_cast<const char*>(bytes + at + kNameAt);
  return std::string_view(name, strnlen(name, len - kNameAt));
}

}  // namespace

// What keepForRestore keeps: the table itself when it was not tracked, or
// the block was handed out while kept (the table as it stood just before);
// while it was tracked, what its appends change.
struct LayerTable::Kept {
  std::unique_ptr<LayerTable> copy;
  bool tracked = false;
  size_t size = 0, end = 0, records = 0, hostBytesChecked = 0;
  uint64_t version = 0;
  bool marked = false;
  size_t untracked = 0;
  std::vector<uint8_t> head;                              // the bytes before the first record
  std::vector<std::pair<uint32_t, uint8_t>> endNotes;     // the end marker's host bytes
};

LayerTable::LayerTable() { build({}, 256); }
LayerTable::~LayerTable() = default;
LayerTable::LayerTable(LayerTable&&) noexcept = default;
LayerTable& LayerTable::operator=(LayerTable&&) noexcept = default;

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
  capacity_ = std::max<size_t>(size_, 1);
  bytes_.reset(new uint8_t[capacity_]);
  bytes_[0] = 0;
  if (size_ != 0) std::memcpy(bytes_.get(), bytes.data(), size_);
}

void LayerTable::reallocate(size_t capacity) {
  std::unique_ptr<uint8_t[]> moved(new uint8_t[capacity]);
  std::memcpy(moved.get(), bytes_.get(), std::min(size_, capacity));
  bytes_ = std::move(moved);
  capacity_ = capacity;
}

void LayerTable::setRaw(std::vector<uint8_t> bytes) {
  if (tracked()) keepForMarks();
  take(std::move(bytes));
  ++epoch_;
  ++version_;
  marked_ = false;
  numbers_.clear();
  numbersBuilt_ = false;
  heldBuilt_ = false;
  hostBytes_.clear();
  hostBytesChecked_ = 0;
  noteHostBytes(0, std::min(kNextNrAt, size_));
  records_ = 0;
  end_ = walk(bytes_.get(), size_, [&](size_t at, size_t len) {
    noteRecordHostBytes({at, len, std::string(nameAt(bytes_.get(), at, len))});
    ++records_;
    return true;
  });
  end_ = std::min(end_, size_);
  // Ended by an end marker that ends the block.
  wellFormed_ = end_ + 4 == size_ && loadAt<int32_t>(bytes_.get(), end_) == 0;
  noteHostBytes(end_, size_);  // the end marker and whatever follows it
}

void LayerTable::keepForMarks() {
  if (marked_) untracked_.emplace_back(epoch_, copy());
}

uint8_t* LayerTable::handOut() {
  // From here a module may write any byte: a kept point needs the table whole.
  if (kept_ && !kept_->copy) kept_->copy = duplicate();
  if (tracked()) keepForMarks();
  // From now on exactly as long as its content: a read past the end marker
  // is a read past the allocation.
  if (capacity_ != std::max<size_t>(size_, 1)) reallocate(std::max<size_t>(size_, 1));
  handedOut_ = true;
  numbers_.clear();
  numbersBuilt_ = false;
  heldBuilt_ = false;
  return bytes_.get();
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
size_t LayerTable::walk(const uint8_t* bytes, size_t size, Visit visit, size_t from) {
  size_t at = std::max(from, kFirstRecord);
  while (at + 4 <= size) {
    int32_t len = loadAt<int32_t>(bytes, at);
    if (len == 0) break;
    if (len < static_cast<int32_t>(kNameAt) || static_cast<size_t>(len) > size - at) break;
    if (!visit(at, static_cast<size_t>(len))) return at;
    at += static_cast<size_t>(len);
  }
  return at;
}


std::vector<LayerTable::Record> LayerTable::records() const {
  std::vector<Record> out;
  walk(bytes_.get(), size_, [&](size_t at, size_t len) {
    out.push_back({at, len, std::string(nameAt(bytes_.get(), at, len))});
    return true;
  });
  return out;
}

size_t LayerTable::endOffset() const {
  if (tracked()) return end_;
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
  // Tracked, the index answers as the walk would: the walk's first record
  // whose name, read up to its NUL, is the name (which has no NUL).
  if (tracked() && name.find('\0') == std::string_view::npos) {
    if (!numbersBuilt_) {
      walk(bytes_.get(), size_, [&](size_t at, size_t len) {
        numbers_.emplace(nameAt(bytes_.get(), at, len),
                         loadAt<int16_t>(bytes_.get(), at + xp::layers::kLayerNr));
        return true;
      });
      numbersBuilt_ = true;
    }
    auto it = numbers_.find(std::string(name));
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
  }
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

std::vector<bool> LayerTable::heldNumbers() const {
  std::vector<bool> held(1u << 16);
  const uint8_t* bytes = bytes_.get();
  walk(bytes, size_, [&](size_t at, size_t) {
    held[static_cast<uint16_t>(loadAt<int16_t>(bytes, at + xp::layers::kLayerNr))] = true;
    return true;
  });
  return held;
}

std::optional<int16_t> LayerTable::freeNumber() const {
  // Every number a layer holds, marked once: a walk, then a look each.
  // Tracked, the marks are kept, and each append adds its own.
  std::vector<bool> walked;
  if (tracked() && !heldBuilt_) {
    held_ = heldNumbers();
    heldBuilt_ = true;
  } else if (!tracked()) {
    walked = heldNumbers();
  }
  const std::vector<bool>& held = tracked() ? held_ : walked;
  int32_t next = nextLayerNr();
  int32_t start = next > 1 ? next : kFirstFreeLayerNr;
  for (int32_t n = start; n <= INT16_MAX; ++n)
    if (!held[static_cast<uint16_t>(n)]) return static_cast<int16_t>(n);
  for (int32_t n = kFirstFreeLayerNr; n < start; ++n)
    if (!held[static_cast<uint16_t>(n)]) return static_cast<int16_t>(n);
  return std::nullopt;
}

namespace {
// The next number stays a layer number: after the highest, the first free one.
int16_t nextAfter(int16_t number) {
  return static_cast<int16_t>(number == INT16_MAX ? LayerTable::kFirstFreeLayerNr : number + 1);
}
}  // namespace

std::optional<int16_t> LayerTable::append(const std::string& name) {
  std::optional<int16_t> free = freeNumber();
  if (!free) return std::nullopt;
  int16_t number = *free;
  if (tracked()) return appendTracked(name, number);
  size_t end = endOffset();
  std::vector<uint8_t> out;
  out.reserve(std::max(end, kFirstRecord) + paddedLength(name.size()) + 4);
  out.assign(bytes_.get(), bytes_.get() + end);
  if (out.size() < kFirstRecord) out.resize(kFirstRecord, 0);
  storeAt(out.data(), kNextNrAt, nextAfter(number));
  size_t at = out.size();
  appendRecord(out, {name, number, 0});
  Record added{at, paddedLength(name.size()), name};
  appendEndMarker(out);
  // The host bytes before the new record keep what was noted for them; those
  // after it move with the end marker (the notes are in the order of their
  // offsets).
  while (!hostBytes_.empty() && hostBytes_.back().first >= end) hostBytes_.pop_back();
  hostBytesChecked_ = std::min(hostBytesChecked_, hostBytes_.size());
  take(std::move(out));
  noteRecordHostBytes(added);
  noteHostBytes(size_ - 4, size_);
  ++version_;
  return number;
}

// No module has the block's address, so it need not move: it grows in place
// (its room doubled when full), its records, then the new one, then the end
// marker that ends the block, as a tracked table is.
int16_t LayerTable::appendTracked(const std::string& name, int16_t number) {
  size_t at = end_, length = paddedLength(name.size());
  size_t size = at + length + 4;
  if (size > capacity_) reallocate(std::max(size, 2 * capacity_));
  storeAt(bytes_.get(), kNextNrAt, nextAfter(number));
  writeRecord(bytes_.get(), at, {name, number, 0});
  std::memset(bytes_.get() + at + length, 0, 4);
  size_ = size;
  // The old end marker's notes give way to the record's.
  while (!hostBytes_.empty() && hostBytes_.back().first >= at) hostBytes_.pop_back();
  hostBytesChecked_ = std::min(hostBytesChecked_, hostBytes_.size());
  noteRecordHostBytes({at, length, name});
  noteHostBytes(size_ - 4, size_);
  ++version_;
  end_ = at + length;
  ++records_;
  // The first record of this name is the one before it, if any.
  if (numbersBuilt_) numbers_.emplace(name.substr(0, strnlen(name.c_str(), name.size())), number);
  if (heldBuilt_) held_[static_cast<uint16_t>(number)] = true;
  return number;
}

std::optional<size_t> LayerTable::changedHostByte() const {
  size_t from = tracked() ? hostBytesChecked_ : 0;
  for (size_t i = from; i < hostBytes_.size(); ++i) {
    const auto& [offset, value] = hostBytes_[i];
    if (offset >= size_ || bytes_[offset] != value) {
      if (tracked()) hostBytesChecked_ = i;
      return offset;
    }
  }
  if (tracked()) hostBytesChecked_ = hostBytes_.size();
  return std::nullopt;
}

LayerTable::Mark LayerTable::mark() const {
  Mark m;
  m.epoch = epoch_;
  m.version = version_;
  m.tracked = tracked();
  m.nextLayerNr = nextLayerNr();
  if (m.tracked) {
    m.end = end_;
    m.records = records_;
    marked_ = true;
  } else {
    m.block = copy();
  }
  return m;
}

std::vector<uint8_t> LayerTable::blockAt(const Mark& m) const {
  if (!m.tracked) return m.block;
  // Between the mark and that copy the host only appended records: the
  // block then was the copy's bytes up to the mark's end marker.
  for (const auto& [epoch, block] : untracked_) {
    if (epoch != m.epoch) continue;
    std::vector<uint8_t> then(block.begin(), block.begin() + std::min(m.end, block.size()));
    if (then.size() >= kNextNrAt + 2) storeAt(then.data(), kNextNrAt, m.nextLayerNr);
    appendEndMarker(then);
    return then;
  }
  return {};  // no mark of an epoch is taken without its copy being kept
}

size_t LayerTable::layersSince(const Mark& m, std::vector<LayerSpec>* was,
                               std::vector<LayerSpec>* is) const {
  was->clear();
  is->clear();
  if (m.tracked && tracked() && m.epoch == epoch_) {
    if (m.version == version_) return 0;
    // Only records were appended after the mark's: the blocks differ from
    // its end marker on, where the block then has no record left.
    walk(
        bytes_.get(), size_,
        [&](size_t at, size_t len) {
          is->push_back({std::string(nameAt(bytes_.get(), at, len)),
                         loadAt<int16_t>(bytes_.get(), at + xp::layers::kLayerNr),
                         loadAt<uint16_t>(bytes_.get(), at + xp::layers::kLayerFlags)});
          return true;
        },
        m.end);
    return m.records;
  }
  std::vector<uint8_t> then = blockAt(m), now = copy();
  if (then == now) return 0;
  return layersFromDifference(then, now, was, is);
}

bool LayerTable::changedSince(const Mark& m) const {
  if (m.tracked && tracked() && m.epoch == epoch_) return m.version != version_;
  return blockAt(m) != copy();
}

std::unique_ptr<LayerTable> LayerTable::duplicate() const {
  auto d = std::make_unique<LayerTable>();
  d->bytes_.reset(new uint8_t[capacity_]);
  std::memcpy(d->bytes_.get(), bytes_.get(), std::min(size_, capacity_));
  d->size_ = size_;
  d->capacity_ = capacity_;
  d->hostBytes_ = hostBytes_;
  d->handedOut_ = handedOut_;
  d->wellFormed_ = wellFormed_;
  d->epoch_ = epoch_;
  d->version_ = version_;
  d->end_ = end_;
  d->records_ = records_;
  d->hostBytesChecked_ = hostBytesChecked_;
  d->marked_ = marked_;
  d->numbers_ = numbers_;
  d->numbersBuilt_ = numbersBuilt_;
  d->held_ = held_;
  d->heldBuilt_ = heldBuilt_;
  d->untracked_ = untracked_;
  return d;
}

void LayerTable::keepForRestore() {
  kept_ = std::make_unique<Kept>();
  Kept& k = *kept_;
  k.tracked = tracked();
  if (!k.tracked) {
    k.copy = duplicate();
    return;
  }
  k.size = size_;
  k.end = end_;
  k.records = records_;
  k.hostBytesChecked = hostBytesChecked_;
  k.version = version_;
  k.marked = marked_;
  k.untracked = untracked_.size();
  k.head.assign(bytes_.get(), bytes_.get() + std::min(size_, kFirstRecord));
  // The notes are in the order of their offsets: the end marker's are last.
  size_t from = hostBytes_.size();
  while (from > 0 && hostBytes_[from - 1].first >= end_) --from;
  k.endNotes.assign(hostBytes_.begin() + static_cast<std::ptrdiff_t>(from), hostBytes_.end());
}

void LayerTable::adopt(LayerTable&& from) {
  // The block stays where it is when it can: a module given it keeps the
  // address, and a table handed out is exactly as long as its content.
  bool fits = from.handedOut_ ? capacity_ == std::max<size_t>(from.size_, 1)
                              : capacity_ >= std::max<size_t>(from.size_, 1);
  if (fits) {
    std::memcpy(bytes_.get(), from.bytes_.get(), from.size_);
    from.bytes_ = std::move(bytes_);
    from.capacity_ = capacity_;
  }
  std::unique_ptr<Kept> kept = std::move(kept_);
  *this = std::move(from);
  kept_ = std::move(kept);
}

void LayerTable::rollBack(const Kept& k) {
  if (version_ == k.version) return;  // nothing appended
  size_ = k.size;
  end_ = k.end;
  records_ = k.records;
  std::memcpy(bytes_.get(), k.head.data(), k.head.size());
  std::memset(bytes_.get() + end_, 0, size_ - end_);  // the end marker
  while (!hostBytes_.empty() && hostBytes_.back().first >= end_) hostBytes_.pop_back();
  hostBytes_.insert(hostBytes_.end(), k.endNotes.begin(), k.endNotes.end());
  hostBytesChecked_ = std::min(k.hostBytesChecked, hostBytes_.size());
  version_ = k.version;
  marked_ = k.marked;
  untracked_.resize(std::min(untracked_.size(), k.untracked));
  // The indexes hold the appended names and numbers: built again when asked.
  numbers_.clear();
  numbersBuilt_ = false;
  held_.clear();
  heldBuilt_ = false;
}

void LayerTable::restoreKept() {
  if (!kept_) return;
  std::unique_ptr<Kept> k = std::move(kept_);
  if (k->copy) adopt(std::move(*k->copy));
  if (k->tracked) rollBack(*k);
}

void LayerTable::dropKept() { kept_.reset(); }

}  // namespace standin
