// The desktop core without any window: the texts' lengths in characters, the generation window's
// state and focus, the coalescing of the run's display calls, the wait for the operator's answer,
// the worker thread, the directory rules, the settings file and the drag setting.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "desktop/directory_rules.h"
#include "desktop/display_coalescer.h"
#include "desktop/generation_controller.h"
#include "desktop/report_place.h"
#include "desktop/drag_setting.h"
#include "desktop/generation_state.h"
#include "desktop/generation_worker.h"
#include "desktop/help.h"
#include "desktop/operator_answer.h"
#include "desktop/program_life.h"
#include "desktop/settings_file.h"
#include "desktop/codepage_choice.h"
#include "generator/directory_admission.h"
#include "generator/display.h"
#include "legacy/codepage.h"
#include "legacy/paths.h"
#include "legacy/tables.h"
#include "tests/support/fake_io.h"
#include "tests/support/fixtures.h"

namespace fs = std::filesystem;
using namespace desktop;

namespace {

// "ção" is 3 characters in 5 bytes.
const std::string kCao = "\xc3\xa7\xc3\xa3o";

std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

// `base` followed by names of at most 100 characters (a file system's limit is 255) so that the
// whole path has exactly `chars` characters.
std::string pathOfLength(const std::string& base, std::size_t chars) {
  std::string p = base;
  while (legacy::utf8Length(p) < chars) {
    const std::size_t left = chars - legacy::utf8Length(p) - 1;
    std::size_t name = std::min<std::size_t>(left, 100);
    if (left > 100 && left - name < 2) name -= 2;  // never leave a remainder too short for a name
    p += kSep + repeat("d", name);
  }
  return p;
}

}  // namespace

TEST(BarView, FitsAnyModelIntoAThirtyTwoBitControl) {
  struct Case {
    std::int64_t maximum, position;
    BarView view;
  } cases[] = {
      {100, 0, {100, 0}},  // as the window opens
      {14, 7, {14, 7}},
      {2, 7, {2, 2}},     // beyond the bound shows full
      {0, 0, {1, 0}},     // empty range, nothing done
      {0, 3, {1, 1}},     // empty range, a step done
      {10, -1, {10, 0}},  // negative position
  };
  for (const Case& c : cases) EXPECT_EQ(barView({c.maximum, c.position}), c.view) << c.maximum << " " << c.position;
  const BarView big = barView({std::int64_t(1) << 40, std::int64_t(1) << 39});
  EXPECT_GT(big.maximum, 0);
  EXPECT_NEAR(double(big.value) / big.maximum, 0.5, 1e-6);
}

TEST(GenerationState, CutsEntriesAndCaptionAndSaysWhatChanged) {
  GenerationState s;
  EXPECT_EQ(s.caption(), "");
  EXPECT_EQ(s.overall(), (BarModel{100, 0}));

  DisplayUpdate u;
  u.lines = {"primeira", repeat(kCao, 120), "x"};  // the second is 360 characters
  u.caption = repeat("ab", 20);
  u.overall = {7, 1};
  u.table = {100, 0};
  Changes c = s.apply(u);
  ASSERT_EQ(s.log().size(), 3u);
  EXPECT_EQ(legacy::utf8Length(s.log()[1]), kLogEntryChars);
  EXPECT_EQ(s.log()[1], std::string(legacy::cutUtf8(repeat(kCao, 120), 300)));
  EXPECT_EQ(s.caption(), repeat("ab", 15));
  EXPECT_FALSE(c.listReset);
  EXPECT_EQ(c.firstNew, 0u);
  EXPECT_EQ(c.newLines, 3u);
  EXPECT_TRUE(c.captionChanged);
  EXPECT_TRUE(c.overallChanged);
  EXPECT_FALSE(c.tableChanged);

  // The same caption again and bars that draw the same: nothing to redraw but the new line.
  DisplayUpdate v;
  v.lines = {"quarta"};
  v.caption = repeat("ab", 16);
  v.overall = {7, 1};
  v.table = {100, 0};
  c = s.apply(v);
  EXPECT_EQ(c.firstNew, 3u);
  EXPECT_EQ(c.newLines, 1u);
  EXPECT_FALSE(c.captionChanged);
  EXPECT_FALSE(c.overallChanged);
  EXPECT_FALSE(c.tableChanged);

  // A cleared log before new lines: the list is redrawn from its first entry.
  DisplayUpdate w;
  w.cleared = true;
  w.lines = {"nova"};
  w.overall = {7, 1};
  w.table = {3, 3};
  c = s.apply(w);
  EXPECT_TRUE(c.listReset);
  EXPECT_EQ(c.firstNew, 0u);
  EXPECT_EQ(s.log(), std::vector<std::string>{"nova"});
  EXPECT_FALSE(c.overallChanged);
  EXPECT_TRUE(c.tableChanged);
}

TEST(GenerationState, InputOnlyWhileIdleAndTheFocusAfterEachStep) {
  GenerationState s;
  EXPECT_FALSE(s.inputEnabled());
  EXPECT_FALSE(s.beginRun());    // tables not open yet
  EXPECT_FALSE(s.beginClose());  // nor closable
  EXPECT_EQ(s.opened(true), Focus::List);
  EXPECT_TRUE(s.inputEnabled());
  EXPECT_FALSE(s.hasRun());
  EXPECT_FALSE(s.reportEnabled());  // nothing to reconcile before a run
  EXPECT_FALSE(s.beginReport());

  EXPECT_TRUE(s.beginRun());
  EXPECT_FALSE(s.inputEnabled());
  EXPECT_FALSE(s.beginRun());    // a second "&Gerar" while running is not acted upon
  EXPECT_FALSE(s.beginClose());  // nor "&Fechar"
  EXPECT_EQ(s.finishRun(generator::RunResult::Status::Success), Focus::Fechar);
  EXPECT_TRUE(s.hasRun());

  EXPECT_TRUE(s.beginRun());
  EXPECT_EQ(s.finishRun(generator::RunResult::Status::Failed), Focus::Fechar);
  EXPECT_TRUE(s.beginRun());
  EXPECT_EQ(s.finishRun(generator::RunResult::Status::Fatal), Focus::Unchanged);
  EXPECT_EQ(s.finishRun(generator::RunResult::Status::Success), Focus::Unchanged);  // no run under way

  // "Conferência" after a run: input is ignored while the report is written.
  EXPECT_TRUE(s.reportEnabled());
  EXPECT_TRUE(s.beginReport());
  EXPECT_FALSE(s.inputEnabled());
  EXPECT_FALSE(s.beginRun());
  EXPECT_FALSE(s.beginClose());
  EXPECT_FALSE(s.beginReport());
  s.finishReport();
  EXPECT_TRUE(s.inputEnabled());

  EXPECT_TRUE(s.beginClose());
  EXPECT_FALSE(s.beginClose());
  EXPECT_FALSE(s.beginRun());
  EXPECT_FALSE(s.beginReport());
  s.closed();
  EXPECT_EQ(s.phase(), GenerationState::Phase::Closed);

  GenerationState failed;
  EXPECT_EQ(failed.opened(false), Focus::Unchanged);
  EXPECT_EQ(failed.phase(), GenerationState::Phase::Closed);
}

TEST(DisplayCoalescer, OneWakeUntilTakenAndTheExactFinalState) {
  std::atomic<int> wakes = 0;
  OperatorQuestions questions(nullptr);
  DisplayCoalescer display([&] { ++wakes; }, questions);

  std::thread run([&] {
    display.addLogLine("discarded by the clear");
    display.clearLog();
    for (int i = 0; i < 1000; ++i) display.addLogLine("linha " + std::to_string(i));
    display.setCaption("Hist\xc3\xb3rico Geral");
    display.setCaption("Plano de Contas Geral");
    display.setBarMaximum(generator::Bar::Overall, 7);
    display.advanceBar(generator::Bar::Overall);
    display.setBarMaximum(generator::Bar::Table, 3);
    display.setBarPosition(generator::Bar::Table, 0);
    display.advanceBar(generator::Bar::Table);
  });
  run.join();
  EXPECT_EQ(wakes, 1);

  DisplayUpdate u = display.take();
  EXPECT_TRUE(u.cleared);
  ASSERT_EQ(u.lines.size(), 1000u);
  EXPECT_EQ(u.lines.front(), "linha 0");
  EXPECT_EQ(u.lines.back(), "linha 999");
  EXPECT_EQ(u.caption, std::optional<std::string>("Plano de Contas Geral"));
  EXPECT_EQ(u.overall, (BarModel{7, 1}));
  EXPECT_EQ(u.table, (BarModel{3, 1}));

  // Nothing new: an empty update that keeps the bars. A new change wakes again.
  u = display.take();
  EXPECT_FALSE(u.cleared);
  EXPECT_TRUE(u.lines.empty());
  EXPECT_FALSE(u.caption);
  EXPECT_EQ(u.overall, (BarModel{7, 1}));
  display.addLogLine("Hist\xc3\xb3rico");
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(display.take().lines, std::vector<std::string>{"Hist\xc3\xb3rico"});

  // A new run sets only the upper bound: the position goes on.
  display.setBarMaximum(generator::Bar::Overall, 7);
  display.advanceBar(generator::Bar::Overall);
  EXPECT_EQ(display.take().overall, (BarModel{7, 2}));
}

TEST(DisplayCoalescer, CompletionNoticeWaitsForTheAnswer) {
  OperatorQuestions* q = nullptr;
  std::promise<void> posted;
  OperatorQuestions questions([&] { posted.set_value(); });
  q = &questions;
  DisplayCoalescer display(nullptr, questions);
  std::atomic<bool> returned = false;
  std::thread run([&] {
    display.completionNotice(2, {});
    returned = true;
  });
  posted.get_future().wait();
  const std::optional<Question> shown = q->current();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->kind, Question::Kind::Completion);
  EXPECT_EQ(shown->title, "Conclus\xc3\xa3o");
  EXPECT_EQ(shown->text, "Gera\xc3\xa7\xc3\xa3o do arquivo texto conclu\xc3\xad" "da com sucesso!!!");
  EXPECT_EQ(shown->detail, "2 aviso(s) durante a gera\xc3\xa7\xc3\xa3o.");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned);
  q->answer();
  run.join();
  EXPECT_TRUE(returned);
  EXPECT_EQ(completionQuestion(0).detail, "");
}

// The notice's first line stays as it always was; its second paragraph says the losses by kind
// and where each is listed.
TEST(CompletionQuestion, SaysTheLossesByKindAndWhereToSeeThem) {
  legacy::LossCount losses;
  losses.add(legacy::Loss::DateAsMissing, 2);
  losses.add(legacy::Loss::TextCut);
  const Question q = completionQuestion(5, losses);
  EXPECT_EQ(q.text, generator::kCompletionText);
  EXPECT_EQ(q.detail,
            "5 aviso(s) durante a gera\xc3\xa7\xc3\xa3o.\n"
            "3 perda(s): dados das tabelas que n\xc3\xa3o chegaram ao arquivo como est\xc3\xa3o nelas.\n"
            "  Datas inv\xc3\xa1lidas, gravadas sem data: 2\n"
            "  Textos cortados: 1\n"
            "Cada perda (tabela, registro, campo e valor) \xc3\xa9 listada pelo bot\xc3\xa3o \"Confer\xc3\xaancia\" e nas "
            "linhas \"Aviso: \" do log.");
  // Warnings without loss: the count alone, as before.
  EXPECT_EQ(completionQuestion(2, {}).detail, "2 aviso(s) durante a gera\xc3\xa7\xc3\xa3o.");
}

TEST(RepaintPacer, AtMostOneRepaintPerInterval) {
  using std::chrono::milliseconds;
  for (const milliseconds interval : {RepaintPacer::kInterval, milliseconds(250)}) {
    SCOPED_TRACE(interval.count());
    RepaintPacer pacer(interval);
    const auto t0 = RepaintPacer::Clock::now();
    EXPECT_EQ(pacer.due(t0).count(), 0);  // the first change is drawn at once
    pacer.drawn(t0);
    EXPECT_EQ(pacer.due(t0 + milliseconds(10)), interval - milliseconds(10));
    EXPECT_EQ(pacer.due(t0 + interval - milliseconds(1)), milliseconds(1));
    EXPECT_EQ(pacer.due(t0 + interval).count(), 0);
    EXPECT_EQ(pacer.due(t0 + std::chrono::seconds(5)).count(), 0);
  }
}

TEST(OperatorQuestions, ErrorsAskInTurnAndFatalEndsAfterTheAnswer) {
  std::vector<Question> shown;
  OperatorQuestions* self = nullptr;
  // A view that answers at once on the asking thread, as when the box is asked on the view's thread.
  OperatorQuestions questions([&] {
    shown.push_back(*self->current());
    self->answer();
  });
  self = &questions;
  int fatalEnds = 0;
  QuestionReporter reporter(questions, [&] {
    EXPECT_FALSE(questions.current());  // answered before the end
    ++fatalEnds;
  });
  reporter.notice("Aviso", "acesso negado");
  reporter.runError("Erro", "n\xc3\xa3o gravou");
  reporter.fatal("Erro fatal", "Press OK to end this application");
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].kind, Question::Kind::Notice);
  EXPECT_EQ(shown[0].text, "acesso negado");
  EXPECT_EQ(shown[1].kind, Question::Kind::RunError);
  EXPECT_EQ(shown[2].kind, Question::Kind::Fatal);
  EXPECT_EQ(shown[2].title, "Erro fatal");
  EXPECT_EQ(fatalEnds, 1);
}

TEST(OperatorQuestions, AbandonReleasesTheWaitingThreadAndRefusesLaterQuestions) {
  std::promise<void> posted;
  OperatorQuestions questions([&] { posted.set_value(); });
  std::future<bool> asked = std::async(std::launch::async, [&] { return questions.ask({}); });
  posted.get_future().wait();
  EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);
  questions.abandon();
  EXPECT_FALSE(asked.get());
  EXPECT_FALSE(questions.ask({}));
  EXPECT_FALSE(questions.current());
}

TEST(OperatorQuestions, TwoAskersAreShownOneAfterTheOther) {
  std::atomic<int> posts = 0;
  OperatorQuestions questions([&] { ++posts; });
  std::future<bool> first = std::async(std::launch::async, [&] { return questions.ask({Question::Kind::Notice, "1", "", ""}); });
  while (posts < 1) std::this_thread::yield();
  std::future<bool> second = std::async(std::launch::async, [&] { return questions.ask({Question::Kind::Notice, "2", "", ""}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(posts, 1);  // the second waits until the first is answered
  EXPECT_EQ(questions.current()->title, "1");
  questions.answer();
  EXPECT_TRUE(first.get());
  while (posts < 2) std::this_thread::yield();
  EXPECT_EQ(questions.current()->title, "2");
  questions.answer();
  EXPECT_TRUE(second.get());
}

TEST(GenerationWorker, OpensRunsAndClosesOnItsOwnThreadLikeTheEngine) {
  fixtures::TempDir tmp;
  fixtures::writeTable(tmp.path() / "HISTOR.DBF", legacy::HISDOS::kDecl,
                       {{{"CODHIS", "1"}, {"DESCR", "Pagamento"}}, {{"CODHIS", "2"}, {"DESCR", "Recebimento"}}});
  fixtures::RecordingDisplay engineDisplay;
  fixtures::RecordingErrors engineErrors;
  std::string expected;
  {
    generator::GenerationSession session(tmp.root(), engineDisplay, engineErrors);
    ASSERT_TRUE(session.open());
    ASSERT_EQ(session.run().status, generator::RunResult::Status::Success);
    expected = fixtures::readFile(tmp.path() / "CTB.TXT");
    fs::remove(tmp.path() / "CTB.TXT");
  }

  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  std::promise<bool> opened;
  std::promise<generator::RunResult> finished;
  std::promise<void> closed;
  std::promise<reconcile::ConferenciaResult> reported;
  std::int64_t finishedLines = 0;
  std::thread::id caller = std::this_thread::get_id(), worker;
  testkit::FaultyFileIo io(legacy::systemFileIo());
  {
    GenerationWorker w(io, tmp.root(), display, errors,
                       {[&](bool ok) {
                          worker = std::this_thread::get_id();
                          opened.set_value(ok);
                        },
                        [&](generator::RunResult r) { finished.set_value(r); }, [&] { closed.set_value(); },
                        [&](reconcile::ConferenciaResult r) { reported.set_value(std::move(r)); }});
    w.open();
    w.run(legacy::Codepage::None);
    w.conferir({});
    w.close();
    EXPECT_TRUE(opened.get_future().get());
    const generator::RunResult r = finished.get_future().get();
    EXPECT_EQ(r.status, generator::RunResult::Status::Success);
    EXPECT_GT(r.lines, 0);
    finishedLines = r.lines;
    const reconcile::ConferenciaResult report = reported.get_future().get();
    EXPECT_TRUE(report.written) << report.error.text;
    EXPECT_TRUE(report.allMatch);
    EXPECT_EQ(fs::path(report.htmlPath), tmp.path() / "CONFERENCIA.html");
    EXPECT_NE(fixtures::readFile(report.htmlPath).find("<html"), std::string::npos);
    closed.get_future().wait();
  }
  EXPECT_NE(worker, caller);
  // The tables, CTB.TXT and its reading back all went through the file layer it was given.
  const auto wasOpened = [&](const char* name) {
    return std::any_of(io.opens.begin(), io.opens.end(),
                       [&](const testkit::FaultyFileIo::Open& o) { return fs::path(o.path).filename() == name; });
  };
  EXPECT_TRUE(wasOpened("HISTOR.DBF"));
  EXPECT_TRUE(wasOpened("CTB.TXT"));
  EXPECT_GE(std::count(io.calls.begin(), io.calls.end(), "write"), finishedLines);
  EXPECT_EQ(fixtures::readFile(tmp.path() / "CTB.TXT"), expected);
  EXPECT_EQ(display.log, engineDisplay.log);
  EXPECT_EQ(display.notices, 1);
  EXPECT_TRUE(errors.messages.empty());
}

TEST(GenerationWorker, ARunWithoutOpenTablesFailsAndTheDestructorWaitsForQueuedWork) {
  fixtures::TempDir tmp;
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  std::vector<generator::RunResult::Status> results;
  {
    GenerationWorker w(legacy::systemFileIo(), tmp.root(), display, errors, {nullptr, [&](generator::RunResult r) { results.push_back(r.status); }, nullptr, nullptr});
    w.run(legacy::Codepage::None);
    w.run(legacy::Codepage::None);
  }
  EXPECT_EQ(results, (std::vector{generator::RunResult::Status::Failed, generator::RunResult::Status::Failed}));
  EXPECT_FALSE(fs::exists(tmp.path() / "CTB.TXT"));
}

// The survey comes after the opening, on the worker's thread, and names the entry to choose.
TEST(GenerationWorker, SurveysTheTextsCodepageOnceTheTablesAreOpen) {
  for (legacy::Codepage stored : {legacy::Codepage::Cp860, legacy::Codepage::None}) {
    fixtures::TempDir tmp;
    fixtures::writePortugueseTree(tmp.path(), stored);
    fixtures::RecordingDisplay display;
    fixtures::RecordingErrors errors;
    std::vector<std::string> events;
    std::promise<legacy::CodepageGuess> detected;
    testkit::FaultyFileIo io(legacy::systemFileIo());
    std::size_t opensBeforeSurvey = 0;
    {
      GenerationWorker::Callbacks callbacks;
      callbacks.opened = [&](bool ok) {
        events.push_back(ok ? "opened" : "failed");
        opensBeforeSurvey = io.opens.size();
      };
      callbacks.detected = [&](legacy::CodepageGuess g) {
        events.push_back("detected");
        detected.set_value(std::move(g));
      };
      GenerationWorker w(io, tmp.root(), display, errors, callbacks);
      w.open();
      const legacy::CodepageGuess g = detected.get_future().get();
      EXPECT_GT(io.opens.size(), opensBeforeSurvey) << "the survey reads through the worker's file layer";
      EXPECT_EQ(g.page, stored) << g.reason;
      const std::string words = std::to_string(g.evidence) + " palavras)";
      EXPECT_EQ(suggestionText(g), stored == legacy::Codepage::Cp860 ? "Sugestão: CP 860 (certeza alta, " + words
                                                                     : "Sugestão: Nenhuma (certeza alta, " + words);
      EXPECT_EQ(otherPagesText(g), "") << "one page for every table";
      EXPECT_EQ(suggestionDetail(g), "Página de código " + g.reason);
      w.close();
    }
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "detected"}));
  }
}

TEST(CodepageChoice, EntriesAndTheSuggestionForTextsWithoutAPage) {
  EXPECT_EQ(kCodepageEntries[0].codepage, legacy::Codepage::None);
  for (legacy::Codepage cp : legacy::kDosCodepages) {
    EXPECT_EQ(entryLabel(cp), "CP " + std::string(legacy::codepageName(cp)).substr(2));
  }
  legacy::CodepageGuess ascii;
  EXPECT_EQ(suggestionText(ascii), "Sugestão: Nenhuma (sem acentos)");
  // Below the floor, and where the words contradict each other, no entry is named.
  legacy::CodepageGuess few;
  few.upperBytes = 4;
  few.evidence = legacy::kEvidenceFloor - 1;
  EXPECT_EQ(suggestionText(few),
            "Sem sugestão: textos de menos para dizer a página (" + std::to_string(few.evidence) + " palavras)");
  legacy::CodepageGuess split = few;
  split.evidence = 9;
  split.against = 5;
  EXPECT_EQ(suggestionText(split), "Sem sugestão: os textos não dizem a página (9 palavras e 5 contrárias)");
  legacy::CodepageGuess foreign = few;
  foreign.latin = false;
  EXPECT_EQ(suggestionText(foreign), "Sem sugestão: os textos não leem como português em nenhuma página");
  // With tables apart, the suggestion is the rest's, and they go on the line below.
  legacy::CodepageGuess mixed = few;
  mixed.page = legacy::Codepage::Cp850;
  mixed.certainty = legacy::Certainty::Medium;
  mixed.evidence = 40;
  mixed.tables.push_back({"EMP00012/2009/DIARIO.DBF", "EMP00012", legacy::Codepage::Cp860, legacy::Certainty::High, 9});
  EXPECT_EQ(suggestionText(mixed), "Sugestão: CP 850 (certeza média, 40 palavras)");
  EXPECT_EQ(otherPagesText(mixed), "EMP00012 parece CP 860 (pelos textos: 9 palavras)");
  EXPECT_EQ(otherPagesText(few), "");
}

// The line of the tables apart names their companies (a root table by its own name), each once,
// the first two of one page and one of each of several, and counts the rest: bounded however many.
TEST(CodepageChoice, TheTablesInOtherPagesInABoundedLine) {
  using legacy::Codepage;
  const auto table = [](std::string place, Codepage cp, std::size_t words, std::string file = "DIARIO.DBF") {
    const std::string sep(1, legacy::kPathSeparator);
    return legacy::TableGuess{"ctb" + sep + (place.empty() ? "" : place + sep) + file, place, cp,
                              legacy::Certainty::High, words};
  };
  const struct {
    std::vector<legacy::TableGuess> tables;
    std::string text;
  } cases[] = {
      {{table("", Codepage::None, 1, "HISTOR.DBF")}, "HISTOR.DBF parece Windows-1252 (pelos textos: 1 palavra)"},
      {{table("EMP00012", Codepage::Cp860, 5), table("EMP00012", Codepage::Cp860, 7, "PLCONTAS.DBF"),
        table("EMP00044", Codepage::Cp860, 28)},
       "EMP00012 e EMP00044 parecem CP 860 (pelos textos: 40 palavras)"},
      {{table("EMP00012", Codepage::Cp437, 1), table("EMP00044", Codepage::Cp437, 1), table("EMP00050", Codepage::Cp437, 1),
        table("EMP00051", Codepage::Cp437, 1), table("EMP00052", Codepage::Cp437, 1)},
       "EMP00012, EMP00044 e mais 3 parecem CP 437 (pelos textos: 5 palavras)"},
      {{table("EMP00012", Codepage::Cp860, 10), table("", Codepage::None, 2, "PLCONTAS.DBF"),
        table("EMP00044", Codepage::Cp860, 10), table("EMP00050", Codepage::Cp860, 10)},
       "Em outras páginas (pelos textos: 32 palavras): EMP00012 e mais 2 em CP 860; PLCONTAS.DBF em Windows-1252"},
      {{table("EMP00012", Codepage::Cp850, 4), table("EMP00044", Codepage::Cp437, 4), table("EMP00045", Codepage::Cp437, 4),
        table("", Codepage::None, 4, "HISTOR.DBF")},
       "Em outras páginas (pelos textos: 16 palavras): EMP00044 e mais 1 em CP 437; EMP00012 em CP 850; HISTOR.DBF em "
       "Windows-1252"},
  };
  for (const auto& c : cases) {
    legacy::CodepageGuess g;
    g.upperBytes = 1;
    g.page = Codepage::Cp850;
    g.certainty = legacy::Certainty::High;
    g.tables = c.tables;
    EXPECT_EQ(otherPagesText(g), c.text);
  }
}

TEST(DirectoryRules, TheTrailingSeparator) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"/dados/ctb/", "/dados/ctb/"},
#ifdef _WIN32
      {"C:\\Tervik\\Ctb", "C:\\Tervik\\Ctb\\"},
      {"C:\\Tervik\\Ctb\\", "C:\\Tervik\\Ctb\\"},
#else
      {"/dados/ctb", "/dados/ctb/"},
      {"C:\\Tervik\\Ctb\\", "C:\\Tervik\\Ctb\\/"},  // a backslash is part of a name here
#endif
  };
  for (const Case& c : cases) EXPECT_EQ(withTrailingSeparator(c.in), c.out) << c.in;
}

TEST(DirectoryRules, SelectRefusesWhatDoesNotFitOrDoesNotExistAndNeverCuts) {
  fixtures::TempDir tmp;
  const std::string base = tmp.path().string();
  // A real directory whose path, separator included, is exactly 299 characters, and one of 300.
  const std::string fits = pathOfLength(base, kDirectoryChars - 1);
  const std::string tooLong = pathOfLength(base, kDirectoryChars);
  fs::create_directories(fits);
  fs::create_directories(tooLong);
  ASSERT_EQ(legacy::utf8Length(withTrailingSeparator(fits)), kDirectoryChars);

  DirectoryChoice c = selectDirectory(fits, legacy::systemFileIo());
  ASSERT_TRUE(c.accepted());
  EXPECT_EQ(c.directory, fits + kSep);
  EXPECT_TRUE(selectDirectory(fits + kSep, legacy::systemFileIo()).accepted());

  c = selectDirectory(tooLong, legacy::systemFileIo());
  ASSERT_FALSE(c.accepted());
  EXPECT_EQ(c.refusal->text, kTooLongText);
  EXPECT_EQ(c.directory, "");

  for (const std::string& missing : {std::string(), base + kSep + "nao-existe", base + kSep + "arquivo"}) {
    if (missing.ends_with("arquivo")) fixtures::writeFile(missing, "x");
    c = selectDirectory(missing, legacy::systemFileIo());
    ASSERT_FALSE(c.accepted()) << missing;
    EXPECT_EQ(c.refusal->title, "Aten\xc3\xa7\xc3\xa3o!!!");
    EXPECT_EQ(c.refusal->text, "Aten\xc3\xa7\xc3\xa3o!!! Diret\xc3\xb3rio n\xc3\xa3o encontrado!!!");
  }

  // Characters, not bytes: 299 accented characters fit although they take more bytes.
  EXPECT_TRUE(generator::directoryFits(repeat("\xc3\xa7", kDirectoryChars - 1)));
  EXPECT_FALSE(generator::directoryFits(repeat("\xc3\xa7", kDirectoryChars)));
}

TEST(DirectoryRules, TheChoosersResultIsTakenWholeOrRefused) {
  const std::string fits = repeat("c", kDirectoryChars - 1);
  DirectoryChoice c = chosenDirectory(fits);
  ASSERT_TRUE(c.accepted());
  EXPECT_EQ(c.directory, fits + kSep);
  c = chosenDirectory(fits + "c");
  ASSERT_FALSE(c.accepted());
  EXPECT_EQ(c.refusal->text, kTooLongText);
}

TEST(SettingsFile, TheBookkeepingEntryIsRead) {
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> sectors;
  } cases[] = {
      {"empty file", "", {}},
      {"none recorded", "[__Dont_Touch_Me__]\nSectors=0\n", {}},
      {"two recorded", "[__Dont_Touch_Me__]\r\nSectors=2\r\nSectors_1=a,b\r\nSectors_2=c\r\n", {"a,b", "c"}},
      {"names in any case", "[__dont_touch_me__]\nSECTORS = 1\nsectors_1 = x\n", {"x"}},
      {"other sections ignored", "[Other]\nSectors=5\n[__Dont_Touch_Me__]\nSectors=1\nSectors_1=y\n[Later]\nSectors_1=z\n", {"y"}},
      {"count not a number", "[__Dont_Touch_Me__]\nSectors=abc\nSectors_1=a\n", {}},
      {"a missing value is empty", "[__Dont_Touch_Me__]\nSectors=2\nSectors_2=b\n", {"", "b"}},
      {"section missing", "[Other]\nSectors=1\nSectors_1=a\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseSectors(c.ini), c.sectors) << c.name;
}

TEST(SettingsFile, TheBookkeepingEntryIsWrittenInPlace) {
#ifdef _WIN32
  const std::string nl = "\r\n";
#else
  const std::string nl = "\n";
#endif
  struct Case {
    const char* name;
    std::string ini;
    std::vector<std::string> sectors;
    std::string expected;
  } cases[] = {
      {"new file", "", {}, "[__Dont_Touch_Me__]" + nl + "Sectors=0" + nl},
      {"appended after other sections", "[Other]\nkey=value\n", {},
       "[Other]" + nl + "key=value" + nl + "[__Dont_Touch_Me__]" + nl + "Sectors=0" + nl},
      {"replaced in place", "[A]\na=1\n[__Dont_Touch_Me__]\nSectors=3\nSectors_1=x\n[B]\nb=2\n", {"p,q"},
       "[A]" + nl + "a=1" + nl + "[__Dont_Touch_Me__]" + nl + "Sectors=1" + nl + "Sectors_1=p,q" + nl + "[B]" + nl +
           "b=2" + nl},
  };
  for (const Case& c : cases) {
    const std::string out = withSectors(c.ini, c.sectors);
    EXPECT_EQ(out, c.expected) << c.name;
    EXPECT_EQ(parseSectors(out), c.sectors) << c.name;
  }
}

TEST(SettingsFile, OnDisk) {
  fixtures::TempDir tmp;
  // Missing file and folder: nothing read; the write creates both.
  const fs::path path = tmp.path() / "a" / "b" / "gexlot.INI";
  SettingsFile missing(path.string());
  missing.read();
  EXPECT_TRUE(missing.sectors().empty());
  ASSERT_TRUE(missing.write().ok()) << missing.write().text;
  EXPECT_NE(fixtures::readFile(path).find("Sectors=0"), std::string::npos);
  EXPECT_FALSE(fs::exists(fs::path(path) += ".tmp"));

  // What was read is written back, with the rest of the file; bytes of another code page survive.
  fixtures::writeFile(path, "[Outra se\xe7\xe3o]\nvalor=1\n[__Dont_Touch_Me__]\nSectors=1\nSectors_1=a,b\n");
  SettingsFile existing(path.string());
  existing.read();
  EXPECT_EQ(existing.sectors(), std::vector<std::string>{"a,b"});
  ASSERT_TRUE(existing.write().ok());
  const std::string after = fixtures::readFile(path);
  EXPECT_NE(after.find("[Outra se\xe7\xe3o]"), std::string::npos);
  EXPECT_NE(after.find("Sectors_1=a,b"), std::string::npos);

  // A directory where the file should be: nothing read, the write fails without harm.
  fs::create_directories(tmp.path() / "dir.INI");
  SettingsFile blocked((tmp.path() / "dir.INI").string());
  blocked.read();
  EXPECT_TRUE(blocked.sectors().empty());
  EXPECT_EQ(blocked.write().error, legacy::FileError::NotAFile);
  EXPECT_TRUE(fs::is_directory(tmp.path() / "dir.INI"));
  EXPECT_FALSE(fs::exists(tmp.path() / "dir.INI.tmp"));

  // A file where its folder should be: the write fails, and the file is left as it was.
  fixtures::writeFile(tmp.path() / "c", "um arquivo");
  SettingsFile underFile((tmp.path() / "c" / "d" / "gexlot.INI").string());
  EXPECT_EQ(underFile.write().error, legacy::FileError::Exists);
  EXPECT_EQ(fixtures::readFile(tmp.path() / "c"), "um arquivo");
}

// The write's last step refused, or a file already at the temporary's name, in a file layer that
// can fail: the old file stays whole and is read as before, the write says it failed, a temporary
// left by a write cut short is written over, and anyone else's file of that name is left alone.
TEST(SettingsFile, AWriteThatFailsLeavesTheOldFileWhole) {
  const std::string path = "/conf/ctbgen-gui/gexlot.INI";
  const std::string temporary = path + ".tmp";
  const std::string old = "[Outra]\nvalor=1\n[__Dont_Touch_Me__]\nSectors=1\nSectors_1=a,b\n";
  const std::string written = withSectors(old, {"a,b"});
  struct Case {
    const char* name;
    std::optional<std::string> before;  // at the temporary's name beforehand
    int replaceError;
    legacy::FileError expected;
    std::string file;                  // the settings file afterwards
    std::optional<std::string> after;  // at the temporary's name afterwards
  } cases[] = {
      {"written", std::nullopt, 0, legacy::FileError::None, written, std::nullopt},
      {"replace refused", std::nullopt, EACCES, legacy::FileError::Other, old, std::nullopt},
      {"left by a write cut short", written.substr(0, 12), 0, legacy::FileError::None, written, std::nullopt},
      {"left by a write cut short, refused again", written.substr(0, 12), EIO, legacy::FileError::Other, old,
       std::nullopt},
      {"someone else's file", std::string("[__Dont_Touch_Me__]\nde outro\n"), 0, legacy::FileError::Exists, old,
       std::string("[__Dont_Touch_Me__]\nde outro\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::MemoryFileIo memory;
    memory.files[path] = old;
    if (c.before) memory.files[temporary] = *c.before;
    testkit::FaultyFileIo io(memory);
    io.replaceError = c.replaceError;
    SettingsFile settings(path, io);
    settings.read();
    EXPECT_EQ(settings.write().error, c.expected);
    EXPECT_EQ(memory.files[path], c.file);
    const auto left = memory.files.find(temporary);
    EXPECT_EQ(left != memory.files.end() ? std::optional<std::string>(left->second) : std::nullopt, c.after);
    SettingsFile again(path, io);
    again.read();
    EXPECT_EQ(again.sectors(), std::vector<std::string>{"a,b"});
  }
}

#ifndef _WIN32
TEST(SettingsFile, FollowsTheUsersConfigurationFolder) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = oldXdg ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", "/tmp/conf", 1);
  EXPECT_EQ(SettingsFile::defaultPath(), "/tmp/conf/ctbgen-gui/gexlot.INI");
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the desktop's rule says
  EXPECT_EQ(SettingsFile::defaultPath(), (fs::path(std::getenv("HOME")) / ".config/ctbgen-gui/gexlot.INI").string());
  if (oldXdg) setenv("XDG_CONFIG_HOME", saved.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}
#endif

TEST(DragSetting, SwitchedOffOnlyWhenFoundOnAndBackOnce) {
  StandInDragSetting on(true);
  DragSuspension s(on);
  s.begin();
  EXPECT_FALSE(on.fullWindows());
  s.end();
  s.end();
  EXPECT_TRUE(on.fullWindows());
  EXPECT_EQ(on.changes(), (std::vector<bool>{false, true}));

  StandInDragSetting off(false);
  DragSuspension t(off);
  t.begin();
  t.end();
  EXPECT_FALSE(off.fullWindows());
  EXPECT_TRUE(off.changes().empty());
}

// A view and a worker that write down what the controller asks of them, one line a call.
struct RecordingWindow : GenerationView, GenerationTasks {
  std::vector<std::string> calls;
  bool browserOpens = true;
  std::optional<std::string> chosenPlace;  // the folder chooser's answer
  void showLines(const Changes& c, std::size_t count) override {
    calls.push_back((c.listReset ? "lines reset " : "lines ") + std::to_string(count));
  }
  void selectLine(std::size_t row) override { calls.push_back("select " + std::to_string(row)); }
  void showCaption(const std::string& caption) override { calls.push_back("caption " + caption); }
  void showBar(generator::Bar bar, const BarView& v) override {
    calls.push_back(std::string(bar == generator::Bar::Overall ? "overall " : "table ") + std::to_string(v.value) +
                    "/" + std::to_string(v.maximum));
  }
  void setInputEnabled(bool input, bool report) override {
    calls.push_back(std::string("input ") + (input ? "on" : "off") + (report ? " report" : ""));
  }
  void giveFocus(Focus f) override { calls.push_back(f == Focus::List ? "focus list" : "focus fechar"); }
  void startRepaintTimer(std::chrono::milliseconds) override { calls.push_back("timer"); }
  void stopRepaintTimer() override { calls.push_back("timer off"); }
  void showWindow() override { calls.push_back("show"); }
  void endWindow() override { calls.push_back("end"); }
  bool openReport(const std::string& path) override {
    calls.push_back("browser " + path);
    return browserOpens;
  }
  void showReportBox(bool failure, std::string_view title, std::string_view text) override {
    calls.push_back(std::string(failure ? "stop " : "info ") + std::string(title) + ": " + std::string(text));
  }
  void open() override { calls.push_back("task open"); }
  void run(legacy::Codepage cp) override { calls.push_back("task run " + std::string(legacy::codepageName(cp))); }
  std::optional<std::string> askReportPlace(std::string_view title) override {
    calls.push_back("ask " + std::string(title));
    return chosenPlace;
  }
  void conferir(std::string reportDirectory) override {
    calls.push_back(reportDirectory.empty() ? "task conferir" : "task conferir in " + reportDirectory);
  }
  void close() override { calls.push_back("task close"); }
  std::vector<std::string> take() { return std::exchange(calls, {}); }
};

// The window's sequences as both views run them: input off while the worker works and each result
// drawn before input comes back; the focus to the list after lines and to "&Fechar" after a run;
// the report's boxes; input given while not idle ignored.
TEST(GenerationController, RunsReportsAndClosesInTheWindowsOrder) {
  OperatorQuestions questions{[] {}};
  DisplayCoalescer display{[] {}, questions};
  RecordingWindow w;
  GenerationController c(w, display);
  c.setTasks(w);
  using V = std::vector<std::string>;

  c.gerar(legacy::Codepage::None);  // still opening: nothing
  c.opened(true);
  EXPECT_EQ(w.take(), (V{"input on", "show", "focus list"}));

  c.gerar(legacy::Codepage::Cp850);
  c.gerar(legacy::Codepage::None);  // a second press while running
  c.fechar();                       // and a close
  c.conferir();
  EXPECT_EQ(w.take(), (V{"input off", "task run cp850"}));

  display.addLogLine("um");
  display.addLogLine("dois");
  display.setCaption("Histórico Geral");
  display.setBarMaximum(generator::Bar::Overall, 4);
  display.setBarPosition(generator::Bar::Overall, 1);
  c.finished(generator::RunResult{});  // a run that succeeded
  EXPECT_EQ(w.take(), (V{"lines 2", "select 1", "focus list", "caption Histórico Geral", "overall 1/4",
                         "input on report", "focus fechar"}));

  const struct {
    bool written, browserOpens;
    V calls;
  } reports[] = {
      {false, true, {"input off", "task conferir", "input on report", "stop Conferência: sem espaço"}},
      {true, false,
       {"input off", "task conferir", "input on report", "browser R.html",
        "info Conferência: " + reportNotOpenedText("R.html")}},
      {true, true, {"input off", "task conferir", "input on report", "browser R.html"}},
  };
  for (const auto& r : reports) {
    w.browserOpens = r.browserOpens;
    c.conferir();
    reconcile::ConferenciaResult result;
    result.written = r.written;
    result.htmlPath = "R.html";
    result.error.text = "sem espaço";
    c.reported(result);
    EXPECT_EQ(w.take(), r.calls) << "written " << r.written << ", browser " << r.browserOpens;
  }

  // The reports refused beside CTB.TXT (a file of the user's there): the operator is asked where,
  // once; the input stays off until the last answer, and a second refusal or a cancel is the box.
  const std::string ask = std::string("ask ") + kReportPlaceTitle;
  reconcile::ConferenciaResult refused;
  refused.error = {legacy::FileError::Exists, 0, "CONFERENCIA.csv não é deste programa"};
  reconcile::ConferenciaResult written;
  written.written = true;
  written.htmlPath = "/outro/CONFERENCIA.html";
  w.browserOpens = true;
  const struct {
    const char* name;
    std::optional<std::string> chosen;
    std::vector<reconcile::ConferenciaResult> results;
    V calls;
  } places[] = {
      {"chosen and written", "/outro/", {refused, written},
       {"input off", "task conferir", ask, "task conferir in /outro/", "input on report",
        "browser /outro/CONFERENCIA.html"}},
      {"refused again", "/outro/", {refused, refused},
       {"input off", "task conferir", ask, "task conferir in /outro/", "input on report",
        "stop Conferência: " + refused.error.text}},
      {"cancelled", std::nullopt, {refused}, {"input off", "task conferir", ask, "input on report",
        "stop Conferência: " + refused.error.text}},
  };
  for (const auto& p : places) {
    SCOPED_TRACE(p.name);
    w.chosenPlace = p.chosen;
    c.conferir();
    for (const reconcile::ConferenciaResult& result : p.results) c.reported(result);
    EXPECT_EQ(w.take(), p.calls);
  }

  // A second run empties the list first.
  c.gerar(legacy::Codepage::None);
  display.clearLog();
  display.addLogLine("três");
  c.finished(generator::RunResult{});  // a run that succeeded
  EXPECT_EQ(w.take(), (V{"input off", "task run " + std::string(legacy::codepageName(legacy::Codepage::None)),
                         "lines reset 1", "select 0", "focus list", "input on report", "focus fechar"}));

  c.fechar();
  c.gerar(legacy::Codepage::None);  // closing: nothing
  c.closed();
  EXPECT_EQ(w.take(), (V{"input off", "task close", "end"}));

  // Tables that could not be opened: the window never shows.
  GenerationController failed(w, display);
  failed.setTasks(w);
  failed.opened(false);
  EXPECT_EQ(w.take(), V{"end"});
  EXPECT_FALSE(failed.visible());
}

// The program's life: the settings file is read before the drag setting is switched off, and at
// the end the setting comes back and the entry is written back once, with what was read.
TEST(ProgramLife, ReadsAndSwitchesOffAtTheStartGivesBackAndWritesOnceAtTheEnd) {
  fixtures::TempDir tmp;
  const fs::path path = tmp.path() / "gexlot.INI";
  fixtures::writeFile(path, "[__Dont_Touch_Me__]\nSectors=1\nSectors_1=a\n");
  StandInDragSetting drag(true);
  ProgramLife life(drag, path.string(), legacy::systemFileIo());
  life.start();
  EXPECT_EQ(life.settings().sectors(), std::vector<std::string>{"a"});
  EXPECT_EQ(drag.changes(), std::vector<bool>{false});
  fs::remove(path);
  EXPECT_FALSE(life.ended());
  life.end();
  EXPECT_TRUE(life.ended());
  EXPECT_EQ(drag.changes(), (std::vector<bool>{false, true}));
  EXPECT_NE(fixtures::readFile(path).find("Sectors_1=a"), std::string::npos);
  fs::remove(path);
  life.end();
  EXPECT_FALSE(fs::exists(path)) << "written a second time";
  EXPECT_EQ(drag.changes(), (std::vector<bool>{false, true}));
}

// The help page names every box the windows can show, in the words the box uses, so a message
// changed in the code without its explanation is caught here; and it has a section per window.
TEST(Help, ThePageExplainsEveryMessageAndHasEachWindowsSection) {
  std::ifstream in(fs::path(CTB_SOURCE_DIR) / "docs" / std::string(kHelpFileName), std::ios::binary);
  ASSERT_TRUE(in) << "docs/ajuda.html";
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const std::string completionDetail = completionQuestion(2).detail;   // "2 aviso(s) ..."
  const std::string notOpened = reportNotOpenedText("X");               // "..., mas não pôde ..."
  const std::string fatal(legacy::table_errors::kFatalSuffix);
  const std::vector<std::string> texts = {
      std::string(kNotFoundText),
      std::string(kTooLongText),
      std::string(generator::kCompletionText),
      std::string(generator::kCompletionTitle),
      completionDetail.substr(completionDetail.find(' ') + 1),
      legacy::table_errors::accessTitle(),
      legacy::table_errors::createTitle(),
      legacy::table_errors::deniedTitle(),
      legacy::table_errors::limitTitle(),
      fatal.substr(fatal.find_first_not_of(' ')),
      std::string(kReportTitle),
      notOpened.substr(notOpened.find("X, mas ") + 7, notOpened.size() - notOpened.find("X, mas ") - 8),
      "id=\"" + std::string(helpAnchor(HelpTopic::Directory)) + "\"",
      "id=\"" + std::string(helpAnchor(HelpTopic::Generation)) + "\"",
  };
  for (const std::string& text : texts) EXPECT_NE(page.find(text), std::string::npos) << "not in the help: " << text;
  // Every code page of the window's choice, by its label and by the console's name for it.
  for (const CodepageEntry& e : kCodepageEntries) {
    EXPECT_NE(page.find(std::string(e.label)), std::string::npos) << "not in the help: " << e.label;
    if (e.codepage == legacy::Codepage::None) continue;
    const std::string name(legacy::codepageName(e.codepage));
    EXPECT_NE(page.find("<code>" + name + "</code>"), std::string::npos) << "not in the help: " << name;
  }
}

TEST(Help, PathBesideTheProgram) {
  const std::string expected = std::string("prog") + kSep + "ajuda.html";
  EXPECT_EQ(helpPath("prog"), expected);
  EXPECT_EQ(helpPath(std::string("prog") + kSep), expected);
}
