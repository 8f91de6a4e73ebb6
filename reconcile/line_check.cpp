#include "reconcile/line_check.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "generator/layouts.h"
#include "legacy/codepage.h"

namespace reconcile {

namespace {

constexpr std::size_t kBlockLines = 256;
// Per segment: about 10 MB of lines, so that a reader whose stretch comes later in the file has
// its first lines ready when the check reaches it.
constexpr std::size_t kBlocksAhead = 32;
// How far the check looks ahead where the two sides part: a few lines first (a changed, missing or
// extra line), then as far as a whole journal table may reach (a table left out or given twice).
constexpr std::size_t kNearWindow = 8;
constexpr std::size_t kWideWindow = 8192;
// After the wide look-ahead found nothing, the next lines are paired without it for a while, so a
// file that differs everywhere is not searched thousands of lines deep at every line.
constexpr std::size_t kWideRest = 256;

constexpr std::string_view kCompanyType = "500";

bool isGeneralType(std::string_view type) {
  return type == "070" || type == "080" || type == "090" || type == "100";
}

std::string_view typeOf(std::string_view text) { return text.substr(0, std::min<std::size_t>(3, text.size())); }

std::string shown(std::string_view columns) {
  while (!columns.empty() && columns.back() == ' ') columns.remove_suffix(1);
  return legacy::visibleText(legacy::windows1252ToUtf8(columns));
}

std::string_view fixedFieldName(generator::layouts::Fill fill) {
  using generator::layouts::Fill;
  switch (fill) {
    case Fill::Literal: return "texto fixo";
    case Fill::Spaces: return "brancos";
    case Fill::Zeros: return "zeros";
    case Fill::Source: break;
  }
  return {};
}

}  // namespace

// ---- ExpectedLines ----

generator::Line& ExpectedLines::Segment::slot() {
  if (!filling_.lines) filling_.lines = std::make_unique_for_overwrite<ExpectedLine[]>(kBlockLines);
  return filling_.lines[filling_.size].text;
}

void ExpectedLines::Segment::push(std::uint32_t source, std::uint64_t record) {
  ExpectedLine& e = filling_.lines[filling_.size++];
  e.source = source;
  e.record = record;
  if (filling_.size < kBlockLines) return;
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] { return blocks_.size() < kBlocksAhead; });
  blocks_.push_back(std::move(filling_));
  filling_ = Block();
  changed_.notify_all();
}

void ExpectedLines::Segment::finish() {
  const std::lock_guard<std::mutex> hold(lock_);
  if (done_) return;
  if (filling_.size > 0) blocks_.push_back(std::move(filling_));
  filling_ = Block();
  done_ = true;
  changed_.notify_all();
}

ExpectedLines::ExpectedLines() { names_.emplace_back(); }

ExpectedLines::Segment& ExpectedLines::addSegment() {
  const std::lock_guard<std::mutex> hold(lock_);
  Segment& s = segments_.emplace_back();
  added_.notify_all();
  return s;
}

void ExpectedLines::noMoreSegments() {
  const std::lock_guard<std::mutex> hold(lock_);
  complete_ = true;
  added_.notify_all();
}

const ExpectedLine* ExpectedLines::next() {
  before_ = last_;
  last_ = nullptr;
  for (;;) {
    if (at_ < current_.size) return last_ = &current_.lines[at_++];
    Segment* s = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      added_.wait(hold, [&] { return reading_ < segments_.size() || complete_; });
      if (reading_ >= segments_.size()) {
        last_ = before_;
        return nullptr;
      }
      s = &segments_[reading_];
    }
    std::unique_lock<std::mutex> hold(s->lock_);
    s->changed_.wait(hold, [&] { return !s->blocks_.empty() || s->done_; });
    if (!s->blocks_.empty()) {
      // The line before stays readable when its block goes.
      if (before_ != nullptr) {
        kept_ = *before_;
        before_ = &kept_;
      }
      current_ = std::move(s->blocks_.front());
      s->blocks_.pop_front();
      at_ = 0;
      s->changed_.notify_all();
    } else {
      hold.unlock();
      const std::lock_guard<std::mutex> advance(lock_);
      ++reading_;
    }
  }
}

std::uint32_t ExpectedLines::sourceId(const std::string& name) {
  const std::lock_guard<std::mutex> hold(namesLock_);
  names_.push_back(name);
  return static_cast<std::uint32_t>(names_.size() - 1);
}

std::string ExpectedLines::sourceName(std::uint32_t id) {
  const std::lock_guard<std::mutex> hold(namesLock_);
  return id < names_.size() ? names_[id] : std::string();
}

// ---- LineCheck ----

LineCheck::LineCheck(ExpectedLines& expected, std::vector<LineDifference>& out) : source_(expected), out_(out) {}

std::string LineCheck::company(std::string_view text, bool tablesSide) {
  std::string& current = tablesSide ? tablesCompany_ : fileCompany_;
  const std::string_view type = typeOf(text);
  if (type == kCompanyType && text.size() >= 8) current = std::string(text.substr(3, 5));
  return isGeneralType(type) ? std::string() : current;
}

bool LineCheck::topUpExpected(std::size_t n) {
  // Only after the sides parted, when the line before is no longer the tables' (see takeMatch),
  // or at the end, when no line of CTB.TXT is left to be a repetition.
  while (expected_.size() < n && !sourceDone_) {
    const ExpectedLine* e = source_.next();
    if (e == nullptr) {
      sourceDone_ = true;
      break;
    }
    std::string text(e->text.data(), e->text.size());
    const std::size_t hash = std::hash<std::string_view>{}(text);
    std::string owner = company(text, true);
    expected_.push_back({std::move(text), 0, e->source, e->record, std::move(owner), hash});
  }
  return !expected_.empty();
}

void LineCheck::fileLine(const generator::ReadLine& line) {
  // A line the reader was told is known was matched when it asked; any other is asked here.
  if (line.known() || known(line.text(), line.number())) return;
  std::string owned(line.text());
  const std::size_t hash = std::hash<std::string_view>{}(owned);
  std::string owner = company(owned, false);
  file_.push_back({std::move(owned), line.number(), 0, 0, std::move(owner), hash});
  resolve(false);
}

bool LineCheck::known(std::string_view text, std::uint64_t number) {
  nextFileLine_ = number + 1;
  return file_.empty() && expected_.empty() && takeMatch(text);
}

bool LineCheck::takeMatch(std::string_view text) {
  const ExpectedLine* e = sourceDone_ ? nullptr : source_.next();
  // From here on the line before is no longer the tables' last line: it is kept if it was.
  const auto keepPrevious = [&] {
    if (!previousIsTablesLine_) return;
    const ExpectedLine* before = source_.lineBefore();
    previousFileLine_.assign(before->text.data(), before->text.size());
    previousIsTablesLine_ = false;
  };
  if (e == nullptr) {
    keepPrevious();
    sourceDone_ = true;
    return false;
  }
  const std::string_view tables(e->text.data(), e->text.size());
  if (tables == text) {
    if (typeOf(text) == kCompanyType) {
      company(text, true);
      company(text, false);
    }
    previousIsTablesLine_ = true;
    return true;
  }
  keepPrevious();
  std::string owned(tables);
  const std::size_t hash = std::hash<std::string_view>{}(owned);
  std::string owner = company(owned, true);
  expected_.push_back({std::move(owned), 0, e->source, e->record, std::move(owner), hash});
  return false;
}

bool LineCheck::meet(std::size_t n, std::size_t& bestI, std::size_t& bestJ) const {
  const std::size_t ne = std::min(n, expected_.size()), nf = std::min(n, file_.size());
  std::unordered_multimap<std::size_t, std::size_t> at;  // hash of a tables' line -> its place
  at.reserve(ne);
  for (std::size_t i = 0; i < ne; ++i) at.emplace(expected_[i].hash, i);
  bool found = false;
  for (std::size_t j = 0; j < nf; ++j) {
    if (found && j >= bestI + bestJ) break;
    const auto [from, to] = at.equal_range(file_[j].hash);
    for (auto it = from; it != to; ++it) {
      const std::size_t i = it->second;
      if (i + j == 0 || expected_[i].text != file_[j].text) continue;
      if (!found || i + j < bestI + bestJ) {
        bestI = i;
        bestJ = j;
        found = true;
      }
    }
  }
  return found;
}

void LineCheck::resolve(bool atEnd) {
  for (;;) {
    if (file_.empty()) {
      if (!atEnd) return;
      if (!topUpExpected(1)) return;
      emitMissing(expected_.front(), nextFileLine_);
      expected_.pop_front();
      continue;
    }
    if (!topUpExpected(1)) {
      emitExtra(file_.front());
      previousFileLine_ = std::move(file_.front().text);
      file_.pop_front();
      continue;
    }
    if (expected_.front().text == file_.front().text) {
      previousFileLine_ = std::move(file_.front().text);
      expected_.pop_front();
      file_.pop_front();
      continue;
    }
    // The two sides part here: find where they meet again.
    std::size_t i = 1, j = 1;
    if (!atEnd && file_.size() < kNearWindow) return;
    topUpExpected(kNearWindow);
    bool met = meet(kNearWindow, i, j);
    if (!met && bigWindowRest_ == 0) {
      if (!atEnd && file_.size() < kWideWindow) return;
      topUpExpected(kWideWindow);
      met = meet(kWideWindow, i, j);
      if (!met) bigWindowRest_ = kWideRest;
    } else if (!met) {
      --bigWindowRest_;
    }
    if (!met) i = j = 1;  // nothing meets: the heads are taken for the same line, changed
    const std::uint64_t before = j < file_.size() ? file_[j].number : nextFileLine_;
    const std::size_t paired = std::min(i, j);
    for (std::size_t k = 0; k < std::max(i, j); ++k) {
      const bool hasTables = k < i, hasFile = k < j;
      if (hasTables && hasFile && k < paired) {
        const std::string_view fileType = typeOf(file_[k].text);
        generator::RecordType known;
        const bool comparable = file_[k].text.size() != generator::kLineWidth ||
                                fileType == typeOf(expected_[k].text) || !generator::recordTypeOf(fileType, known);
        if (comparable) {
          emitChanged(expected_[k], file_[k]);
        } else {
          emitMissing(expected_[k], file_[k].number);
          emitExtra(file_[k]);
        }
      } else if (hasTables) {
        emitMissing(expected_[k], before);
      } else {
        emitExtra(file_[k]);
      }
      if (hasFile) previousFileLine_ = file_[k].text;
    }
    expected_.erase(expected_.begin(), expected_.begin() + static_cast<std::ptrdiff_t>(i));
    file_.erase(file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(j));
  }
}

void LineCheck::emitChanged(const Pending& tables, const Pending& file) {
  LineDifference d;
  d.kind = LineDifference::Kind::Field;
  d.line = file.number;
  d.type = std::string(typeOf(tables.text));
  d.company = tables.company;
  d.source = source_.sourceName(tables.source);
  d.record = tables.record;
  if (file.text.size() != generator::kLineWidth) {
    d.field = "largura da linha";
    d.first = 1;
    d.last = generator::kLineWidth;
    d.fileValue = std::to_string(file.text.size()) + " caracteres";
    d.tablesValue = std::to_string(generator::kLineWidth) + " caracteres";
    out_.push_back(std::move(d));
    return;
  }
  generator::RecordType type;
  if (!generator::recordTypeOf(typeOf(tables.text), type)) return;
  for (const generator::layouts::Field& f : generator::layouts::layoutOf(type)) {
    const std::string_view a = std::string_view(tables.text).substr(f.first - 1, f.width);
    const std::string_view b = std::string_view(file.text).substr(f.first - 1, f.width);
    if (a == b) continue;
    LineDifference field = d;
    field.field = f.fill == generator::layouts::Fill::Source ? std::string(f.text)
                                                              : std::string(fixedFieldName(f.fill));
    field.first = f.first;
    field.last = f.last();
    field.fileValue = shown(b);
    field.tablesValue = shown(a);
    out_.push_back(std::move(field));
  }
}

void LineCheck::emitMissing(const Pending& tables, std::uint64_t before) {
  const std::string name = source_.sourceName(tables.source);
  const std::string type(typeOf(tables.text));
  if (!out_.empty()) {
    LineDifference& last = out_.back();
    if (last.kind == LineDifference::Kind::Missing && last.line == before && last.type == type &&
        last.source == name && !name.empty() && last.record + last.count == tables.record) {
      ++last.count;
      return;
    }
  }
  LineDifference d;
  d.kind = LineDifference::Kind::Missing;
  d.line = before;
  d.type = type;
  d.company = tables.company;
  d.source = name;
  d.record = tables.record;
  d.tablesValue = shown(std::string_view(tables.text).substr(0, 100));
  missing_.push_back({tables.hash, out_.size()});
  out_.push_back(std::move(d));
}

void LineCheck::emitExtra(const Pending& file) {
  const std::string type(typeOf(file.text));
  const bool repeated = !previousFileLine_.empty() && file.text == previousFileLine_;
  if (!repeated && !out_.empty()) {
    LineDifference& last = out_.back();
    if (last.kind == LineDifference::Kind::Extra && last.line + last.count == file.number && last.type == type) {
      ++last.count;
      return;
    }
  }
  LineDifference d;
  d.kind = repeated ? LineDifference::Kind::Duplicated : LineDifference::Kind::Extra;
  d.line = file.number;
  d.type = type;
  d.company = file.company;
  d.fileValue = shown(std::string_view(file.text).substr(0, 100));
  if (!repeated) extra_.push_back({file.hash, out_.size()});
  out_.push_back(std::move(d));
}

void LineCheck::pairMisplaced() {
  std::unordered_multimap<std::size_t, std::size_t> missing;
  for (const Single& m : missing_)
    if (out_[m.difference].count == 1) missing.emplace(m.hash, m.difference);
  std::vector<bool> gone(out_.size(), false);
  for (const Single& e : extra_) {
    LineDifference& extra = out_[e.difference];
    if (extra.count != 1) continue;
    const auto it = missing.find(e.hash);
    if (it == missing.end()) continue;
    const LineDifference& lost = out_[it->second];
    extra.kind = LineDifference::Kind::Misplaced;
    extra.otherLine = lost.line;
    extra.source = lost.source;
    extra.record = lost.record;
    extra.company = lost.company;
    gone[it->second] = true;
    missing.erase(it);
  }
  std::size_t kept = 0;
  for (std::size_t k = 0; k < out_.size(); ++k) {
    if (gone[k]) continue;
    if (kept != k) out_[kept] = std::move(out_[k]);
    ++kept;
  }
  out_.resize(kept);
}

void LineCheck::finish(std::uint64_t linesRead) {
  nextFileLine_ = linesRead + 1;
  resolve(true);
  pairMisplaced();
}

void LineCheck::drain() {
  while (source_.next() != nullptr) {
  }
  sourceDone_ = true;
}

}  // namespace reconcile
