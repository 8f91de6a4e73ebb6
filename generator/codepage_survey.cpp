#include "generator/codepage_survey.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "generator/company.h"
#include "generator/walk.h"
#include "legacy/paths.h"
#include "legacy/tables.h"

namespace generator {

namespace {

std::vector<std::string_view> textColumns(const legacy::TableDecl& decl) {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < decl.columnCount; ++i) {
    if (decl.columns[i].kind == legacy::ColumnKind::Text) names.push_back(decl.columns[i].name);
  }
  return names;
}

// One table of the walk, and how much has been read of it (its words: the sample of the same
// index).
struct Surveyed {
  std::string path;  // as the run opens it
  const legacy::TableDecl* decl;
  bool whole = false;
};

class Survey {
 public:
  // The root is looked up once, as the run's look-ups find it; every path below it from there.
  Survey(legacy::FileIo& io, const std::string& directory, SurveyLimits limits)
      : io_(io), root_(legacy::resolvePath(io, "", legacy::withTrailingSeparator(directory))), limits_(limits) {}

  // The tables of the walk that are there, in its order.
  void walk() {
    std::vector<QueEmpresa> entries;
    if (auto file = open(walk::rootTable(root_, legacy::EMPDOS::kDecl))) {
      add(file->path(), legacy::EMPDOS::kDecl, "");
      entries = companies(*file);
    }
    for (const legacy::TableDecl* decl : {&legacy::HISDOS::kDecl, &legacy::PLCDOS::kDecl}) {
      const std::string path = locate(walk::rootTable(root_, *decl));
      if (isTable(path)) add(path, *decl, "");
    }
    for (const QueEmpresa& e : entries) {
      // One listing of a company's directory, and of each year's found in it, instead of a look-up
      // of every table the walk may read there; a company without its directory costs one.
      // The directory as formed is listed first; one whose name differs in case is looked up then.
      const std::string formed = walk::companyDirectory(root_, e);
      std::vector<std::string> names;
      if (!io_.list(formed, names)) {
        const std::string dir = locate(formed);
        if (dir == formed || !io_.list(dir, names)) continue;
      }
      const std::string place = companyDirectoryName(e);
      if (walk::keepsOwnChart(e) && holds(names, legacy::PLCDOS::kDecl.fileName)) {
        add(walk::companyTable(root_, e, legacy::PLCDOS::kDecl), legacy::PLCDOS::kDecl, place);
      }
      // A year's journal is opened as formed; one whose names differ in case is looked up then.
      for (int year = kFirstJournalYear; year >= kLastJournalYear; --year) {
        if (holds(names, journalYearName(year))) add(walk::journal(root_, e, year), legacy::DIADOS::kDecl, place);
      }
    }
  }

  // Rows spread along every table, within the limits.
  void spread() {
    const std::uint64_t share = limits_.spreadBytes / std::max<std::size_t>(1, tables_.size());
    for (std::size_t k = 0; k < tables_.size(); ++k) read(k, share);
  }

  // Every table read whole when the directory has no answer; else the tables that lean elsewhere.
  // True when something more was read.
  bool readOnWhereUnsure(const legacy::CodepageGuess& guess) {
    if (!limits_.wholeWhenUnsure) return false;
    // No byte above 127 in part of the texts says nothing of the rest.
    const bool directoryUnsure = !guess.sure() || guess.upperBytes == 0;
    bool more = false;
    for (std::size_t k = 0; k < tables_.size(); ++k) {
      if (tables_[k].whole) continue;
      if (directoryUnsure || leansElsewhere(samples_[k].sample, guess.page)) {
        read(k, UINT64_MAX);
        more = true;
      }
    }
    return more;
  }

  // A table whose few words give no answer of their own, and lean to another page than the
  // directory's: perhaps a company from another machine, to be read to the end.
  static bool leansElsewhere(const legacy::CodepageSample& sample, legacy::Codepage directory) {
    if (sample.words().empty()) return false;
    const legacy::CodepageGuess own = legacy::decideCodepage(sample, false);
    return !own.sure() && own.latin && !legacy::sameText(sample.bytes(), own.leading, directory);
  }

  const std::vector<legacy::TableSample>& samples() const { return samples_; }
  const std::vector<Surveyed>& tables() const { return tables_; }
  const std::string& root() const { return root_; }

 private:
  std::string locate(const std::string& path) {
    if (path.compare(0, root_.size(), root_) != 0) return legacy::resolvePath(io_, "", path);
    return legacy::resolvePath(io_, root_, std::string_view(path).substr(root_.size()));
  }
  // Whether a listing holds the name, in any case.
  static bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(), [name](const std::string& n) { return legacy::equalsIgnoringAsciiCase(n, name); });
  }

  bool isTable(const std::string& path) {
    const legacy::Presence p = io_.probe(path).presence;
    return p != legacy::Presence::Missing && p != legacy::Presence::Directory;
  }

  std::unique_ptr<legacy::DbfFile> open(const std::string& path) {
    legacy::FileStatus status;
    return legacy::DbfFile::open(io_, locate(path), false, status);
  }

  void add(std::string path, const legacy::TableDecl& decl, std::string place) {
    samples_.push_back(legacy::TableSample{path, std::move(place), {}});
    tables_.push_back(Surveyed{std::move(path), &decl, false});
  }

  // Up to `bytes` of the table's records, spread along it in windows; the whole table when they
  // hold it. Rows read twice add no word twice.
  void read(std::size_t k, std::uint64_t bytes) {
    Surveyed& t = tables_[k];
    legacy::FileStatus status;
    auto file = legacy::DbfFile::open(io_, t.path, false, status);
    if (!file && status.error == legacy::FileError::NotFound) {
      // Not there as formed: the name the run's look-up finds, if another (a name of another case).
      if (std::string found = locate(t.path); found != t.path) {
        t.path = samples_[k].file = std::move(found);
        file = legacy::DbfFile::open(io_, t.path, false, status);
      }
    }
    if (!file) {
      t.whole = true;  // gone since the walk: nothing more to read of it
      return;
    }
    legacy::CodepageSample& sample = samples_[k].sample;
    if (sample.tables() == 0) {
      // The table counted once, and its header's witness with it.
      legacy::CodepageSample first;
      first.addTable(*file, 0);
      sample.merge(first);
    }
    std::vector<const legacy::DbfColumn*> texts;
    for (std::string_view name : textColumns(*t.decl)) {
      const int found = file->findColumn(name);
      if (found >= 0 && file->columns()[static_cast<std::size_t>(found)].type == 'C') {
        texts.push_back(&file->columns()[static_cast<std::size_t>(found)]);
      }
    }
    if (texts.empty()) {
      t.whole = true;
      return;
    }
    const std::uint64_t rows = std::min<std::uint64_t>(file->count(), file->recordsInFile());
    const auto length = static_cast<std::uint64_t>(std::max(1, file->recordLength()));
    const std::uint64_t wanted = std::max<std::uint64_t>(1, bytes / length);
    const std::uint64_t window = std::min<std::uint64_t>(std::max<std::size_t>(1, limits_.windowRows), wanted);
    const std::uint64_t windows = wanted >= rows ? 1 : std::max<std::uint64_t>(1, wanted / window);
    const std::uint64_t perWindow = wanted >= rows ? rows : window;
    file->setStreaming(true);
    // A window is read in one go, and no more than it.
    if (windows > 1 || perWindow < rows) file->setBlockRecords(perWindow);
    for (std::uint64_t k = 0; k < windows; ++k) {
      // The first window is where the open left the table, with the records the open read.
      if (k > 0) file->seek(k * (rows - perWindow) / (windows - 1));
      for (std::uint64_t n = 0; n < perWindow && file->next(nullptr); ++n) {
        sample.addRecord({file->record(), static_cast<std::size_t>(length)}, texts);
      }
    }
    t.whole = t.whole || windows * perWindow >= rows;
  }

  // The register's rows as the run reads them.
  std::vector<QueEmpresa> companies(legacy::DbfFile& file) {
    std::vector<QueEmpresa> entries;
    legacy::RowDecoder decoder(legacy::EMPDOS::kDecl, file, legacy::Codepage::None);
    if (!decoder.missingColumn().empty()) return entries;
    legacy::EMPDOS row{};
    file.setStreaming(true);
    file.rewind();
    std::set<std::string> seen;
    while (file.next(nullptr)) {
      decoder.decode(row, file.record(), file.recordNumber(), nullptr);
      QueEmpresa e = entryFromRow(row);
      // A code given twice names one directory: its tables are read once.
      if (companyCodeFits(e) && seen.insert(companyDirectoryName(e)).second) entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end(), walk::comesBefore);
    return entries;
  }

  legacy::FileIo& io_;
  std::string root_;
  SurveyLimits limits_;
  std::vector<Surveyed> tables_;
  std::vector<legacy::TableSample> samples_;
};

std::string relativeTo(const std::string& root, const std::string& path) {
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

std::string listText(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " e " : ", ";
    out += items[i];
  }
  return out;
}

// The sentence for a directory whose tables are not all in one page: "a raiz e 118 empresas
// parecem cp850; EMP00012 e EMP00044 parecem cp860".
std::string mixedReason(const legacy::CodepageGuess& guess, const std::vector<legacy::TableSample>& tables,
                        const std::string& root) {
  std::set<std::string> differing;
  for (const legacy::TableGuess& t : guess.tables) differing.insert(t.file);
  // Where every table with words of a place differs alike, the place is named; else the tables.
  std::set<std::string> agreeingPlaces;
  bool rootAgrees = false;
  for (const legacy::TableSample& t : tables) {
    if (differing.count(t.file) == 0) {
      if (t.place.empty()) {
        rootAgrees = true;
      } else {
        agreeingPlaces.insert(t.place);
      }
    }
  }
  std::map<std::string, std::vector<std::string>> named;
  for (const legacy::TableGuess& t : guess.tables) {
    bool wholePlace = !t.place.empty() && agreeingPlaces.count(t.place) == 0;
    for (const legacy::TableGuess& u : guess.tables) {
      if (u.place == t.place && u.page != t.page) wholePlace = false;
    }
    std::vector<std::string>& list = named[std::string(legacy::codepageLabel(t.page))];
    const std::string item = wholePlace ? t.place : relativeTo(root, t.file);
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }
  // A company with some tables in the directory's page still counts among those that seem to be in it.
  std::string agreeing;
  if (rootAgrees) agreeing = "a raiz";
  if (!agreeingPlaces.empty()) {
    agreeing += (agreeing.empty() ? "" : " e ") + std::to_string(agreeingPlaces.size()) +
                (agreeingPlaces.size() == 1 ? " empresa" : " empresas");
  }
  const std::size_t groups = (rootAgrees ? 1 : 0) + agreeingPlaces.size();
  std::string out;
  if (guess.sure()) {
    out = (agreeing.empty() ? std::string("as demais tabelas") : agreeing) + (groups == 1 ? " parece " : " parecem ") +
          std::string(legacy::codepageLabel(guess.page)) + " (" + legacy::evidenceText(guess) + ")";
  } else {
    out = "no resto, " + guess.reason;
  }
  for (const auto& [page, items] : named) {
    std::size_t evidence = 0;
    for (const legacy::TableGuess& t : guess.tables) {
      if (legacy::codepageLabel(t.page) == page) evidence += t.evidence;
    }
    out += "; " + listText(items) + (items.size() == 1 ? " parece " : " parecem ") + page + " (pelos textos: " +
           std::to_string(evidence) + (evidence == 1 ? " palavra" : " palavras") + ")";
  }
  return out;
}

}  // namespace

legacy::CodepageGuess surveyCodepage(legacy::FileIo& io, const std::string& directory, SurveyLimits limits) {
  Survey survey(io, directory, limits);
  survey.walk();
  survey.spread();
  legacy::CodepageGuess guess = legacy::decideCodepages(survey.samples());
  if (survey.readOnWhereUnsure(guess)) guess = legacy::decideCodepages(survey.samples());
  const auto& tables = survey.tables();
  if (guess.upperBytes == 0 && std::any_of(tables.begin(), tables.end(), [](const Surveyed& t) { return !t.whole; })) {
    guess.certainty = legacy::Certainty::Unsure;
    guess.reason = "nenhum caractere acima de 127 nas linhas lidas, mas as tabelas não foram lidas até o fim; os "
                   "textos ficam como estão";
  }
  if (!guess.tables.empty()) {
    guess.reason = mixedReason(guess, survey.samples(), survey.root());
  }
  return guess;
}

legacy::CodepagePlan codepagePlan(const legacy::CodepageGuess& guess) {
  legacy::CodepagePlan plan(guess.page);
  for (const legacy::TableGuess& t : guess.tables) plan.tables.emplace_back(t.file, t.page);
  return plan;
}

std::string planText(const legacy::CodepagePlan& plan, const std::string& root) {
  std::string out = plan.page == legacy::Codepage::None ? std::string("nenhuma (Windows-1252, bytes como estão)")
                                                        : std::string(legacy::codepageName(plan.page));
  std::map<legacy::Codepage, std::vector<std::string>> byPage;
  for (const auto& [file, cp] : plan.tables) byPage[cp].push_back(relativeTo(legacy::withTrailingSeparator(root), file));
  for (const auto& [cp, files] : byPage) {
    out += "; " + listText(files) + " em " + std::string(legacy::codepageLabel(cp));
  }
  return out;
}

std::string codepageDisagreement(const legacy::CodepagePlan& used, const legacy::CodepageGuess& guess) {
  if (!guess.sure() && guess.tables.empty()) return {};
  const legacy::CodepagePlan found = codepagePlan(guess);
  const auto alike = [&](legacy::Codepage a, legacy::Codepage b) {
    return a == b || (b == guess.page && std::find(guess.sameText.begin(), guess.sameText.end(), a) != guess.sameText.end());
  };
  bool agrees = !guess.sure() || alike(used.page, guess.page);
  for (const auto& [file, cp] : found.tables) agrees = agrees && used.pageOf(file) == cp;
  for (const auto& [file, cp] : used.tables) agrees = agrees && alike(cp, found.pageOf(file));
  if (agrees) return {};
  const std::string usedText = used.tables.empty() ? std::string(legacy::codepageLabel(used.page))
                                                   : planText(used, {});
  return "Atenção: os textos foram lidos em " + usedText + ", mas parecem estar em " +
         (guess.tables.empty() ? std::string(legacy::codepageLabel(guess.page)) : std::string("outras páginas")) +
         " (página de código " + guess.reason + ")";
}

}  // namespace generator
