/*
 * Keeps two growing lists, line differences and invalid lines, as length-prefixed records that
 * stay in memory up to a bound and then go to a file. A new difference waits in pending_ while the
 * caller may still alter it, and is counted, encoded and spooled when the next one comes or at
 * settle. Spooled records are not rewritten: move and drop note their corrections by entry number,
 * and forEachDifference applies them while decoding. The order is add, settle, then move and drop,
 * with close before reading back.
 */
#include "reconcile/long_lists.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "reconcile/conferencia.h"

namespace reconcile {

namespace {

// Lowest byte first, whatever the machine: 258 becomes the bytes 2 and 1, then six zeros.
void putNumber(std::string& out, std::uint64_t v) {
  char bytes[8];
  for (int k = 0; k < 8; ++k) bytes[k] = static_cast<char>(v >> (8 * k));
  out.append(bytes, 8);
}

void putText(std::string& out, std::string_view s) {
  putNumber(out, s.size());
  out += s;
}

// Reads back what putNumber and putText wrote; a record cut short reads as empty.
struct RecordReader {
  std::string_view rest;
  std::uint64_t number() {
    if (rest.size() < 8) return 0;
    std::uint64_t v = 0;
    for (int k = 0; k < 8; ++k) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(rest[k])) << (8 * k);
    rest.remove_prefix(8);
    return v;
  }
  std::string text() {
    const std::uint64_t n = std::min<std::uint64_t>(number(), rest.size());
    std::string s(rest.substr(0, n));
    rest.remove_prefix(n);
    return s;
  }
};

// The record carries no field names: decode reads by position alone, so both must change together.
void encode(std::string& out, const LineDifference& d) {
  out.clear();
  putNumber(out, static_cast<std::uint64_t>(d.kind));
  putNumber(out, d.line);
  putNumber(out, d.otherLine);
  putNumber(out, d.count);
  putNumber(out, d.record);
  // Passing through 32 unsigned bits keeps a negative value out of the upper half: -1 is stored as
  // 4294967295, and decode turns it back into -1.
  putNumber(out, static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.first)));
  putNumber(out, static_cast<std::uint64_t>(static_cast<std::uint32_t>(d.last)));
  putText(out, d.type);
  putText(out, d.company);
  putText(out, d.field);
  putText(out, d.fileValue);
  putText(out, d.tablesValue);
  putText(out, d.source);
}

LineDifference decode(std::string_view record) {
  RecordReader in{record};
  LineDifference d;
  d.kind = static_cast<LineDifference::Kind>(in.number());
  d.line = in.number();
  d.otherLine = in.number();
  d.count = in.number();
  d.record = in.number();
  d.first = static_cast<int>(static_cast<std::uint32_t>(in.number()));
  d.last = static_cast<int>(static_cast<std::uint32_t>(in.number()));
  d.type = in.text();
  d.company = in.text();
  d.field = in.text();
  d.fileValue = in.text();
  d.tablesValue = in.text();
  d.source = in.text();
  return d;
}

constexpr std::size_t kLength = 4;

}  // namespace

// ---- Spool ----

Spool::~Spool() {
  // inFile_ is false when no file was opened or finish failed, so there is nothing to remove then.
  if (inFile_) {
    file_ = legacy::StreamedFile();  // an unfinished one deletes itself
    if (!path_.empty()) io_->remove(path_.c_str());
  }
}

void Spool::spillTo(legacy::FileIo& io, std::string path, std::size_t memoryBytes) {
  io_ = &io;
  wanted_ = std::move(path);
  memoryBytes_ = memoryBytes;
}

void Spool::add(std::string_view record) {
  // After a failure the list cannot be whole: nothing more is kept, and the reports say why.
  if (!status_.ok()) return;
  char length[kLength];
  const auto n = static_cast<std::uint32_t>(record.size());
  for (std::size_t k = 0; k < kLength; ++k) length[k] = static_cast<char>(n >> (8 * k));
  if (inFile_) {
    if (file_.append(std::string_view(length, kLength))) file_.append(record);
    if (!file_.status().ok()) status_ = file_.status();
    return;
  }
  // Held in one block of the bound's size, never a doubling past it.
  if (memory_.capacity() == 0 && io_ != nullptr) memory_.reserve(memoryBytes_ + kLength + record.size());
  memory_.append(length, kLength);
  memory_ += record;
  // Tested after the append: the record that passes the bound goes to the file together with those
  // before it, so the order of add is kept.
  if (io_ != nullptr && memory_.size() > memoryBytes_) spill();
}

void Spool::spill() {
  file_ = legacy::StreamedFile::createBeside(*io_, wanted_, status_);
  path_ = file_.path();
  if (!file_.isOpen()) return;
  inFile_ = true;
  file_.append(memory_);
  if (!file_.status().ok()) status_ = file_.status();
  // The swap lets go of the block itself, which clear() need not do.
  std::string().swap(memory_);
}

void Spool::close() {
  if (!inFile_ || !file_.isOpen()) return;
  const legacy::FileStatus finished = file_.finish();
  // A failure already noted stays the one reported.
  if (status_.ok() && !finished.ok()) status_ = finished;
  if (!finished.ok()) inFile_ = false;  // the layer deleted what it created
}

bool Spool::forEach(const std::function<bool(std::string_view)>& each) {
  if (!status_.ok()) return false;
  // Hands over the whole records in `bytes` and leaves in `used` the length consumed; an
  // incomplete tail waits for more bytes. Records of 10 bytes take 14 with their length, so 30
  // bytes give two records, used = 28 and 2 left over. False means that `each` asked to stop,
  // which is no failure.
  const auto walk = [&](std::string_view bytes, std::size_t& used) {
    used = 0;
    while (bytes.size() - used >= kLength) {
      std::uint32_t n = 0;
      for (std::size_t k = 0; k < kLength; ++k)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[used + k])) << (8 * k);
      if (bytes.size() - used - kLength < n) break;
      if (!each(bytes.substr(used + kLength, n))) return false;
      used += kLength + n;
    }
    return true;
  };
  if (!inFile_) {
    std::size_t used = 0;
    walk(memory_, used);
    return true;
  }
  const std::unique_ptr<legacy::ReadFile> file = io_->open(path_, false, status_);
  if (!file) return false;
  std::string buffer;
  std::size_t held = 0;
  std::uint64_t offset = 0;
  for (;;) {
    // The unfinished record sits at the front with a full block of room after it, so the buffer
    // grows with `held` until even a record longer than a block fits.
    if (buffer.size() < held + legacy::StreamedFile::kBlock) buffer.resize(held + legacy::StreamedFile::kBlock);
    const std::int64_t n = file->readAt(offset, buffer.data() + held, buffer.size() - held);
    if (n < 0) {
      status_ = legacy::FileStatus{legacy::FileError::Other, EIO, legacy::describeErrno(EIO)};
      return false;
    }
    if (n == 0) {
      if (held == 0) return true;
      status_ = legacy::FileStatus{legacy::FileError::Other, 0, "O arquivo terminou no meio de uma entrada"};
      return false;
    }
    offset += static_cast<std::uint64_t>(n);
    held += static_cast<std::size_t>(n);
    std::size_t used = 0;
    if (!walk(std::string_view(buffer.data(), held), used)) return true;
    std::memmove(buffer.data(), buffer.data() + used, held - used);
    held -= used;
  }
}

// ---- LongLists ----

LongLists::LongLists(ListBounds bounds) : bounds_(std::move(bounds)) {
  if (bounds_.io != nullptr && !bounds_.directory.empty()) {
    differenceSpool_.spillTo(*bounds_.io, bounds_.directory + kCsvName + ".diferencas.tmp", bounds_.memoryBytes);
    invalidSpool_.spillTo(*bounds_.io, bounds_.directory + kCsvName + ".invalidas.tmp", bounds_.memoryBytes);
  }
}

// The number returned is also the entry's place in the spool, because entries are finalized in the
// order they were added.
std::uint64_t LongLists::add(LineDifference d) {
  if (pending_) finalize(*pending_);
  pending_ = std::move(d);
  return added_++;
}

void LongLists::settle() {
  if (pending_) finalize(*pending_);
  pending_.reset();
}

void LongLists::finalize(const LineDifference& d) {
  using K = LineDifference::Kind;
  const bool field = d.kind == K::Field;
  // The fields of one changed line follow each other: the line is counted once.
  if (!(field && previousField_ && previousLine_ == d.line)) lines_ += static_cast<std::int64_t>(d.count);
  previousField_ = field;
  previousLine_ = d.line;
  ++differences_;
  if (!d.company.empty()) ++byCompany_[d.company];
  encode(record_, d);
  differenceSpool_.add(record_);
}

// The entry must be finalized already, since its company's count is taken back here. The totals
// stay as they are: the entry is told differently, not removed.
void LongLists::move(std::uint64_t number, const std::string& company, Move moved) {
  if (!company.empty()) --byCompany_[company];
  if (!moved.company.empty()) ++byCompany_[moved.company];
  moved_[number] = std::move(moved);
}

// Call it once per entry, after it is finalized: each call takes one from the counts, even for a
// number already in dropped_.
void LongLists::drop(std::uint64_t number, const std::string& company) {
  dropped_.insert(number);
  --differences_;
  --lines_;  // a missing line alone: one line
  if (!company.empty() && --byCompany_[company] == 0) byCompany_.erase(company);
}

void LongLists::addInvalid(std::string_view sentence) {
  ++invalid_;
  if (sampleInvalid_.size() < bounds_.sample) sampleInvalid_.emplace_back(sentence);
  invalidSpool_.add(sentence);
}

void LongLists::close() {
  // The last difference may still be pending, and must reach the spool before its file is
  // finished.
  settle();
  differenceSpool_.close();
  invalidSpool_.close();
}

bool LongLists::forEachDifference(const std::function<bool(LineDifference&)>& each) {
  std::uint64_t number = 0;
  return differenceSpool_.forEach([&](std::string_view record) {
    // Dropped entries use up a number too, so the later ones still match moved_: with 1 dropped
    // out of 0, 1 and 2, the callback sees 0 and 2.
    const std::uint64_t k = number++;
    if (dropped_.count(k) != 0) return true;
    LineDifference d = decode(record);
    if (const auto it = moved_.find(k); it != moved_.end()) {
      const Move& m = it->second;
      d.kind = m.kind;
      d.line = m.line;
      d.otherLine = m.otherLine;
      d.source = m.source;
      d.record = m.record;
      d.company = m.company;
    }
    return each(d);
  });
}

bool LongLists::forEachInvalid(const std::function<bool(std::string_view)>& each) {
  return invalidSpool_.forEach(each);
}

std::vector<LineDifference> LongLists::sampleDifferences() {
  std::vector<LineDifference> out;
  // The callback stores an entry before it compares the size, so a bound of 0 would otherwise
  // yield one.
  if (bounds_.sample == 0) return out;
  forEachDifference([&](LineDifference& d) {
    out.push_back(std::move(d));
    return out.size() < bounds_.sample;
  });
  return out;
}

legacy::FileStatus LongLists::status() const {
  return !differenceSpool_.status().ok() ? differenceSpool_.status() : invalidSpool_.status();
}

// Chooses the list by the same test as status(), so that the path and the failure belong together.
std::string LongLists::failedPath() const {
  return !differenceSpool_.status().ok() ? differenceSpool_.path() : invalidSpool_.path();
}

}  // namespace reconcile
