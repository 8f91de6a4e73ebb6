/*
 * Builds folders of DBF tables in memory whose text bytes come from known code pages, then grades
 * a detector's guess against that knowledge. makeTree runs a Builder once: it draws words, recases
 * and encodes them, and put lays them out as table images, recording each table's page and high
 * bytes beside the image. judge works from those records and not from the images. Draws come from
 * the caller's generator, so adding, dropping or reordering one changes what a given seed produces
 * from there on.
 */
#include "bench/codepage_trees.h"

#include <algorithm>

#include "generator/codepage_survey.h"
#include "legacy/dbf.h"

namespace codepage_trees {

namespace {

// Words of registers, history texts and charts.
constexpr std::string_view kAccented[] = {
    "SERVIÇOS", "DEPÓSITO", "BANCÁRIO", "TRANSFERÊNCIA", "APLICAÇÃO", "MÁQUINAS", "CONTRIBUIÇÃO", "CRÉDITO",
    "PROVISÃO", "FÉRIAS", "AÇOUGUE", "COMÉRCIO", "PEÇAS", "TÍTULO", "PÃO", "AÇÚCAR", "SÃO", "CONSTRUÇÕES", "JOÃO",
    "DEVOLUÇÃO", "AÇÕES", "GOIÂNIA", "OBRIGAÇÕES", "IMÓVEIS", "DEPRECIAÇÃO", "LICITAÇÕES", "EDIFÍCIO", "ÚNICA",
    "ÊXITO", "À", "CONCEIÇÃO", "ÔNIBUS", "PREVIDÊNCIA", "SALÁRIOS", "RAZÃO", "Nº", "BRASÍLIA", "BELÉM", "MARINGÁ",
    "RIBEIRÃO", "JOSÉ", "ARAÚJO", "GONÇALVES", "MAGALHÃES", "ESTÊVÃO", "MATÉRIA-PRIMA", "ÁGUA", "ENERGIA ELÉTRICA",
    "MÓVEIS", "VEÍCULOS", "ALUGUÉIS", "COMISSÕES", "DOAÇÕES", "SEGURANÇA", "PRODUÇÃO", "INFORMAÇÃO", "GESTÃO",
    "FUNDAÇÃO", "ASSOCIAÇÃO", "CORAÇÃO", "IRMÃOS", "MÃE", "LIMÕES", "CAFÉ", "FARMÁCIA", "ÓTICA", "AVIAÇÃO",
    "LINGÜIÇA", "FREQÜÊNCIA", "CÂMBIO", "ÂNCORA", "MÉDIA", "ÍNDICE", "TRÂNSITO", "ALFÂNDEGA",
};
// These must stay pure ASCII: they encode to the same bytes in every page, and the Ascii family
// relies on them to hold no byte above 127.
constexpr std::string_view kPlain[] = {
    "PAGAMENTO", "JUROS", "CAIXA", "EQUIPAMENTOS", "RECEITA", "TARIFA", "PADARIA", "PAULO", "MERCADORIAS", "VISTA",
    "LTDA", "ME", "FORNECEDORES", "CLIENTES", "ESTOQUE", "COMPRA", "VENDA", "NF", "DUPLICATA", "BANCO", "CONTA",
    "CORRENTE", "IMPOSTO", "RENDA", "FOLHA", "ADIANTAMENTO", "EMPRESA", "RUA", "AVENIDA", "CENTRO", "SANTOS",
    "SILVA", "OLIVEIRA", "COMERCIAL", "INDUSTRIAL", "DESPESAS", "GERAIS", "CAPITAL", "SOCIAL", "LUCROS",
};
constexpr std::string_view kSpanish[] = {
    "ESPAÑA", "AÑO", "MUÑOZ", "PEÑA", "NIÑO", "COMPAÑÍA", "CAMIÓN", "ÁLVAREZ", "GÓMEZ", "RODRÍGUEZ", "PÉREZ",
    "MARTÍNEZ", "JOSÉ", "ÁNGEL", "CIGÜEÑA", "IBÁÑEZ", "NÚÑEZ", "CASTAÑO", "LOGROÑO", "CORUÑA", "SEÑOR", "MAÑANA",
    "PEQUEÑO", "DISEÑO", "ADMINISTRACIÓN", "DIRECCIÓN", "LEÓN", "MÁLAGA", "CÓRDOBA", "ÑANDÚ",
};

// Upper-case UTF-8 of the Latin-1 range, and lower case for the texts typed in lower case.
std::string recase(std::string_view utf8, bool upper, bool titleFirst) {
  std::string out;
  bool first = true;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t u = b;
    std::size_t n = 1;
    if (b >= 0xC0 && i + 1 < utf8.size()) {
      // Joins the low 5 bits of the lead byte with 6 of the next: C3 89 gives 3 << 6 | 9 = 0xC9,
      // É. Only one- and two-byte sequences are decoded, which covers the word lists.
      u = (b & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      n = 2;
    }
    i += n;
    const bool wantUpper = upper || (titleFirst && first);
    // 0xD7 and 0xF7 are the signs × and ÷ in the middle of the letter ranges. 0xFF is left out
    // because its capital lies outside Latin-1.
    const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0xFE && u != 0xD7 && u != 0xF7);
    // ß has no capital 0x20 below it; shifting it would give 0xBF, an inverted question mark.
    if (letter && u != 0xDF) {
      const bool isUpper = (u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE);
      if (wantUpper && !isUpper) u -= 0x20;
      if (!wantUpper && isUpper) u += 0x20;
    }
    // Stays true until a letter has passed, so only the first letter of the whole text gets the
    // capital: "ENERGIA ELÉTRICA" becomes "Energia elétrica".
    first = first && !letter;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += static_cast<char>(0xC0 | (u >> 6));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

// Holds one tree while it is drawn. The generator is kept by reference, so it must outlive the
// Builder, and successive trees continue one sequence of draws.
class Builder {
 public:
  Builder(Family family, legacy::Codepage page, std::mt19937& random, const std::string& root, int shrink)
      : family_(family), page_(page), random_(random), root_(root), shrink_(std::max(1, shrink)) {}

  // Writes the shared tables first, then each company's own chart, and the journals last. Call it
  // once per Builder, since it moves the finished tree out.
  Tree build() {
    // Mixed pages: one or two companies from another machine, in another page.
    const int companies = 2 + pick(5);
    std::vector<legacy::Codepage> pageOfCompany(static_cast<std::size_t>(companies), page_);
    if (family_ == Family::MixedPages) {
      legacy::Codepage other = page_;
      while (other == page_) other = legacy::kCandidates[pick(4)];
      const int moved = 1 + pick(2);
      // The same company can be drawn twice, so two moves may change just one. The shared tables
      // at the root stay in page_ in either case.
      for (int k = 0; k < moved; ++k) pageOfCompany[static_cast<std::size_t>(pick(companies))] = other;
    }

    std::vector<Rows> register_;
    std::vector<bool> ownChart;
    for (int code = 1; code <= companies; ++code) {
      ownChart.push_back(pick(2) == 0);
      // Column 14 has to agree with the files written below: "I" goes to a company whose folder
      // gets its own PLCONTAS.DBF, "G" to one without.
      register_.push_back({{0, std::to_string(code)},
                           {1, text(page_, 40)},
                           {5, text(page_, 40)},
                           {7, text(page_, 20)},
                           {14, ownChart.back() ? "I" : "G"}});
    }
    std::vector<Rows> histories, chart;
    for (int i = 0, n = 8 + pick(13); i < n; ++i) histories.push_back({{0, std::to_string(i + 1)}, {1, text(page_, 30)}});
    for (int i = 0, n = 10 + pick(21); i < n; ++i) chart.push_back({{0, std::to_string(11100 + i)}, {2, text(page_, 40)}});
    decorate(histories, 1, page_);
    put(root_ + "EMPRESAS.DBF", legacy::EMPDOS::kDecl, register_, page_);
    put(root_ + "HISTOR.DBF", legacy::HISDOS::kDecl, histories, page_);
    put(root_ + "PLCONTAS.DBF", legacy::PLCDOS::kDecl, chart, page_);

    for (int code = 1; code <= companies; ++code) {
      const legacy::Codepage cp = pageOfCompany[static_cast<std::size_t>(code - 1)];
      // Pads the code to five digits: 3 gives "EMP00003/". Codes end at 6, so the padding count
      // cannot go below zero.
      const std::string dir = root_ + "EMP" + std::string(5 - std::to_string(code).size(), '0') + std::to_string(code) + "/";
      if (ownChart[static_cast<std::size_t>(code - 1)]) {
        std::vector<Rows> own;
        for (int i = 0, n = 10 + pick(21); i < n; ++i) own.push_back({{0, std::to_string(11100 + i)}, {2, text(cp, 40)}});
        put(dir + "PLCONTAS.DBF", legacy::PLCDOS::kDecl, own, cp);
      }
      for (int y = 0, years = 1 + pick(3); y < years; ++y) {
        std::vector<Rows> journal;
        // The + 1 keeps at least one row however large shrink_ is; the sparse step below picks a
        // row and needs a non-empty journal. With shrink_ 1 this gives 31 to 300 rows, or 1001 to
        // 3000 for sparse accents.
        const int rows = (family_ == Family::SparseAccents ? 1000 + pick(2000) : 30 + pick(270)) / shrink_ + 1;
        for (int i = 0; i < rows; ++i) {
          journal.push_back({{0, "20090315"}, {1, "11101"}, {2, "11102"}, {5, pick(2) ? text(cp, 180) : std::string()}});
        }
        decorate(journal, 5, cp);
        // Journals wait here unencoded into tables, because the sparse accents can only be spread
        // once all of them exist.
        pending_.push_back({dir + std::to_string(2010 - y) + "/DIARIO.DBF", std::move(journal), cp});
      }
    }
    // Sparse accents: a few texts among thousands of rows, anywhere in the journals.
    if (family_ == Family::SparseAccents) {
      for (int k = 0, n = 6 + pick(7); k < n; ++k) {
        Pending& j = pending_[static_cast<std::size_t>(pick(static_cast<int>(pending_.size())))];
        std::string t = word(j.page, true) + " " + word(j.page, false);
        // Replaces a row instead of adding one, so the row count holds. Two draws may hit the same
        // row, leaving fewer accented texts than n.
        j.rows[static_cast<std::size_t>(pick(static_cast<int>(j.rows.size())))] = Rows{{0, "20090315"}, {5, t}};
      }
    }
    for (const Pending& j : pending_) put(j.path, legacy::DIADOS::kDecl, j.rows, j.page);
    return std::move(tree_);
  }

 private:
  using Rows = std::vector<std::pair<int, std::string>>;  // column index, stored bytes
  struct Pending {
    std::string path;
    std::vector<Rows> rows;
    legacy::Codepage page;
  };

  // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }

  // A word in `cp`: accented (Portuguese, or Spanish for that family) or plain.
  std::string word(legacy::Codepage cp, bool accented) {
    for (;;) {
      std::string_view w;
      if (!accented) {
        w = kPlain[pick(static_cast<int>(std::size(kPlain)))];
      } else if (family_ == Family::OtherLatin) {
        w = kSpanish[pick(static_cast<int>(std::size(kSpanish)))];
      } else {
        w = kAccented[pick(static_cast<int>(std::size(kAccented)))];
      }
      // Most DOS texts are in capitals; some were typed in lower case or with an initial.
      const int form = pick(10);
      // Seven draws in ten give capitals, one an initial capital, two lower case.
      const std::string cased = recase(w, form < 7, form == 7);
      // Recasing comes before encoding because a page may hold only one case of a letter. A
      // failure draws word and form afresh, so the words a page cannot write never appear in its
      // tables.
      if (auto e = encode(cp, cased)) return *e;  // cp437 lacks ã, õ, Á, ...: another word
    }
  }

  std::string text(legacy::Codepage cp, std::size_t width) {
    const bool ascii = family_ == Family::Ascii || family_ == Family::SparseAccents;
    std::string out;
    for (int k = 0, n = 1 + pick(4); k < n; ++k) {
      // The ASCII families stop at the first test and use no draw here; the others accent about
      // one word in three.
      const bool accented = !ascii && pick(3) == 0;
      if (!out.empty()) out += ' ';
      out += word(cp, accented);
      if (pick(8) == 0) out += " " + std::to_string(pick(5000));
    }
    // The text is already one byte per character, so this cut cannot split one.
    return out.substr(0, width);
  }

  // Rows that are no text: separators typed with the DOS line-drawing characters, and rows of
  // one repeated letter.
  void decorate(std::vector<Rows>& rows, int column, legacy::Codepage cp) {
    if (family_ == Family::Separators) {
      for (int k = 0, n = 3 + pick(6); k < n; ++k) {
        // These are raw bytes that bypass encode, so they are the same whichever page the table
        // uses.
        static const std::string kShapes[] = {
            std::string(60, '\xCD'), std::string(40, '\xC4'), "\xC9\xCD\xCD\xCD\xCD\xBB", "\xDA\xC4\xC4\xC4\xBF",
            std::string(30, '\xDB'), std::string(30, '\xB0'), "\xCD\xC4\xCD\xC4\xCD\xC4", "\xC8\xCD\xBC",
            "=-=-=-=-=", "\xBA \xBA", "\xB3 TOTAL \xB3"};
        rows.insert(rows.begin() + pick(static_cast<int>(rows.size()) + 1),
                    Rows{{column, kShapes[pick(static_cast<int>(std::size(kShapes)))]}});
      }
    }
    if (family_ == Family::RepeatedLetters) {
      // One letter of the page, typed over and over to fill the column.
      static constexpr std::string_view kLetters[] = {"Í", "Ç", "É", "Ã", "Á", "Ê", "Ó", "Õ", "Ú", "Â", "Ô", "À", "é", "ç"};
      // Redraws until the page has the letter; the run below is then 20 to 179 copies, which put
      // cuts to the column's width.
      std::optional<std::string> letter;
      while (!letter) letter = encode(cp, kLetters[pick(static_cast<int>(std::size(kLetters)))]);
      std::string run;
      for (int n = 20 + pick(160); n > 0; --n) run += *letter;
      rows.insert(rows.begin() + pick(static_cast<int>(rows.size()) + 1), Rows{{column, run}});
    }
  }

  // Turns rows into fixed-width records and stores the table image with its page and high bytes.
  // Columns a row does not name stay blank.
  void put(const std::string& path, const legacy::TableDecl& decl, const std::vector<Rows>& rows, legacy::Codepage cp) {
    std::vector<int> offsets;
    int length = 0;
    for (std::size_t i = 0; i < decl.columnCount; ++i) {
      offsets.push_back(length);
      length += decl.columns[i].width;
    }
    std::bitset<128> bytes;
    std::vector<std::string> records;
    for (const Rows& row : rows) {
      std::string record(static_cast<std::size_t>(length), ' ');
      for (const auto& [column, value] : row) {
        const legacy::ColumnDecl& c = decl.columns[static_cast<std::size_t>(column)];
        const std::string cut = value.substr(0, static_cast<std::size_t>(c.width));
        // Text starts at the left of its column and other kinds end at the right: "7" in a column
        // of width 5 at offset 10 lands at 14.
        const std::size_t at = static_cast<std::size_t>(offsets[static_cast<std::size_t>(column)]) +
                               (c.kind == legacy::ColumnKind::Text ? 0 : static_cast<std::size_t>(c.width) - cut.size());
        record.replace(at, cut.size(), cut);
        if (c.kind == legacy::ColumnKind::Text) {
          for (char b : cut) {
            // Bit 0 stands for byte 0x80. Bytes are noted after the cut, so only those really
            // stored count, separators and repeated letters included.
            if (static_cast<unsigned char>(b) >= 0x80) bytes.set(static_cast<unsigned char>(b) - 0x80u);
          }
        }
      }
      records.push_back(std::move(record));
    }
    std::string image = legacy::DbfFile::image(decl.dbfColumns(), records);
    if (family_ == Family::Headers && pick(4) != 0) {
      // A language-driver byte that declares another page than the texts'.
      static constexpr int kDrivers[] = {0x01, 0x02, 0x24, 0x03};
      // Starting from 0 forces a first draw; the loop then runs until the declared page differs
      // from cp. The texts and the recorded page are left as they are, so only the header
      // misleads.
      int driver = 0;
      while (driver == 0 || legacy::declaredCodepage(driver) == cp) driver = kDrivers[pick(4)];
      image[29] = static_cast<char>(driver);
    }
    tree_.files[path] = std::move(image);
    tree_.pageOf[path] = cp;
    tree_.bytesOf[path] = bytes;
  }

  Family family_;
  legacy::Codepage page_;
  std::mt19937& random_;
  std::string root_;
  int shrink_;
  Tree tree_;
  std::vector<Pending> pending_;  // the journals, written last
};

}  // namespace

std::string_view familyName(Family f) {
  switch (f) {
    case Family::Clean: return "clean";
    case Family::Separators: return "separators";
    case Family::RepeatedLetters: return "repeated letters";
    case Family::MixedPages: return "mixed pages";
    case Family::SparseAccents: return "sparse accents";
    case Family::OtherLatin: return "Spanish";
    case Family::Headers: return "headers disagree";
    case Family::Ascii: return "ASCII";
  }
  return "?";
}

// Finds each character's byte by searching the upper half of the page: Ç is U+00C7, which is byte
// 0x80 in cp850 and 0xC7 in 1252. A single missing character rejects the whole text, while an
// empty text gives an empty string. Input sequences may be up to three bytes long.
std::optional<std::string> encode(legacy::Codepage cp, std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t u = n == 3 ? b & 0x0Fu : n == 2 ? b & 0x1Fu : b;
    for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k) u = u << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    i += n;
    int found = u < 0x80 ? static_cast<int>(u) : -1;
    for (int c = 0x80; c < 0x100 && found < 0; ++c) {
      if (legacy::toUnicode(cp, static_cast<unsigned char>(c)) == u) found = c;
    }
    if (found < 0) return std::nullopt;
    out += static_cast<char>(found);
  }
  return out;
}

Tree makeTree(Family family, legacy::Codepage page, std::mt19937& random, const std::string& root, int shrink) {
  return Builder(family, page, random, root, shrink).build();
}

// Checks each table in the page the plan would read it with. A wrong reading decides at once,
// while an unsure one is only remembered, because a later table can still turn the outcome to
// Wrong.
Outcome judge(const Tree& tree, const legacy::CodepageGuess& guess) {
  const legacy::CodepagePlan plan = generator::codepagePlan(guess);
  bool notSure = false;
  for (const auto& [path, truth] : tree.pageOf) {
    const std::bitset<128>& bytes = tree.bytesOf.at(path);
    if (bytes.none()) continue;
    const std::string& table = path;
    // A table listed by itself in the guess got its own answer, so misreading it is Wrong even
    // when the guess as a whole is not sure.
    const bool apart = std::any_of(guess.tables.begin(), guess.tables.end(),
                                   [&table](const legacy::TableGuess& t) { return t.file == table; });
    // Compares the text, not the page: a table whose only high byte is 0x80 reads Ç in both cp850
    // and cp860, so either is right.
    if (legacy::sameText(bytes, plan.pageOf(path), truth)) continue;
    if (!apart && !guess.sure()) {
      notSure = true;  // left as stored for want of evidence
    } else {
      return Outcome::Wrong;
    }
  }
  return notSure ? Outcome::NotSure : Outcome::Right;
}

}  // namespace codepage_trees
