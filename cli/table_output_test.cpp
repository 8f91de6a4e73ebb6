// The console's tables: aligned by characters (not bytes) on a terminal, tab-separated when piped.

#include "cli/table_output.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string written(bool terminal) {
  std::FILE* f = std::tmpfile();
  {
    cli::TableOutput out(f, terminal, {"Campo", "Valor"});
    out.add({"RAZAO", "PADARIA PÃO\tDOURADO"});
    out.add({"CODEMP", "00001"});
  }
  std::string text(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

TEST(TableOutput, AlignsOnATerminalAndSeparatesByTabsWhenPiped) {
  // "Ã" is two bytes and one column: the second column starts at the same column on every row.
  EXPECT_EQ(written(true),
            "Campo   Valor\n"
            "RAZAO   PADARIA PÃO DOURADO\n"
            "CODEMP  00001\n");
  // A tab inside a value would make a column of its own.
  EXPECT_EQ(written(false),
            "Campo\tValor\n"
            "RAZAO\tPADARIA PÃO DOURADO\n"
            "CODEMP\t00001\n");
}

}  // namespace
