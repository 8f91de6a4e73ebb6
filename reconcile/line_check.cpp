#include "reconcile/line_check.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "generator/formats.h"
#include "generator/layouts.h"
#include "generator/money.h"
#include "legacy/codepage.h"
#include "reconcile/alignment.h"
#include "reconcile/long_lists.h"
#include "reconcile/texts.h"

namespace reconcile {

namespace {

constexpr std::size_t kBlockLines = 256;
// Per segment: about 2.5 MB of lines, so that a reader whose stretch comes later in the file has
// its first lines ready when the check reaches it.
constexpr std::size_t kBlocksAhead = 8;
// Lines of one side only kept by content to find the lines moved: past so many, the rest are
// named missing and extra, without looking for their other place.
constexpr std::size_t kMostSingles = 65536;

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

// An amount column: its text as money ("-147,42"), as the accountant reads it; a text that is
// not an amount is shown as it is.
std::string amountShown(std::string_view columns) {
  const std::optional<std::string> money = generator::moneyOfColumns(columns);
  return money ? *money : shown(columns);
}

}  // namespace

// ---- ExpectedLines ----

ExpectedLine& ExpectedLines::Segment::place() {
  if (!filling_.lines) filling_.lines = owner_->takeSpare();
  return filling_.lines[filling_.size];
}

generator::Line& ExpectedLines::Segment::slot() {
  ExpectedLine& e = place();
  e.holds550 = false;  // any builder may write any column
  return e.text;
}

generator::Line& ExpectedLines::Segment::slot550() {
  ExpectedLine& e = place();
  if (!e.holds550) {
    generator::prepare550(e.text);
    e.holds550 = true;
  }
  return e.text;
}

std::unique_ptr<ExpectedLine[]> ExpectedLines::takeSpare() {
  {
    const std::lock_guard<std::mutex> hold(spareLock_);
    if (!spare_.empty()) {
      std::unique_ptr<ExpectedLine[]> lines = std::move(spare_.back());
      spare_.pop_back();
      return lines;
    }
  }
  // Lines left as they are until built; only what they last held is known.
  auto lines = std::make_unique_for_overwrite<ExpectedLine[]>(kBlockLines);
  for (std::size_t k = 0; k < kBlockLines; ++k) lines[k].holds550 = false;
  return lines;
}

void ExpectedLines::giveBack(std::unique_ptr<ExpectedLine[]> lines) {
  if (!lines) return;
  const std::lock_guard<std::mutex> hold(spareLock_);
  spare_.push_back(std::move(lines));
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
  s.owner_ = this;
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
      giveBack(std::move(current_.lines));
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

LineCheck::LineCheck(ExpectedLines& expected, LongLists& out, std::size_t window)
    : source_(expected), out_(out), window_(window) {}

std::string LineCheck::company(std::string_view text, bool tablesSide) {
  std::string& current = tablesSide ? tablesCompany_ : fileCompany_;
  const std::string_view type = typeOf(text);
  if (type == kCompanyType && text.size() >= 8) current = std::string(text.substr(3, 5));
  return isGeneralType(type) ? std::string() : current;
}

void LineCheck::pushExpected(const ExpectedLine& e) {
  std::string text(e.text.data(), e.text.size());
  const std::size_t hash = std::hash<std::string_view>{}(text);
  std::string owner = company(text, true);
  Place& p = places_[hash];
  ++p.count;
  p.at = expectedBase_ + expected_.size();
  expected_.push_back({std::move(text), 0, e.source, e.record, std::move(owner), hash, {}, false});
}

void LineCheck::popExpected() {
  expected_.pop_front();
  ++expectedBase_;
  // The places of lines gone are forgotten with the window; until then they only make a line
  // look repeated, which delays a meeting and never makes a false one.
  if (expected_.empty()) places_.clear();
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
    pushExpected(*e);
  }
  return !expected_.empty();
}

void LineCheck::fileLine(const generator::ReadLine& line, std::string problem) {
  const bool orderOnly =
      !problem.empty() && std::all_of(line.problems().begin(), line.problems().end(), [](const generator::LineProblem& p) {
        return p.fault >= generator::LineFault::NotFirst070;
      });
  // A line the reader was told is known was matched when it asked; any other is asked here.
  if (line.known() || known(line.text(), line.number())) {
    if (!orderOnly && !problem.empty()) problems_.push_back(std::move(problem));
    return;
  }
  std::string owned(line.text());
  const std::size_t hash = std::hash<std::string_view>{}(owned);
  std::string owner = company(owned, false);
  if (typeOf(owned) == kCompanyType) {
    fileCompanyLine_ = line.number();
    fileCompanyMatched_ = false;
  }
  file_.push_back({std::move(owned), line.number(), 0, 0, std::move(owner), hash, std::move(problem), orderOnly});
  topUpExpected(window_);
  watchForMeeting(file_.size() - 1);
  resolve(false);
}

bool LineCheck::known(std::string_view text, std::uint64_t number) {
  nextFileLine_ = number + 1;
  if (!file_.empty()) return false;
  if (expected_.empty()) return takeMatch(text);
  // Lines of the tables' window left over from where the sides met again.
  Pending& next = expected_.front();
  if (next.text != text) return false;
  if (typeOf(text) == kCompanyType) {
    company(text, false);
    fileCompanyMatched_ = true;
  }
  previousFileLine_ = std::move(next.text);
  previousIsTablesLine_ = false;
  popExpected();
  return true;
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
      fileCompanyMatched_ = true;
    }
    previousIsTablesLine_ = true;
    return true;
  }
  keepPrevious();
  pushExpected(*e);
  return false;
}

// How many file lines in a row must follow lines that stand once in the tables' window before the
// sides are taken to have met, and how many more are read before the windows are paired, so that
// a block that CTB.TXT holds twice is seen twice.
constexpr std::size_t kMeetingRun = 4;
constexpr std::size_t kLookPast = 512;

void LineCheck::watchForMeeting(std::size_t fileIndex) {
  const Pending& f = file_[fileIndex];
  const auto it = places_.find(f.hash);
  // Under a 500 line of CTB.TXT that is not the tables' (not yet seen to be, or extra), a line of
  // another company meets only as a 550 line: a company's 520 lines, the same texts for every
  // company, and its 530 and 540 lines, which may be copies of another company's, are no meeting
  // of a company written twice with the next company. Under a 500 line that is the tables', the
  // lines that follow may be the next company's, whose 500 line is missing.
  const auto sameCompany = [&](const Pending& tables) {
    return fileCompanyMatched_ || tables.company == f.company || typeOf(f.text) == "550";
  };
  const bool once = it != places_.end() && it->second.count == 1 && it->second.at >= expectedBase_ &&
                    expected_[it->second.at - expectedBase_].text == f.text &&
                    sameCompany(expected_[it->second.at - expectedBase_]);
  if (!once) {
    runLength_ = 0;
    return;
  }
  runLength_ = runLength_ > 0 && it->second.at == runEnd_ + 1 ? runLength_ + 1 : 1;
  runEnd_ = it->second.at;
  // At the latest when the window is full: paired then, up to their last equal lines, the sides
  // go on from where they met instead of naming what the window could not hold.
  if (runLength_ >= kMeetingRun && alignAt_ == 0) alignAt_ = std::min(fileIndex + 1 + kLookPast, window_);
}

void LineCheck::resolve(bool atEnd) {
  for (;;) {
    while (!file_.empty() && topUpExpected(1) && expected_.front().text == file_.front().text) {
      settle(file_.front(), true);
      previousFileLine_ = std::move(file_.front().text);
      file_.pop_front();
      popExpected();
    }
    if (file_.empty()) {
      runLength_ = 0;
      alignAt_ = 0;
      if (!atEnd) return;
      while (topUpExpected(1)) {
        emitMissing(expected_.front(), nextFileLine_);
        popExpected();
      }
      return;
    }
    topUpExpected(window_);
    const bool full = file_.size() >= window_;
    const bool met = alignAt_ != 0 && (file_.size() >= alignAt_ || atEnd);
    if (!atEnd && !full && !met) return;
    if (full && alignAt_ == 0 && skipBehind()) continue;
    alignWindows(atEnd || (full && !met));
  }
}

std::optional<LineCheck::Order> LineCheck::orderOf(const Pending& p) {
  static constexpr std::string_view kTypes[] = {"070", "080", "090", "100", "500", "506", "520", "530", "540", "550"};
  const std::string_view type = typeOf(p.text);
  for (int rank = 0; rank < static_cast<int>(std::size(kTypes)); ++rank) {
    if (type != kTypes[rank]) continue;
    // A code too wide for its columns ("#####") is above every code that fits.
    std::string company = p.company;
    std::replace(company.begin(), company.end(), '#', '~');
    int yearsBack = 0;
    if (type == "550") {
      // DTALAN, columns 4-13: DD/MM/YYYY.
      if (p.text.size() < 13) return std::nullopt;
      int year = 0;
      for (std::size_t k = 9; k < 13; ++k) {
        const char c = p.text[k];
        if (c < '0' || c > '9') return std::nullopt;
        year = year * 10 + (c - '0');
      }
      yearsBack = 9999 - year;
    }
    return Order{std::move(company), rank, yearsBack};
  }
  return std::nullopt;
}

bool LineCheck::skipBehind() {
  if (expected_.empty()) return false;
  const std::optional<Order> tables = orderOf(expected_.front()), file = orderOf(file_.front());
  if (!tables || !file || *tables == *file) return false;
  if (*tables < *file) {
    // The tables are behind: what they give before the file's place is missing from CTB.TXT,
    // taken as it comes, however long.
    const std::uint64_t before = file_.front().number;
    for (;;) {
      if (!topUpExpected(1)) break;
      const std::optional<Order> next = orderOf(expected_.front());
      if (!next || !(*next < *file)) break;
      emitMissing(expected_.front(), before);
      popExpected();
    }
    topUpExpected(window_);
  } else {
    // CTB.TXT is behind: its lines before the tables' place are extra.
    while (!file_.empty()) {
      const std::optional<Order> next = orderOf(file_.front());
      if (!next || !(*next < *tables)) break;
      settle(file_.front(), false);
      emitExtra(file_.front(), previousFileLine_);
      previousFileLine_ = std::move(file_.front().text);
      file_.pop_front();
    }
  }
  reindex();
  return true;
}

bool LineCheck::sameRecord(const Pending& tables, const Pending& file) const {
  // A line of another width or type is never the tables' line changed, unless its type is none
  // the generator writes (then it is the tables' line with its type changed).
  const std::string_view fileType = typeOf(file.text);
  generator::RecordType type;
  if (file.text.size() != generator::kLineWidth) return true;
  if (fileType != typeOf(tables.text)) return !generator::recordTypeOf(fileType, type);
  if (!generator::recordTypeOf(fileType, type)) return true;
  // The same record when at most half of the fields it takes from the tables changed.
  std::size_t fields = 0, changed = 0;
  for (const generator::layouts::Field& f : generator::layouts::layoutOf(type)) {
    if (f.fill != generator::layouts::Fill::Source || f.rule.kind == generator::layouts::RuleKind::RecordType)
      continue;
    ++fields;
    changed += tables.text.compare(f.first - 1, f.width, file.text, f.first - 1, f.width) != 0;
  }
  return 2 * changed <= fields;
}

void LineCheck::alignWindows(bool all) {
  std::vector<AlignLine> a, b;
  a.reserve(expected_.size());
  b.reserve(file_.size());
  for (const Pending& p : expected_) a.push_back({p.text, p.hash});
  for (const Pending& p : file_) b.push_back({p.text, p.hash});
  const std::vector<AlignStep> steps = align(a, b, [&](std::uint32_t i, std::uint32_t j) {
    return sameRecord(expected_[i], file_[j]);
  });
  using K = AlignStep::Kind;
  // What is named now: up to the last pair of equal lines, or with `all` up to the last step
  // that takes a line of CTB.TXT (the tables' lines after it may still meet later ones).
  std::size_t end = 0;
  for (std::size_t k = steps.size(); k-- > 0;) {
    if (steps[k].kind == K::Same || (all && steps[k].kind != K::TablesOnly)) {
      end = k + 1;
      break;
    }
  }
  if (end == 0) {
    if (!all) {
      alignAt_ = 0;
      return;
    }
    end = steps.size();  // only tables' lines: they are missing
  }
  // A missing line stands before the next line of CTB.TXT that the steps take.
  std::vector<std::uint64_t> before(end);
  std::uint64_t next = nextFileLine_;
  for (std::size_t k = steps.size(); k-- > 0;) {
    if (steps[k].kind != K::TablesOnly) next = file_[steps[k].file].number;
    if (k < end) before[k] = next;
  }
  std::size_t tablesTaken = 0, fileTaken = 0;
  for (std::size_t k = 0; k < end; ++k) {
    const AlignStep& s = steps[k];
    const std::string& previous = s.file == 0 ? previousFileLine_ : file_[s.file - 1].text;
    switch (s.kind) {
      case K::Same: break;
      case K::Changed: emitChanged(expected_[s.tables], file_[s.file]); break;
      case K::TablesOnly: emitMissing(expected_[s.tables], before[k]); break;
      case K::FileOnly: emitExtra(file_[s.file], previous); break;
    }
    if (s.kind != K::FileOnly) tablesTaken = std::max<std::size_t>(tablesTaken, s.tables + 1);
    if (s.kind != K::TablesOnly) {
      settle(file_[s.file], s.kind == K::Same);
      fileTaken = std::max<std::size_t>(fileTaken, s.file + 1);
    }
  }
  if (fileTaken > 0) previousFileLine_ = std::move(file_[fileTaken - 1].text);
  for (std::size_t k = 0; k < tablesTaken; ++k) popExpected();
  file_.erase(file_.begin(), file_.begin() + static_cast<std::ptrdiff_t>(fileTaken));
  reindex();
}

void LineCheck::reindex() {
  // The window is indexed again from what is left, and the file lines left watched again.
  places_.clear();
  for (std::size_t k = 0; k < expected_.size(); ++k) {
    Place& p = places_[expected_[k].hash];
    ++p.count;
    p.at = expectedBase_ + k;
  }
  runLength_ = 0;
  alignAt_ = 0;
  for (std::size_t k = 0; k < file_.size(); ++k) watchForMeeting(k);
}

void LineCheck::settle(Pending& file, bool tablesLine) {
  if (tablesLine && file.number == fileCompanyLine_) fileCompanyMatched_ = true;
  if (!file.problem.empty() && !(tablesLine && file.orderOnly)) problems_.push_back(std::move(file.problem));
  file.problem.clear();
}

std::vector<std::string> LineCheck::takeProblems() { return std::exchange(problems_, {}); }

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
    lastAdded_ = out_.add(std::move(d));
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
    const bool money = generator::holdsHundredths(generator::layouts::layoutOf(type), f);
    field.fileValue = money ? amountShown(b) : shown(b);
    field.tablesValue = money ? amountShown(a) : shown(a);
    lastAdded_ = out_.add(std::move(field));
  }
}

void LineCheck::emitMissing(const Pending& tables, std::uint64_t before) {
  const std::string name = source_.sourceName(tables.source);
  const std::string type(typeOf(tables.text));
  if (LineDifference* last = out_.last()) {
    if (last->kind == LineDifference::Kind::Missing && last->line == before && last->type == type &&
        last->source == name && !name.empty() && last->record + last->count == tables.record) {
      ++last->count;
      if (!missing_.empty() && missing_.back().difference == lastAdded_) missing_.back().alone = false;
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
  const std::string company = d.company;
  lastAdded_ = out_.add(std::move(d));
  if (missing_.size() < kMostSingles)
    missing_.push_back({tables.hash, lastAdded_, before, tables.record, tables.source, true, company});
}

void LineCheck::emitExtra(const Pending& file, const std::string& previous) {
  const std::string type(typeOf(file.text));
  const bool repeated = !previous.empty() && file.text == previous;
  if (LineDifference* last = out_.last(); !repeated && last != nullptr) {
    if (last->kind == LineDifference::Kind::Extra && last->line + last->count == file.number && last->type == type) {
      ++last->count;
      if (!extra_.empty() && extra_.back().difference == lastAdded_) extra_.back().alone = false;
      return;
    }
  }
  LineDifference d;
  d.kind = repeated ? LineDifference::Kind::Duplicated : LineDifference::Kind::Extra;
  d.line = file.number;
  d.type = type;
  d.company = file.company;
  d.fileValue = shown(std::string_view(file.text).substr(0, 100));
  lastAdded_ = out_.add(std::move(d));
  if (!repeated && extra_.size() < kMostSingles)
    extra_.push_back({file.hash, lastAdded_, file.number, 0, 0, true, file.company});
}

void LineCheck::pairMisplaced() {
  std::unordered_multimap<std::size_t, std::size_t> missing;
  for (std::size_t k = 0; k < missing_.size(); ++k)
    if (missing_[k].alone) missing.emplace(missing_[k].hash, k);
  for (const Single& extra : extra_) {
    if (!extra.alone) continue;
    const auto it = missing.find(extra.hash);
    if (it == missing.end()) continue;
    const Single& lost = missing_[it->second];
    LongLists::Move m;
    m.source = source_.sourceName(lost.source);
    m.record = lost.record;
    m.company = lost.company;
    // A line one place down from where it belongs, or one up, has changed places with its
    // neighbour: named by the first of the two.
    if (lost.line == extra.line + 2 || lost.line + 1 == extra.line) {
      m.kind = LineDifference::Kind::Swapped;
      m.line = lost.line + 1 == extra.line ? extra.line - 1 : extra.line;
      m.otherLine = m.line + 1;
    } else {
      m.kind = LineDifference::Kind::Misplaced;
      m.line = extra.line;
      m.otherLine = lost.line;
    }
    out_.move(extra.difference, extra.company, std::move(m));
    out_.drop(lost.difference, lost.company);
    missing.erase(it);
  }
}

void LineCheck::finish(std::uint64_t linesRead) {
  nextFileLine_ = linesRead + 1;
  resolve(true);
  out_.settle();
  pairMisplaced();
}

void LineCheck::drain() {
  while (source_.next() != nullptr) {
  }
  sourceDone_ = true;
}

}  // namespace reconcile
