#include "generator/troca_caractere.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace generator {
namespace {

struct Case {
  std::string s;
  std::size_t n;
  std::string c;
  std::string r;
  std::string expected;
};

TEST(TrocaCaractere, Table) {
  const std::vector<Case> cases = {
      // The cases that show how blanks are handled.
      {"a b c", 5, " ", "", "abc"},
      {"1-2", 3, "-", "", "12"},
      {"a b", 3, "x", "", "ab"},   // an inner space is lost even though C does not match it
      {"ab ", 3, "x", "", "ab "},  // a space in the last position that C does not match stays
      {"abc", 0, " ", "", ""},
      // More.
      {"a-b", 3, "-", "+", "a+b"},
      {"a-b", 3, "-", "++  ", "a++b"},  // R without its trailing blanks
      {"a-b", 3, "-  ", "", "ab"},      // C compared without its trailing blanks
      {"a b", 3, "", "", "ab"},         // an empty C matches a space
      {"a b ", 4, "  ", "", "ab"},      // so does a C of spaces; the last space is replaced too
      {"234 5678", 8, " ", "", "2345678"},
      {" 2345678", 8, " ", "", "2345678"},
      {"abcdef", 3, "x", "", "abc"},    // only the first n characters
      {"a-b", 3, "-", " ", "ab"},       // an R of a blank appends nothing
      {"a-b-", 4, "-", "x y", "ax ybx y"},  // only R's trailing blanks go; its inner ones stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrocaCaractere(c.s, c.n, c.c, c.r), c.expected)
        << "S='" << c.s << "' n=" << c.n << " C='" << c.c << "' R='" << c.r << "'";
  }
}

TEST(TrocaCaractere, ResultIsCutTo300BeforeEachAppend) {
  // Each '-' becomes 10 characters; P is cut to 300 before the next append, so the result has at
  // most 300 + 10 characters, and exactly 301 when the last append is a single character.
  const std::string s = std::string(40, '-') + "z";
  const std::string r = "0123456789";
  const std::string p = TrocaCaractere(s, s.size(), "-", r);
  ASSERT_EQ(p.size(), 301u);
  EXPECT_EQ(p.back(), 'z');
  EXPECT_EQ(p.substr(0, 10), r);

  const std::string q = TrocaCaractere(std::string(40, '-'), 40, "-", r);
  EXPECT_EQ(q.size(), 310u);
}

TEST(TrocaCaractere, NLargerThanTheTextIsTheWholeText) {
  EXPECT_EQ(TrocaCaractere("a b", 99, " ", ""), "ab");
}

}  // namespace
}  // namespace generator
