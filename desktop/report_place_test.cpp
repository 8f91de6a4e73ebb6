// Where the reconciliation's reports go when the default place is refused: the window asks once,
// then writes where the operator chose; a user's file of a report's name is never replaced.

#include "desktop/report_place.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/fixtures.h"

namespace {

namespace fs = std::filesystem;
using desktop::ReportStep;

TEST(ReportPlace, AUsersFileMakesTheWindowAskOnceWhereThenWritesThere) {
  fixtures::TempDir tree;
  fs::copy("tests/data/reference/legacy", tree.path(), fs::copy_options::recursive);
  fs::copy_file("tests/data/reference/expected/CTB.TXT", tree.path() / "CTB.TXT");
  const std::string users = "<html>o meu relatório</html>";
  fixtures::writeFile(tree.path() / "CONFERENCIA.html", users);

  const reconcile::ConferenciaResult refused = reconcile::writeConferencia(tree.root(), legacy::Codepage::None);
  EXPECT_FALSE(refused.written);
  EXPECT_EQ(refused.error.error, legacy::FileError::Exists);
  EXPECT_NE(refused.error.text.find(tree.root() + "CONFERENCIA.html"), std::string::npos) << refused.error.text;
  EXPECT_EQ(fixtures::readFile(tree.path() / "CONFERENCIA.html"), users);
  EXPECT_FALSE(fs::exists(tree.path() / "CONFERENCIA.csv"));
  const ReportStep ask = desktop::reportStep(refused, false);
  EXPECT_EQ(ask.kind, ReportStep::Kind::AskWhere);
  EXPECT_EQ(ask.text, desktop::kReportPlaceTitle);
  // Refused again where the operator chose: said, not asked a second time.
  EXPECT_EQ(desktop::reportStep(refused, true).kind, ReportStep::Kind::Error);
  EXPECT_EQ(desktop::reportStep(refused, true).text, refused.error.text);

  fixtures::TempDir chosen;
  const reconcile::ConferenciaResult written =
      reconcile::writeConferencia(tree.root(), legacy::Codepage::None, chosen.path().string());
  ASSERT_TRUE(written.written) << written.error.text;
  EXPECT_EQ(written.verdict, "tudo confere");
  const ReportStep open = desktop::reportStep(written, true);
  EXPECT_EQ(open.kind, ReportStep::Kind::Open);
  EXPECT_EQ(fs::path(open.text), chosen.path() / "CONFERENCIA.html");
  EXPECT_EQ(fixtures::readFile(tree.path() / "CONFERENCIA.html"), users);
}

}  // namespace
