/*
 * Checks the bytes that the console display and its error reporter write, with temporary files in
 * place of stdout, stderr or a shared terminal. Where drawing matters, the display gets a clock
 * that moves only when a test moves it, so redraw timing is tested without waiting. That clock is
 * one variable shared by the tests and keeps its value from one to the next. Where only the
 * content of the bars matters, progressLine is read directly and the streams are left aside.
 */
#include "cli/console_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/console_errors.h"

namespace cli {
namespace {

using generator::Bar;

// A clock the test moves by hand.
ConsoleDisplay::Clock::time_point fakeNow;
// The display takes its clock as a plain function pointer, which can carry no state; that is why
// the time lives in a namespace variable.
ConsoleDisplay::Clock::time_point readFakeClock() { return fakeNow; }

// A FILE* whose content the test can read back.
class CapturedFile {
 public:
  // A tmpfile is open for both writing and reading, and disappears when it is closed.
  CapturedFile() : file_(std::tmpfile()) {}
  // The display's destructor still flushes its streams, so a CapturedFile has to be declared
  // before the display that uses it and is then closed after it.
  ~CapturedFile() { std::fclose(file_); }
  std::FILE* get() { return file_; }
  // Can be called in the middle of a test: it reads from the start and then seeks to the end, so
  // the next write is appended. The seek is also what C requires between reading and writing on
  // one stream.
  std::string text() {
    std::fflush(file_);
    std::string s;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) s += static_cast<char>(c);
    std::fseek(file_, 0, SEEK_END);
    return s;
  }
 private:
  std::FILE* file_;
};

// A drawing writes one carriage return, while taking the line away writes two. The count equals
// the number of drawings only as long as nothing has been hidden.
std::size_t redraws(const std::string& err) { return static_cast<std::size_t>(std::count(err.begin(), err.end(), '\r')); }

TEST(ConsoleDisplay, WritesTheLogAndTheCompletionNoticeLast) {
  CapturedFile out, err;
  {
    // The display lives in an inner block so that its destructor has run before the streams are
    // compared; anything it wrote would show up too.
    ConsoleDisplay display(out.get(), err.get(), false);
    display.clearLog();
    display.addLogLine("Gerando registro do tipo 080.");
    display.setCaption("Histórico Geral");
    display.setBarMaximum(Bar::Table, 2);
    display.advanceBar(Bar::Table);
    display.addLogLine("Registro do tipo 080 gerado com sucesso.2 de 2");
    display.completionNotice(0, {});
  }
  EXPECT_EQ(out.text(),
            "Gerando registro do tipo 080.\n"
            "Registro do tipo 080 gerado com sucesso.2 de 2\n"
            "Geração do arquivo texto concluída com sucesso!!!\n");
  EXPECT_EQ(err.text(), "") << "no progress when stderr is not a terminal";
}

// Overall stands at 2 of 4, 50 %, and the table at 3 of 10, 30 %. The number is padded to three
// places, hence the two spaces before it. The size check may count bytes as columns because this
// caption is plain ASCII.
TEST(ConsoleDisplay, DrawsBothBarsAndTheCaption) {
  CapturedFile out, err;
  ConsoleDisplay display(out.get(), err.get(), true, false, 100, &readFakeClock);
  display.setBarMaximum(Bar::Overall, 4);
  display.setBarMaximum(Bar::Table, 10);
  display.advanceBar(Bar::Overall);
  display.advanceBar(Bar::Overall);
  for (int i = 0; i < 3; ++i) display.advanceBar(Bar::Table);
  display.setCaption("Plano de Contas Geral");
  const std::string line = display.progressLine();
  EXPECT_NE(line.find("Geral ["), std::string::npos) << line;
  EXPECT_NE(line.find("]  50%  Tabela ["), std::string::npos) << line;
  EXPECT_NE(line.find("]  30%  Plano de Contas Geral"), std::string::npos) << line;
  EXPECT_LT(line.size(), 100u);
}

// Seven steps against a maximum of 2 are held at 100 %, and a maximum of 0 gives 0 % instead of a
// division by zero.
TEST(ConsoleDisplay, APositionBeyondTheBoundShowsAFullBar) {
  CapturedFile out, err;
  ConsoleDisplay display(out.get(), err.get(), true, false, 80, &readFakeClock);
  display.setBarMaximum(Bar::Overall, 2);
  for (int i = 0; i < 7; ++i) display.advanceBar(Bar::Overall);
  display.setBarMaximum(Bar::Table, 0);
  const std::string line = display.progressLine();
  // rfind from position 0 can match only at the start of the line.
  EXPECT_EQ(line.rfind("Geral [", 0), 0u) << line;
  EXPECT_NE(line.find("] 100%  Tabela ["), std::string::npos) << line;
  EXPECT_NE(line.find("]   0%"), std::string::npos) << line;
  // A dash just before the bracket would mean a bar not filled to its end beside 100 %.
  EXPECT_EQ(line.find("-] 100%"), std::string::npos) << line;
}

// A bar shows what is done, never more: no 100 % and no full bar before the last step, whatever
// the bound and the terminal's width, and both at the last one.
TEST(ConsoleDisplay, ABarNeverRoundsUp) {
  struct Shown {
    std::int64_t filled, width, percent;
  };
  // Takes one bar apart: the search starts after the label and its two characters " [", and the
  // bar runs to the next bracket. stoll skips the padding and stops at the percent sign, so "]
  // 50%" gives 50.
  const auto shown = [](const std::string& line, std::string_view label) {
    const std::size_t open = line.find(std::string(label) + " [") + label.size() + 2;
    const std::size_t close = line.find(']', open);
    const std::string bar = line.substr(open, close - open);
    return Shown{std::count(bar.begin(), bar.end(), '#'), static_cast<std::int64_t>(bar.size()),
                 std::stoll(line.substr(close + 1))};
  };
  // At 40 columns both bars shrink to their minimum of 5, and the second percent sign falls
  // exactly on column 39, the last one the line may use. One more fixed column would cut it off.
  for (int columns : {40, 80, 200}) {
    for (std::int64_t maximum : {1, 2, 3, 7, 33, 67, 199, 200, 201, 999, 1001, 123457, 3000001}) {
      // Small maxima repeat positions: for 1, the first three are all 0.
      for (std::int64_t position : {std::int64_t{0}, maximum / 2, maximum - 1, maximum}) {
        SCOPED_TRACE(std::to_string(position) + " of " + std::to_string(maximum) + ", " + std::to_string(columns) +
                     " columns");
        CapturedFile out, err;
        ConsoleDisplay display(out.get(), err.get(), true, false, columns, &readFakeClock);
        for (Bar b : {Bar::Overall, Bar::Table}) {
          display.setBarMaximum(b, maximum);
          display.setBarPosition(b, position);
        }
        for (std::string_view label : {"Geral", "Tabela"}) {
          const Shown bar = shown(display.progressLine(), label);
          ASSERT_GT(bar.width, 0);
          // Multiplied out, because a division here would round as well. For 199 of 200 the
          // display shows 99, and 99 * 200 = 19800 stays within 19900; a rounded 100 would give
          // 20000 and fail.
          EXPECT_LE(bar.percent * maximum, position * 100) << label;
          // The same for the marks: 199 of 200 on a bar of 5 fills 99 * 5 / 100 = 4, and 4 * 200 =
          // 800 stays within 995.
          EXPECT_LE(bar.filled * maximum, position * bar.width) << label;
          if (position == maximum) {
            EXPECT_EQ(bar.percent, 100) << label;
            EXPECT_EQ(bar.filled, bar.width) << label;
          }
        }
      }
    }
  }
}

TEST(ConsoleDisplay, RedrawsAtMostTwentyTimesASecond) {
  CapturedFile out, err;
  fakeNow = ConsoleDisplay::Clock::time_point(std::chrono::hours(1));
  ConsoleDisplay display(out.get(), err.get(), true, false, 80, &readFakeClock);
  // This call makes the single drawing; the steps after it happen at the same instant and are only
  // counted.
  display.setBarMaximum(Bar::Table, 100000);
  for (int i = 0; i < 100000; ++i) display.advanceBar(Bar::Table);
  EXPECT_EQ(redraws(err.text()), 1u) << "one drawing, however many steps in the same instant";
  fakeNow += std::chrono::milliseconds(10);
  display.advanceBar(Bar::Table);
  EXPECT_EQ(redraws(err.text()), 1u);
  // Added to the 10 ms already passed, this puts the next step more than a full interval after the
  // last drawing.
  fakeNow += ConsoleDisplay::kRedrawInterval;
  display.advanceBar(Bar::Table);
  EXPECT_EQ(redraws(err.text()), 2u);
}

// The caption draws once, with one carriage return, and the notice clears with two more, hence at
// least three.
TEST(ConsoleDisplay, ClearsTheBarsLineAtTheEnd) {
  CapturedFile out, err;
  fakeNow += std::chrono::seconds(1);
  ConsoleDisplay display(out.get(), err.get(), true, false, 80, &readFakeClock);
  display.setCaption("Histórico Geral");
  display.completionNotice(0, {});
  const std::string e = err.text();
  ASSERT_GE(redraws(e), 3u);
  // Starting at size - 2 skips the final carriage return and finds the one before the blanks. What
  // lies between the two must be spaces only.
  const std::size_t last = e.rfind('\r', e.size() - 2);
  EXPECT_EQ(e.back(), '\r');
  EXPECT_EQ(e.substr(last + 1, e.size() - last - 2).find_first_not_of(' '), std::string::npos)
      << "the line is blanked out";
  EXPECT_EQ(out.text(), "Geração do arquivo texto concluída com sucesso!!!\n");
}

// Log and bars share one file here, as on a terminal. The bars must be blanked before the log
// line, or its text would land on top of them.
TEST(ConsoleDisplay, TakesTheBarsAwayBeforeALogLineOnTheSameTerminal) {
  CapturedFile term;
  fakeNow += std::chrono::seconds(1);
  ConsoleDisplay display(term.get(), term.get(), true, true, 80, &readFakeClock);
  display.setCaption("Histórico Geral");
  const std::string bars = display.progressLine();
  display.addLogLine("Gerando registro do tipo 080.");
  // The display blanks columns, not bytes, so the expected run of spaces is one shorter than the
  // string.
  const std::size_t width = bars.size() - 1;  // "Histórico" holds one two-byte character
  EXPECT_EQ(term.text(), "\r" + bars + "\r" + std::string(width, ' ') + "\r" + "Gerando registro do tipo 080.\n");
}

TEST(ConsoleDisplay, CutsALongCaptionToTheTerminalWithoutSplittingACharacter) {
  CapturedFile out, err;
  ConsoleDisplay display(out.get(), err.get(), true, false, 40, &readFakeClock);
  display.setCaption("Lançamento Padrão Geral ÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇÇ");
  const std::string line = display.progressLine();
  std::size_t columns = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx; leaving them out counts each character once.
  for (char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // The limit is one less than the 40 columns given, since a full line could wrap.
  EXPECT_LE(columns, 39u) << line;
  ASSERT_FALSE(line.empty());
  EXPECT_LT(static_cast<unsigned char>(line.back()), 0xC0u) << "no lead byte without its continuation";
}

// Only fatal sets the flag that generateOnConsole later turns into its exit code; the notice
// before it must leave it unset.
TEST(ConsoleErrors, PrintsTitleAndTextAndRemembersAFatalError) {
  CapturedFile out, err;
  ConsoleDisplay display(out.get(), err.get(), false);
  ConsoleErrors errors(display, err.get());
  errors.notice("Acesso Negado", "Não pôde adquirir acesso para /x/HISTOR.DBF somente leitura.");
  EXPECT_FALSE(errors.hadFatal());
  errors.runError("Erro de gravação", "CTB.TXT");
  errors.fatal("Erro de Acesso de arquivo", "Arquivo X não pôde ser aberto.  Press OK to end this application");
  EXPECT_TRUE(errors.hadFatal());
  EXPECT_EQ(err.text(),
            "Acesso Negado: Não pôde adquirir acesso para /x/HISTOR.DBF somente leitura.\n"
            "Erro de gravação: CTB.TXT\n"
            "Erro de Acesso de arquivo: Arquivo X não pôde ser aberto.  Press OK to end this application\n");
  EXPECT_EQ(out.text(), "");
}

// The line feed and the escape character come out as visible \x0A and \x1B, and the stray byte FF
// as the replacement character, while the accented letters pass unchanged.
TEST(ConsoleErrors, AMessageIsOneLineWhateverThePathHolds) {
  CapturedFile out, err;
  ConsoleDisplay display(out.get(), err.get(), false);
  ConsoleErrors errors(display, err.get());
  errors.runError("Erro na geração", "O arquivo /dados\n\x1B[2J\xFF/CTB.TXT não pôde ser apagado.");
  EXPECT_EQ(err.text(), "Erro na geração: O arquivo /dados\\x0A\\x1B[2J\xEF\xBF\xBD/CTB.TXT não pôde ser apagado.\n");
}

// The reporter calls hideProgress before it writes, and that flushes the log even when no bars are
// shown.
TEST(ConsoleErrors, ALogLineWrittenBeforeAnErrorComesFirst) {
  CapturedFile both;
  ConsoleDisplay display(both.get(), both.get(), false);
  ConsoleErrors errors(display, both.get());
  display.addLogLine("Gerando registro do tipo 080.");
  errors.runError("Erro", "texto");
  EXPECT_EQ(both.text(), "Gerando registro do tipo 080.\nErro: texto\n");
}

}  // namespace
}  // namespace cli
