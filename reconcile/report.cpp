/*
 * Turns one finished Reconciliation into its readable forms: a short verdict, a list of difference
 * sentences, an HTML page and a CSV spreadsheet. The entry points only read the result; each
 * builds its text by appending to a string, and the CSV writer hands its text to a sink in pieces.
 * One set of helpers words accounts, years and line differences, so the same fact reads alike in
 * each form. Helpers that word a fact return plain UTF-8, and the HTML or CSV code applies its own
 * escaping when it places that text in a cell. The HTML cuts long lists short and names the CSV
 * section that goes on with them.
 */
#include "reconcile/report.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "generator/walk.h"
#include "reconcile/conferencia.h"

namespace reconcile {

namespace {

// "sem data" for the entries without a date, else the year.
std::string yearLabel(int year) { return year == 0 ? "sem data" : std::to_string(year); }

// An account as every part of the report names it.
std::string accountLabel(const std::string& account) {
  // The account key is stored in Windows-1252 and converted here to the UTF-8 the reports use. The
  // result is not escaped: the HTML passes it through escape() and the CSV through csvText().
  return account.empty() ? std::string("(em branco)") : legacy::windows1252ToUtf8(account);
}

// Works byte by byte, which suits UTF-8: the bytes of a multibyte character are all 0x80 or above
// and cannot match the four ASCII cases. The apostrophe is left alone, so the result fits element
// text and double-quoted attributes, not single-quoted ones.
std::string escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string count(std::int64_t n) {
  // Counts are grouped like amounts: 1.234.567.
  const std::string digits = std::to_string(n < 0 ? -n : n);
  // The sign is kept apart from the digits so that it does not count as a position when the groups
  // are formed.
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A dot goes before a digit when the digits still to be written are a multiple of three. For
    // 1234567, i = 1 leaves 6 and i = 4 leaves 3, giving 1.234.567. The test on i keeps 123456
    // from starting with a dot.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// Two cells, legacy and file, and a third that marks a difference.
template <class T, class F>
void pairCells(std::string& h, const Pair<T>& p, F show) {
  // Appended piece by piece: the account tables repeat this a million times on a large tree.
  const std::string_view open = p.differs() ? "<td class=\"diff\">" : "<td>";
  // Both cells get the same opening tag, so a difference paints the legacy and the file value
  // alike. The situation cell is not written here; callers that want one append mark() themselves.
  h += open;
  h += show(p.legacy);
  h += "</td>";
  h += open;
  h += show(p.file);
  h += "</td>";
}
void countCells(std::string& h, const Pair<std::int64_t>& p) { pairCells(h, p, count); }
void centsCells(std::string& h, const Pair<Cents>& p) {
  // The flag asks for grouping dots, which suit a page meant for reading; csvCents() passes false
  // for the same amounts.
  pairCells(h, p, [](Cents v) { return CentsText(v, true); });
}

// The HTML shows the first entries of a long list, and says how many more the CSV holds.
constexpr std::size_t kHtmlListed = 200;
// The CSV goes out in pieces of about this size.
constexpr std::size_t kCsvPiece = std::size_t{1} << 20;
// These names are used both as the first column of the CSV rows and in the sentences that send the
// reader there, so renaming one here keeps the two in step.
constexpr const char* kCsvSectionFindings = "perdas e avisos";
constexpr const char* kCsvSectionInventory = "inventário";
constexpr const char* kCsvSectionInvalid = "linhas inválidas";
constexpr const char* kCsvSectionDifferences = "diferenças";

void moreLine(std::string& h, std::size_t total, std::size_t shown, const char* section) {
  // Besides skipping a needless note, this return protects the subtraction below: both numbers are
  // unsigned, and total - shown would wrap if shown were larger. With 250 entries and 200 shown,
  // the note says 50 more.
  if (total <= shown) return;
  h += "<p class=\"note\"><b>E mais " + count(static_cast<std::int64_t>(total - shown)) +
       "</b>, que não cabem aqui: a lista inteira está em " + std::string(kCsvName) + ", seção \"" + section +
       "\".</p>\n";
}

std::string mark(bool differs) { return differs ? "<td class=\"diff\">diferença</td>" : "<td class=\"ok\">confere</td>"; }

// The class names here are a contract with the functions below, which write them as literals:
// diff, ok and loss for the outcomes, t for left-aligned text, code for text whose spaces must be
// kept. The body width of 186mm is the A4 width of 210mm less the two side margins of 12mm, so
// screen and paper wrap alike.
constexpr const char* kStyle = R"(<style>
@page { size: A4; margin: 14mm 12mm; }
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 9.5pt; color: #111; margin: 0 auto; max-width: 186mm; }
h1 { font-size: 16pt; margin: 0 0 4pt 0; }
h2 { font-size: 12.5pt; margin: 14pt 0 4pt 0; border-bottom: 1.5pt solid #345; }
h3 { font-size: 10.5pt; margin: 10pt 0 3pt 0; }
table { border-collapse: collapse; margin: 3pt 0 8pt 0; width: 100%; }
th, td { border: 0.5pt solid #999; padding: 1.5pt 4pt; text-align: right; vertical-align: top; }
th { background: #e4e9ef; }
td.t, th.t { text-align: left; }
td.diff { background: #fbd5d5; color: #8a0000; font-weight: bold; }
td.ok { color: #1d6b2a; }
td.code { white-space: pre; font-family: "DejaVu Sans Mono", monospace; }
table.facts { font-size: 7.5pt; }
table.facts td.code { white-space: normal; word-break: break-all; }
.banner.loss { background: #fff4d6; color: #6b4a00; }
.banner { padding: 6pt 8pt; font-size: 11pt; font-weight: bold; margin: 6pt 0; border: 1pt solid; }
.banner.ok { background: #e3f4e6; color: #1d6b2a; }
.banner.diff { background: #fbd5d5; color: #8a0000; }
.note { color: #444; font-size: 8.5pt; }
section.company { break-before: page; page-break-before: always; }
tr { break-inside: avoid; page-break-inside: avoid; }
svg { display: block; margin: 2pt 0 6pt 0; }
table.wide { font-size: 8.5pt; }
@media screen { body { margin: 12px auto; padding: 0 8px; } }
</style>
)";

// Bars of entries and amounts per year, legacy beside file, scaled to the largest of each.
std::string chart(const CompanyFigures& c) {
  // Without years there is nothing to scale or draw, and the caller gets an empty string it can
  // append as it is.
  if (c.years.empty()) return {};
  const int n = static_cast<int>(c.years.size());
  // Both maxima start at 1, not 0, because the scale functions divide by them: a company whose
  // years hold only zeros gets bars of height 0 instead of a division by zero.
  std::int64_t maxEntries = 1;
  Cents maxAmount = 1;
  // Amounts can be negative, and a bar shows only magnitude, so the largest is sought among
  // absolute values; the scale passed for the amounts panel drops the sign in the same way.
  const auto abs = [](Cents v) { return v < 0 ? -v : v; };
  for (const auto& [year, y] : c.years) {
    maxEntries = std::max({maxEntries, y.entries.legacy, y.entries.file});
    maxAmount = std::max({maxAmount, abs(y.amount.legacy), abs(y.amount.file)});
  }
  const int slot = 40, plotH = 70, top = 16, left = 4;
  // Each year takes a slot of 40 units. Three years give a panel of 4 + 120 + 4 = 128, an image
  // 128 * 2 + 20 = 276 wide for the two panels and their gap, and a height of 16 + 70 + 18 = 104.
  const int panelW = left + n * slot + 4;
  const int width = panelW * 2 + 20, height = top + plotH + 18;
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                  std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
                  "\" role=\"img\" aria-label=\"Lançamentos e valores por ano\" font-size=\"9\" font-family=\"sans-serif\">";
  // Draws one panel from x0 on: title, base line, then two bars and a label per year. The value
  // argument picks the legacy or the file number of a year, and scale turns it into a fraction of
  // the plot height, so entries and amounts share the drawing code despite their different types.
  const auto panel = [&](int x0, const char* title, auto value, auto scale) {
    s += "<text x=\"" + std::to_string(x0 + left) + "\" y=\"10\" font-weight=\"bold\">" + std::string(title) + "</text>";
    s += "<line x1=\"" + std::to_string(x0) + "\" y1=\"" + std::to_string(top + plotH) + "\" x2=\"" +
         std::to_string(x0 + panelW) + "\" y2=\"" + std::to_string(top + plotH) + "\" stroke=\"#555\"/>";
    int i = 0;
    // Walks the years from the back, as the tables of companySection() do, so the bars and the
    // rows under them come in the same order.
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it, ++i) {
      const YearFigures& y = it->second;
      const int x = x0 + left + i * slot;
      // The cast cuts the fraction off: 50 entries against a maximum of 200 give 0.25 * 70 = 17.5,
      // drawn as 17. A value far below the maximum can therefore end as a bar of height 0; the
      // table under the chart holds the exact number.
      const int hl = static_cast<int>(scale(value(y, true)) * plotH);
      const int hf = static_cast<int>(scale(value(y, false)) * plotH);
      // This is the verdict on the whole year, not on the number being drawn, so a difference in
      // the amounts alone also turns the file bar red in the entries panel.
      const bool differs = y.differs();
      // SVG counts y downwards, so a bar that stands on the base line starts at top + plotH -
      // height: for a height of 17, at 16 + 70 - 17 = 69. The two bars are 14 wide and start at 4
      // and 19 inside the slot.
      s += "<rect x=\"" + std::to_string(x + 4) + "\" y=\"" + std::to_string(top + plotH - hl) + "\" width=\"14\" height=\"" +
           std::to_string(hl) + "\" fill=\"#4a6f96\"/>";
      s += "<rect x=\"" + std::to_string(x + 19) + "\" y=\"" + std::to_string(top + plotH - hf) + "\" width=\"14\" height=\"" +
           std::to_string(hf) + "\" fill=\"" + (differs ? "#c0392b" : "#8fb3d9") + "\"/>";
      // Year 0 is the group of entries without a date, labelled more briefly here than by
      // yearLabel() because a slot is only 40 units wide.
      s += "<text x=\"" + std::to_string(x + 18) + "\" y=\"" + std::to_string(top + plotH + 11) +
           "\" text-anchor=\"middle\">" + (it->first == 0 ? std::string("s/d") : std::to_string(it->first)) + "</text>";
    }
  };
  panel(0, "Lançamentos por ano",
        [](const YearFigures& y, bool legacy) { return legacy ? y.entries.legacy : y.entries.file; },
        [&](std::int64_t v) { return static_cast<double>(v) / static_cast<double>(maxEntries); });
  panel(panelW + 20, "Valores por ano",
        [](const YearFigures& y, bool legacy) { return legacy ? y.amount.legacy : y.amount.file; },
        [&](Cents v) { return static_cast<double>(v < 0 ? -v : v) / static_cast<double>(maxAmount); });
  s += "</svg>\n<p class=\"note\">Barra escura: tabelas do sistema antigo; barra clara: CTB.TXT (vermelha quando o ano tem diferença).</p>\n";
  return s;
}

void warningsBlock(std::string& h, const Warnings& w) {
  // Used for each company and once for the general tables. Zero warnings still produce a sentence,
  // so the heading the caller has just written is not left without content.
  if (w.total() == 0) {
    h += "<p>Nenhum aviso na leitura.</p>\n";
    return;
  }
  const std::int64_t losses = w.losses();
  h += "<table><tr><th class=\"t\">Avisos da leitura</th><th>Quantidade</th></tr>";
  h += "<tr><td class=\"t\">Valores ilegíveis, lidos como 0</td><td>" + count(w.zeroValues) + "</td></tr>";
  h += "<tr><td class=\"t\">Datas ilegíveis, lidas como sem data</td><td>" + count(w.missingDates) + "</td></tr>";
  h += "<tr><td class=\"t\">Valores que não couberam na coluna</td><td>" + count(w.notFitting) + "</td></tr>";
  h += "<tr><td class=\"t\">Outros avisos</td><td>" + count(w.other) + "</td></tr>";
  h += "<tr><td class=\"t\"><b>Perdas</b> (valor que não chega ao CTB.TXT como está nas tabelas)</td><td>" +
       count(losses) + "</td></tr></table>\n";
  h += "<p class=\"note\">Confira à mão os lançamentos abaixo (as perdas vêm marcadas):</p>\n<ul class=\"note\">";
  std::size_t shown = 0;
  for (const legacy::Finding& f : w.findings) {
    // The limit is tested before the entry is written, so exactly kHtmlListed items appear at
    // most, and shown then tells moreLine() how many of the findings are left over.
    if (shown == kHtmlListed) break;
    ++shown;
    // The sentence describing a finding can carry text read from the tables, so it is escaped as a
    // whole; the loss marker is added outside the escape because it is markup.
    h += std::string("<li>") + (isLoss(f) ? "<b>Perda:</b> " : "") + escape(legacy::describe(f)) + "</li>";
  }
  h += "</ul>\n";
  moreLine(h, w.findings.size(), shown, kCsvSectionFindings);
}

// What the report rests on: where, when, with what, and the files read, so that the report can be
// filed and the files told apart later.
void factsTable(std::string& h, const Reconciliation& r) {
  h += "<table class=\"wide\"><tr><th class=\"t\">Conferido em</th><td class=\"t\">" + escape(r.checkedAt) +
       "</td></tr><tr><th class=\"t\">Programa</th><td class=\"t\">" + escape(r.programVersion) +
       "</td></tr><tr><th class=\"t\">Página de código</th><td class=\"t\">" + escape(r.codepageName) +
       "</td></tr><tr><th class=\"t\">Página dos textos</th><td class=\"t\">" + escape(r.codepageFound) +
       "</td></tr></table>\n";
  h += "<table class=\"facts\"><tr><th class=\"t\">Arquivo lido</th><th>Tamanho (bytes)</th><th class=\"t\">"
       "Modificado em</th><th class=\"t\">SHA-256</th></tr>";
  for (const FileFacts& f : r.files) {
    // A negative size marks a file whose size is not known and leaves the cell empty, so that it
    // cannot be taken for a file of 0 bytes.
    h += "<tr><td class=\"t\">" + escape(f.name) + "</td><td>" + (f.size >= 0 ? count(f.size) : std::string()) +
         "</td><td class=\"t\">" + escape(f.modified) + "</td><td class=\"t code\">" +
         escape(f.sha256.empty() ? f.error : f.sha256) + "</td></tr>";
  }
  h += "</table>\n";
}

// Every table found, and what became of its records: what "tudo confere" rests on.
void inventorySection(std::string& h, const Reconciliation& r) {
  h += "<h2>Inventário das tabelas</h2>\n<p>Cada tabela que a conferência encontrou: as que a geração lê e os "
       "diários (DIARIO.DBF) que estão nos diretórios das empresas fora dos lugares que ela lê. Registros não lidos "
       "são perdas; os excluídos (marcados com \"*\") não são.</p>\n";
  h += "<table class=\"wide\"><tr><th class=\"t\">Tabela</th><th>Registros no cabeçalho</th><th>Lidos</th>"
       "<th>Excluídos</th><th>Não lidos</th><th class=\"t\">Por que não lidos</th><th>Linhas no CTB.TXT</th></tr>";
  for (const TableFound& t : r.tables) {
    // Only records that were not read turn red. Deleted ones are shown as a plain number, since
    // the text above the table says they are not losses.
    h += "<tr><td class=\"t\">" + escape(t.name) + "</td><td>" + count(t.counted) + "</td><td>" + count(t.read) +
         "</td><td>" + count(t.deleted) + "</td><td" + (t.notRead > 0 ? " class=\"diff\"" : "") + ">" +
         count(t.notRead) + "</td><td class=\"t\">" + escape(t.why) + "</td><td>" + count(t.lines) + "</td></tr>";
  }
  h += "</table>\n<p class=\"note\">Linhas no CTB.TXT: as que as tabelas dão a partir de cada uma (o cadastro dá "
       "as linhas 500 e 506; o histórico geral, as 080 e as 520 de cada empresa de plano \"I\"); cada uma é "
       "conferida campo a campo com o arquivo. Registros não lidos: " +
       count(r.recordsNotRead()) + ".</p>\n";
}

void tableRow(std::string& h, std::string_view label, const Pair<std::int64_t>& p) {
  // The label goes in without escaping, which holds because the callers here pass fixed literals;
  // text that comes from the data would have to be escaped first.
  h += "<tr><td class=\"t\">" + std::string(label) + "</td>";
  countCells(h, p);
  h += mark(p.differs()) + "</tr>";
}

void companySection(std::string& h, const CompanyFigures& c) {
  // The id is "emp" plus the company code and has to match the link that htmlReport() writes in
  // its table of companies; change both together.
  h += "<section class=\"company\" id=\"emp" + escape(c.code) + "\">\n<h2>Empresa " + escape(c.code) + " — " +
       escape(c.name) + "</h2>\n";
  // Each literal carries the end of the class attribute and of the opening tag as well as the
  // text, so the class and its sentence are chosen by a single test and cannot disagree.
  h += std::string("<div class=\"banner ") + (c.differs() ? "diff\">Há diferenças nesta empresa." : "ok\">Esta empresa confere.") +
       "</div>\n";
  h += "<table><tr><th class=\"t\">Registros</th><th>Tabelas antigas</th><th>CTB.TXT</th><th>Situação</th></tr>";
  tableRow(h, "Empresa (500)", c.companyLines);
  tableRow(h, "Representante (506)", c.representative);
  tableRow(h, "Histórico (HISTOR.DBF / 520)", c.history);
  tableRow(h, "Plano de contas próprio (PLCONTAS.DBF / 530)", c.chart);
  tableRow(h, "Lançamentos padrão próprios (LANPAD.DBF / 540)", c.standard);
  h += "</table>\n";

  if (c.journalTables.empty()) {
    h += "<p>Nenhum diário (DIARIO.DBF) entre 2010 e 2000 no diretório da empresa.</p>\n";
  } else {
    h += "<p>Diários lidos:";
    // The separator starts as a space and becomes a comma after the first item, giving for example
    // "Diários lidos: 2010 (5 lançamentos), 2009 (1 lançamento)." without a trailing comma.
    const char* sep = " ";
    for (auto it = c.journalTables.rbegin(); it != c.journalTables.rend(); ++it) {
      h += sep + std::to_string(it->first) + " (" + count(it->second) + (it->second == 1 ? " lançamento)" : " lançamentos)");
      sep = ", ";
    }
    h += ".";
    if (c.entriesOutsideTheirYear > 0)
      h += " <b>" + count(c.entriesOutsideTheirYear) +
           " lançamento(s) com data fora do ano do seu diário, ou sem data</b>: aparecem abaixo no ano da data.";
    h += "</p>\n";
  }
  if (c.years.empty()) {
    h += "<p>Nenhum lançamento nas tabelas antigas nem no CTB.TXT.</p>\n";
  } else {
    h += "<h3>Lançamentos por ano</h3>\n" + chart(c);
    h += "<table><tr><th class=\"t\">Ano</th><th>Lançamentos lidos</th><th>Linhas 550</th><th>Soma legado</th>"
         "<th>Soma CTB.TXT</th><th>Valores que não couberam (legado / CTB.TXT)</th><th>Situação</th></tr>";
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      h += "<tr><td class=\"t\">" + yearLabel(it->first) + "</td>";
      countCells(h, it->second.entries);
      centsCells(h, it->second.amount);
      // Amounts too long for the column are left out of the sums, so they are compared by number
      // instead. Both numbers share one cell, unlike the cell pairs beside it, to match the single
      // heading above.
      const Pair<std::int64_t>& lost = it->second.amountsLost;
      h += std::string("<td") + (lost.differs() ? " class=\"diff\"" : "") + ">" + count(lost.legacy) + " / " +
           count(lost.file) + "</td>";
      h += mark(it->second.differs()) + "</tr>";
    }
    // File lines whose date or amount cannot be read belong to no year, so they get a row of their
    // own. The tables' side is a fixed 0 and the row is marked as different each time it appears.
    // The three empty cells keep it at the seven columns of the heading.
    if (c.unreadableEntries > 0)
      h += "<tr><td class=\"t\">data ou valor ilegível</td><td class=\"diff\">0</td><td class=\"diff\">" +
           count(c.unreadableEntries) + "</td><td></td><td></td><td></td>" + mark(true) + "</tr>";
    h += "</table>\n";
    h += "<p class=\"note\">Um valor que não coube nas 11 posições do CTB.TXT foi gravado como \"###########\": é uma "
         "perda (listada nos avisos), contada nas linhas e fora das somas dos dois lados.</p>\n";
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      h += "<h3>Contas — " + yearLabel(it->first) + "</h3>\n";
      h += "<table class=\"wide\"><tr><th class=\"t\">Conta</th><th>Débito legado</th><th>Débito CTB.TXT</th><th>Crédito legado</th>"
           "<th>Crédito CTB.TXT</th><th>Saldo legado</th><th>Saldo CTB.TXT</th></tr>";
      // Called without an argument, this gives the accounts that agree as well; differenceLines()
      // passes true to get only those that differ. The items are pointers to entries held
      // elsewhere, so nothing is copied here.
      for (const auto* entry : it->second.sortedAccounts()) {
        const auto& [account, a] = *entry;
        h += "<tr><td class=\"t code\">";
        // The conversion to UTF-8 comes first and the escaping second. The code class of the cell
        // keeps the spaces of the account as they are stored.
        h += escape(accountLabel(account));
        h += "</td>";
        centsCells(h, a.debit);
        centsCells(h, a.credit);
        // The balances are computed, not stored, and wrapped in a Pair to get the same marking.
        // They can agree while their parts do not: debit 500 and credit 200 in the tables against
        // 600 and 300 in the file both give 300, so only the debit and credit cells turn red.
        centsCells(h, Pair<Cents>{a.legacyBalance(), a.fileBalance()});
        h += "</tr>";
      }
      h += "</table>\n";
    }
  }
  h += "<h3>Avisos</h3>\n";
  warningsBlock(h, c.warnings);
  h += "</section>\n";
}

std::string csvField(std::string_view s) {
  // Quotes are added only if the text holds the separator, a quote or a line break. Inside them
  // each quote is doubled, so a;"b" becomes "a;""b""" and stays one cell.
  if (s.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// Spreadsheets read "1234567,89" as a number; the grouping dots would make it text.
CentsText csvCents(Cents v) { return CentsText(v, false); }

// A text that comes from the tables or the file, as a cell that no spreadsheet takes for a formula.
std::string csvText(std::string_view s) {
  // A first character that can start a formula gets an apostrophe before it, so =A1 is written as
  // '=A1. It is added before csvField(), which puts it inside any quotes. Numbers go through
  // csvCents() and csvCount() instead, so the minus sign of a negative amount does not turn it
  // into text.
  if (!s.empty() && std::string_view("=+-@\t\r").find(s[0]) != std::string_view::npos)
    return csvField("'" + std::string(s));
  return csvField(s);
}

std::string csvCount(std::int64_t n) { return std::to_string(n); }

std::string differenceWhere(const LineDifference& d) {
  std::string s = d.source;
  // The record number is added only when there is a source to attach it to and the number is
  // positive. A run is given by its first and last record: record 5 with a count of 3 reads
  // "registro 5 a 7". An empty source gives an empty result, which differenceLine() tests for.
  if (!s.empty() && d.record > 0) {
    s += ", registro " + std::to_string(d.record);
    if (d.count > 1) s += " a " + std::to_string(d.record + d.count - 1);
  }
  return s;
}

// What kind of difference, as the console, the HTML and the CSV name it.
std::string differenceKind(const LineDifference& d) {
  using K = LineDifference::Kind;
  // The switch has no default, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added; differenceLine() switches over the same kinds and needs the new one too.
  switch (d.kind) {
    case K::Field: return "campo diferente";
    case K::Missing: return d.count > 1 ? "linhas ausentes" : "linha ausente";
    case K::Extra: return d.count > 1 ? "linhas a mais" : "linha a mais";
    case K::Duplicated: return "linha repetida";
    case K::Misplaced: return "linha movida";
    case K::Swapped: return "linhas trocadas";
  }
  return {};
}

}  // namespace

// Builds the one sentence that the difference list, the HTML and the CSV all use for a line
// difference. The text quotes field values as they come, so each caller escapes it for its own
// format.
std::string differenceLine(const LineDifference& d) {
  using K = LineDifference::Kind;
  const std::string line = std::to_string(d.line);
  std::string record = "registro " + d.type;
  // An empty company means the line is not tied to one, and the sentence then names only the
  // record type.
  if (!d.company.empty()) record += " da empresa " + d.company;
  std::string s;
  switch (d.kind) {
    case K::Field:
      s = "Linha " + line + ", " + record + ", campo " + d.field + " (colunas " + std::to_string(d.first) + "-" +
          std::to_string(d.last) + "): \"" + d.fileValue + "\" no CTB.TXT, \"" + d.tablesValue + "\" nas tabelas";
      break;
    case K::Missing:
      // For missing lines, d.line is the place in the file before which they should stand, not a
      // line that is itself wrong. The content is quoted only for a single line; a longer run
      // gives just its length.
      s = d.count > 1 ? "Faltam " + std::to_string(d.count) + " linhas do " + record
                      : "Falta uma linha do " + record;
      s += " antes da linha " + line + " do CTB.TXT";
      if (d.count == 1) s += " (\"" + d.tablesValue + "\")";
      break;
    case K::Extra:
      s = d.count > 1 ? "Linhas " + line + " a " + std::to_string(d.line + d.count - 1) : "Linha " + line;
      s += ", " + record + ": a mais no CTB.TXT, as tabelas não " + std::string(d.count > 1 ? "as" : "a") + " dão";
      if (d.count == 1) s += " (\"" + d.fileValue + "\")";
      break;
    case K::Duplicated:
      s = "Linha " + line + ", " + record + ": repete a linha anterior";
      break;
    case K::Misplaced:
      // otherLine depends on the kind: here it is the line before which the tables place this one,
      // while for a swap it is the other line of the pair.
      s = "Linha " + line + ", " + record + ": movida; as tabelas a dão antes da linha " + std::to_string(d.otherLine);
      break;
    case K::Swapped:
      s = "Linhas " + line + " e " + std::to_string(d.otherLine) + ", " + record +
          ": trocadas entre si; as tabelas dão uma no lugar da outra";
      break;
  }
  // Origin and cause are added after the switch, so they apply to each kind in the same way. Both
  // are optional, and an empty one leaves no brackets or separator behind.
  const std::string where = differenceWhere(d);
  if (!where.empty()) s += " [" + where + "]";
  if (!d.cause.empty()) s += "; " + d.cause;
  return s;
}

std::string remedy(const Reconciliation& r) {
  // An empty result means that no table changed after the file was generated, so there is no
  // advice to give. Callers test the same list before they use the text.
  if (r.tablesChangedAfter.empty()) return {};
  return std::string(r.tablesChangedAfter.size() == 1 ? "Uma tabela foi alterada" : "Tabelas foram alteradas") +
         " depois da geração: gere o CTB.TXT de novo";
}

std::string verdict(const Reconciliation& r) {
  // Differences are decided first and end the function, so the number of losses is mentioned only
  // when all the rest agrees.
  if (!r.allMatch()) {
    std::string s = "há diferenças";
    if (!r.tablesChangedAfter.empty()) {
      std::string why = remedy(r);
      // Lowers the first letter so the advice can follow a semicolon. The arithmetic holds only
      // for an ASCII capital, as in "Uma" and "Tabelas"; if remedy() began with an accented
      // letter, this would damage the first byte of its UTF-8 sequence. The test above ensures
      // that the string is not empty.
      why[0] = static_cast<char>(why[0] - 'A' + 'a');
      s += "; " + why;
    }
    return s;
  }
  const std::int64_t losses = r.losses();
  if (losses == 0) return "tudo confere";
  return "confere, com " + std::to_string(losses) + (losses == 1 ? " perda" : " perdas");
}

std::vector<std::string> differenceLines(const Reconciliation& r) {
  std::vector<std::string> out;
  // Adds a sentence only if the two sides differ, so the calls below can list each comparison
  // without testing it first. The cents version does the same for amounts.
  const auto counts = [&](const std::string& what, const Pair<std::int64_t>& p) {
    if (p.differs())
      out.push_back(what + ": " + count(p.legacy) + " nas tabelas, " + count(p.file) + " no CTB.TXT");
  };
  const auto cents = [&](const std::string& what, const Pair<Cents>& p) {
    if (p.differs())
      out.push_back(what + ": " + formatCents(p.legacy) + " nas tabelas, " + formatCents(p.file) + " no CTB.TXT");
  };
  // The order runs from the general to the particular: trouble with the file, errors in the
  // tables, general records, single lines, then each company with its years and accounts.
  if (r.fileMissing) out.push_back("CTB.TXT não encontrado");
  if (!r.fileError.empty()) out.push_back("CTB.TXT não pôde ser aberto: " + r.fileError);
  for (const std::string& e : r.legacyErrors) out.push_back(e);
  counts("Registro 070", r.chartStructure);
  counts("Histórico geral (080)", r.history);
  counts("Plano de contas geral (090)", r.chart);
  counts("Lançamentos padrão gerais (100)", r.standard);
  for (const std::string& m : r.invalidSamples) out.push_back("CTB.TXT, " + m);
  const auto listed = [&](std::size_t shown, std::int64_t total, const char* what, const char* section) {
    // The vectors may hold fewer entries than were counted, and this line says so. With 200 held
    // and 1500 counted it reads "Listadas aqui 200 de 1.500"; when all are held, nothing is added.
    if (total <= static_cast<std::int64_t>(shown)) return;
    out.push_back("Listadas aqui " + count(static_cast<std::int64_t>(shown)) + " de " + count(total) + " " + what +
                  "; a lista inteira está em " + kCsvName + ", seção \"" + section + "\"");
  };
  listed(r.invalidSamples.size(), r.invalidCount(), "linhas inválidas", kCsvSectionInvalid);
  for (const LineDifference& d : r.lineDifferences) out.push_back(differenceLine(d));
  listed(r.lineDifferences.size(), r.differenceCount(), "diferenças de linha", kCsvSectionDifferences);
  for (const auto& [code, c] : r.companies) {
    const std::string company = "Empresa " + code;
    counts(company + ", registro 500", c.companyLines);
    counts(company + ", registro 506", c.representative);
    counts(company + ", histórico (520)", c.history);
    counts(company + ", plano de contas (530)", c.chart);
    counts(company + ", lançamentos padrão (540)", c.standard);
    if (c.unreadableEntries > 0)
      out.push_back(company + ", " + count(c.unreadableEntries) +
                    " linha(s) 550 com data ou valor ilegível no CTB.TXT, fora das somas por ano");
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      const std::string year = company + ", " + yearLabel(it->first);
      counts(year + ", lançamentos", it->second.entries);
      cents(year + ", soma dos valores", it->second.amount);
      // Only the accounts that differ are named: most of a large tree's accounts agree.
      for (const auto* entry : it->second.sortedAccounts(true)) {
        const auto& [account, a] = *entry;
        const std::string where = year + ", conta " + accountLabel(account);
        // Only debit and credit are compared. The balance is their difference, so it cannot
        // disagree unless one of them does.
        cents(where + ", débito", a.debit);
        cents(where + ", crédito", a.credit);
      }
    }
  }
  return out;
}

// Builds the whole page in memory, in reading order: verdict, facts about the files, summary,
// inventory, invalid and differing lines, the table of companies and then one section per company.
std::string htmlReport(const Reconciliation& r) {
  std::string h;
  h.reserve(1 << 16);
  h += kHtmlMark;
  h += "<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<title>Conferência da migração — CTB.TXT</title>\n";
  h += kStyle;
  h += "</head>\n<body>\n<h1>Conferência da migração</h1>\n";
  if (!r.codepageNote.empty()) h += "<p class=\"banner diff\">" + escape(r.codepageNote) + ".</p>\n";
  h += "<p>Tabelas do sistema antigo em <b>" + escape(r.directory) + "</b> comparadas com o arquivo <b>" +
       escape(generator::walk::outputPath(r.directory)) + "</b> lido de volta, linha por linha e campo por campo.</p>\n";
  // Three banners exclude each other, with differences taking precedence over losses. This is the
  // order that verdict() follows, so the page and the short verdict agree.
  const bool ok = r.allMatch();
  const std::int64_t losses = r.losses();
  if (!ok) {
    h += "<div class=\"banner diff\">Há diferenças: veja as linhas e as células marcadas em vermelho.";
    if (!r.tablesChangedAfter.empty()) h += " " + escape(remedy(r)) + ".";
    h += "</div>\n";
  } else if (losses > 0) {
    h += "<div class=\"banner loss\">Confere, com " + count(losses) + (losses == 1 ? " perda" : " perdas") +
         ": cada linha do CTB.TXT é a que as tabelas dão, mas " +
         (losses == 1 ? "um valor ou registro das tabelas não chega" : "há valores ou registros das tabelas que não chegam") +
         " ao arquivo como estão nelas. Veja os registros não lidos no inventário das tabelas e as perdas nos avisos "
         "de cada empresa.</div>\n";
  } else {
    h += "<div class=\"banner ok\">Tudo confere: cada registro de cada tabela encontrada está no CTB.TXT, exatamente "
         "como as tabelas antigas o guardam.</div>\n";
  }
  // These banners come in addition to the main one and give the concrete reason when the file or a
  // table could not be used.
  if (r.fileMissing) h += "<p class=\"banner diff\">O arquivo CTB.TXT não foi encontrado.</p>\n";
  if (!r.fileError.empty())
    h += "<p class=\"banner diff\">O arquivo CTB.TXT não pôde ser aberto: " + escape(r.fileError) + ".</p>\n";
  for (const std::string& e : r.legacyErrors) h += "<p class=\"banner diff\">" + escape(e) + "</p>\n";
  factsTable(h, r);

  h += "<h2>Resumo</h2>\n<table><tr><th class=\"t\"></th><th>Tabelas antigas</th><th>CTB.TXT</th><th>Situação</th></tr>";
  Pair<std::int64_t> companies;
  for (const auto& [code, c] : r.companies) {
    // The comparison adds 1 or 0, which counts the companies present on each side. One that
    // appears only in the file raises just the file total, and the row is then marked as a
    // difference.
    companies.legacy += c.companyLines.legacy > 0;
    companies.file += c.companyLines.file > 0;
  }
  Pair<std::int64_t> years;
  std::int64_t warnings = r.generalWarnings.total();
  for (const auto& [code, c] : r.companies) {
    warnings += c.warnings.total();
    for (const auto& [year, y] : c.years) {
      // Years are counted once per company: two companies that both have entries in 2009 and 2010
      // give 4, not 2. A year counts for a side only if that side has entries in it.
      years.legacy += y.entries.legacy > 0;
      years.file += y.entries.file > 0;
    }
  }
  tableRow(h, "Empresas", companies);
  tableRow(h, "Anos de lançamentos, somados por empresa", years);
  tableRow(h, "Estrutura do plano (070)", r.chartStructure);
  tableRow(h, "Histórico geral (HISTOR.DBF / 080)", r.history);
  tableRow(h, "Plano de contas geral (PLCONTAS.DBF / 090)", r.chart);
  tableRow(h, "Lançamentos padrão gerais (LANPAD.DBF / 100)", r.standard);
  tableRow(h, "Lançamentos (DIARIO.DBF / 550)", r.totalEntries());
  const Pair<Cents> total = r.totalAmount();
  h += "<tr><td class=\"t\">Soma dos valores</td>";
  centsCells(h, total);
  h += mark(total.differs()) + "</tr></table>\n";
  h += "<p>Linhas do CTB.TXT: " + count(r.fileLines) + ". Linhas inválidas: " + count(r.invalidLines) +
       ". Empresas com diferença: " + count(r.companiesWithDifferences()) + ". Avisos da leitura: " + count(warnings) +
       ".</p>\n";
  h += "<p>Linhas conferidas campo a campo com as que as tabelas dão: " + count(r.fileLines) +
       ". Linhas que diferem: " + count(r.linesThatDiffer()) + ". Perdas: " +
       count(losses) + ".</p>\n";
  inventorySection(h, r);
  if (!r.invalidSamples.empty()) {
    h += "<h3>Linhas inválidas</h3>\n<ul class=\"note\">";
    // The list is cut twice: the vector may already be a sample, and the page shows at most
    // kHtmlListed of it. That is why moreLine() is given invalidCount() as the total and not the
    // size of the vector.
    const std::size_t shown = std::min(r.invalidSamples.size(), kHtmlListed);
    for (std::size_t k = 0; k < shown; ++k) h += "<li>" + escape(r.invalidSamples[k]) + "</li>";
    h += "</ul>\n";
    moreLine(h, static_cast<std::size_t>(r.invalidCount()), shown, kCsvSectionInvalid);
  }
  if (!r.lineDifferences.empty()) {
    // The sentence is the console's and the spreadsheet's; the columns beside it sort and filter.
    h += "<h3>Linhas que diferem das tabelas</h3>\n<table class=\"wide\"><tr><th>Linha</th><th>Registro</th>"
         "<th class=\"t\">Empresa</th><th class=\"t\">Diferença</th><th class=\"t\">Descrição</th></tr>";
    const std::size_t shown = std::min(r.lineDifferences.size(), kHtmlListed);
    for (std::size_t k = 0; k < shown; ++k) {
      const LineDifference& d = r.lineDifferences[k];
      h += "<tr><td>" + count(static_cast<std::int64_t>(d.line)) + "</td><td>" + escape(d.type) + "</td><td class=\"t\">" +
           escape(d.company) + "</td><td class=\"t diff\">" + differenceKind(d) + "</td><td class=\"t\">" +
           escape(differenceLine(d)) + "</td></tr>";
    }
    h += "</table>\n";
    moreLine(h, static_cast<std::size_t>(r.differenceCount()), shown, kCsvSectionDifferences);
  }

  h += "<h2>Empresas</h2>\n<table class=\"wide\"><tr><th class=\"t\">Empresa</th><th class=\"t\">Razão social</th><th>Anos</th>"
       "<th>Lançamentos legado</th><th>Lançamentos CTB.TXT</th><th>Soma legado</th><th>Soma CTB.TXT</th>"
       "<th>Avisos</th><th>Situação</th></tr>";
  for (const auto& [code, c] : r.companies) {
    Pair<std::int64_t> entries;
    // The file total starts from the unreadable lines because they are in no year and the loop
    // below would miss them. With 10 readable and 2 unreadable lines the file side shows 12. The
    // amounts get no such start, as an unreadable line adds nothing to the sums.
    entries.file = c.unreadableEntries;
    Pair<Cents> amount;
    for (const auto& [year, y] : c.years) {
      entries.legacy += y.entries.legacy;
      entries.file += y.entries.file;
      amount.legacy += y.amount.legacy;
      amount.file += y.amount.file;
    }
    h += "<tr><td class=\"t\"><a href=\"#emp" + escape(code) + "\">" + escape(code) + "</a></td><td class=\"t\">" +
         escape(c.name) + "</td><td>" + std::to_string(c.years.size()) + "</td>";
    countCells(h, entries);
    centsCells(h, amount);
    h += "<td>" + count(c.warnings.total()) + "</td>" + mark(c.differs()) + "</tr>";
  }
  h += "</table>\n<h3>Avisos das tabelas gerais</h3>\n";
  warningsBlock(h, r.generalWarnings);
  h += "<p class=\"note\">Os lançamentos são agrupados pelo ano da data do lançamento (DTALAN), que é o que a "
       "linha 550 traz; lançamentos sem data formam o grupo \"sem data\". Valores em reais, exatos ao centavo. "
       "Saldo = débitos − créditos: um saldo credor sai negativo, com o sinal \"-\". Um lançamento de valor "
       "negativo nas tabelas entra nas somas com o seu sinal, e pode deixar negativo o total a débito ou a crédito "
       "de uma conta.</p>\n";
  for (const auto& [code, c] : r.companies) companySection(h, c);
  h += "</body>\n</html>\n";
  return h;
}


// One spreadsheet, a section per block, the section's name in the first column of each of its rows;
// each section opens with its own heading row.
bool writeCsv(const Reconciliation& r, const std::function<bool(std::string_view)>& sink) {
  // The text opens with the UTF-8 byte order mark, by which spreadsheet programs recognise the
  // encoding; without it some would show the accented letters wrongly.
  std::string out = "\xEF\xBB\xBF";
  // The buffer is emptied only after a complete row, so it can pass kCsvPiece by the length of
  // that row; the extra room usually spares a reallocation.
  out.reserve(kCsvPiece + 4096);
  // Remembers whether the sink has accepted each piece so far. Once it turns false it stays so,
  // and the sink is not called again.
  bool taken = true;
  // Views of the cells: the temporaries they name live until the row is written. The rows go to
  // the sink a piece at a time: the lists of a large file would not fit in memory.
  const auto row = [&](std::string_view section, std::initializer_list<std::string_view> cells) {
    // Cells are joined as given: row() adds separators and the line end but does no quoting, which
    // is left to the callers through csvField() and csvText().
    out += section;
    for (const std::string_view c : cells) {
      out += ';';
      out += c;
    }
    out += "\r\n";
    if (out.size() >= kCsvPiece && taken) {
      // Pieces are cut between rows, so the sink receives whole rows, and clearing the buffer
      // right after lets the next piece start empty.
      taken = sink(out);
      out.clear();
    }
  };
  const auto situation = [](bool differs) { return std::string_view(differs ? "diferença" : "confere"); };

  row("cabeçalho", {"Item", "Valor", "Tamanho (bytes)", "Modificado em", "SHA-256"});
  row("cabeçalho", {"Diretório", csvText(r.directory), "", "", ""});
  row("cabeçalho", {"Conferido em", csvField(r.checkedAt), "", "", ""});
  row("cabeçalho", {"Programa", csvField(r.programVersion), "", "", ""});
  row("cabeçalho", {"Página de código", csvField(r.codepageName), "", "", ""});
  row("cabeçalho", {"Página dos textos", csvField(r.codepageFound), "", "", ""});
  if (!r.codepageNote.empty()) row("cabeçalho", {"Página de código dos textos", csvField(r.codepageNote), "", "", ""});
  row("cabeçalho", {"Resultado", verdict(r), "", "", ""});
  // The size and hash cells follow the rule of the HTML table of files: no size for a negative
  // one, and the error in place of a missing hash.
  for (const FileFacts& f : r.files)
    row("cabeçalho", {"Arquivo", csvText(f.name), f.size >= 0 ? csvCount(f.size) : "", csvField(f.modified),
                      csvField(f.sha256.empty() ? f.error : f.sha256)});

  row("resumo", {"Item", "Tabelas antigas", "CTB.TXT", "Situação"});
  const auto pairRow = [&](const std::string& what, const Pair<std::int64_t>& p) {
    row("resumo", {what, csvCount(p.legacy), csvCount(p.file), situation(p.differs())});
  };
  pairRow("Estrutura do plano (070)", r.chartStructure);
  pairRow("Histórico geral (HISTOR.DBF / 080)", r.history);
  pairRow("Plano de contas geral (PLCONTAS.DBF / 090)", r.chart);
  pairRow("Lançamentos padrão gerais (LANPAD.DBF / 100)", r.standard);
  pairRow("Lançamentos (DIARIO.DBF / 550)", r.totalEntries());
  const Pair<Cents> total = r.totalAmount();
  row("resumo", {"Soma dos valores", csvCents(total.legacy), csvCents(total.file), situation(total.differs())});
  row("resumo", {"Linhas do CTB.TXT", "", csvCount(r.fileLines), ""});
  row("resumo", {"Linhas inválidas", "", csvCount(r.invalidLines), situation(r.invalidLines != 0)});
  row("resumo", {"Linhas que diferem", "", csvCount(r.linesThatDiffer()),
                 situation(r.differenceCount() != 0)});
  // Losses and unread records stand in the column of the old tables, the side they belong to, and
  // have no situation because they do not count as differences.
  row("resumo", {"Perdas", csvCount(r.losses()), "", ""});
  row("resumo", {"Registros não lidos", csvCount(r.recordsNotRead()), "", ""});

  row(kCsvSectionInventory, {"Tabela", "Registros no cabeçalho", "Lidos", "Excluídos", "Não lidos",
                             "Por que não lidos", "Linhas no CTB.TXT"});
  for (const TableFound& t : r.tables)
    row(kCsvSectionInventory, {csvText(t.name), csvCount(t.counted), csvCount(t.read), csvCount(t.deleted),
                               csvCount(t.notRead), csvText(t.why), csvCount(t.lines)});

  row("empresas e anos", {"Empresa", "Razão social", "Registro ou ano", "Tabelas antigas", "CTB.TXT",
                          "Soma legado", "Soma CTB.TXT", "Situação"});
  for (const auto& entry : r.companies) {
    // Named, not bound: a lambda may not capture a structured binding before C++20's last revisions.
    const std::string& code = entry.first;
    const auto& c = entry.second;
    // Inside this loop the name hides the count() that formats numbers: here it writes a row.
    // Numbers for the cells come from csvCount(), which adds no grouping dots.
    const auto count = [&](const std::string& what, const Pair<std::int64_t>& p) {
      row("empresas e anos", {csvText(code), csvText(c.name), what, csvCount(p.legacy), csvCount(p.file), "", "",
                              situation(p.differs())});
    };
    count("Empresa (500)", c.companyLines);
    count("Representante (506)", c.representative);
    count("Histórico (520)", c.history);
    count("Plano de contas próprio (530)", c.chart);
    count("Lançamentos padrão próprios (540)", c.standard);
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it)
      row("empresas e anos", {csvText(code), csvText(c.name), "Lançamentos " + yearLabel(it->first),
                              csvCount(it->second.entries.legacy), csvCount(it->second.entries.file),
                              csvCents(it->second.amount.legacy), csvCents(it->second.amount.file),
                              situation(it->second.differs())});
    // The counterpart of the extra row in companySection(): these lines belong to no year, have no
    // sums, and are a difference by their mere presence.
    if (c.unreadableEntries > 0)
      row("empresas e anos", {csvText(code), csvText(c.name), "Linhas 550 ilegíveis", "0",
                              csvCount(c.unreadableEntries), "", "", situation(true)});
  }

  row("contas", {"Empresa", "Razão social", "Ano", "Conta", "Débito legado", "Débito CTB.TXT", "Crédito legado",
                 "Crédito CTB.TXT", "Saldo legado", "Saldo CTB.TXT", "Situação"});
  for (const auto& [code, c] : r.companies) {
    // The two cells are prepared once per company because they repeat on each account row. As
    // named strings they also outlive the views that row() takes of them.
    const std::string codeCell = csvText(code), nameCell = csvText(c.name);
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      const std::string year = yearLabel(it->first);
      // Accounts that agree are written too, with their situation in the last column, so the
      // section can be filtered without losing the full picture.
      for (const auto* entry : it->second.sortedAccounts()) {
        const auto& [account, a] = *entry;
        row("contas", {codeCell, nameCell, year, csvText(accountLabel(account)),
                       csvCents(a.debit.legacy), csvCents(a.debit.file), csvCents(a.credit.legacy),
                       csvCents(a.credit.file), csvCents(a.legacyBalance()), csvCents(a.fileBalance()),
                       situation(a.differs())});
      }
    }
  }

  row(kCsvSectionDifferences, {"Linha", "Registro", "Empresa", "Diferença", "Campo", "Colunas", "No CTB.TXT",
                               "Nas tabelas", "Origem", "Linhas", "Descrição"});
  const auto differenceRow = [&](const LineDifference& d) {
    // The field name and the column range are filled only for a field difference. Other kinds
    // concern whole lines and leave both cells empty, which keeps the number of columns the same.
    const bool field = d.kind == LineDifference::Kind::Field;
    row(kCsvSectionDifferences,
        {csvCount(static_cast<std::int64_t>(d.line)), csvText(d.type), csvText(d.company), differenceKind(d),
         csvText(field ? d.field : std::string()),
         field ? std::to_string(d.first) + "-" + std::to_string(d.last) : std::string(), csvText(d.fileValue),
         csvText(d.tablesValue), csvText(differenceWhere(d)), csvCount(static_cast<std::int64_t>(d.count)),
         csvText(differenceLine(d))});
    // Returning the state of the sink lets the walk over the full lists see, row by row, that no
    // more output is wanted.
    return taken;
  };
  // Tracks whether the walks over the full lists reported success, apart from taken, which is
  // about the sink. The final result needs both.
  bool whole = true;
  // When the full lists are at hand, they are walked one entry at a time and not loaded whole;
  // otherwise the entries held in the result itself are written.
  if (r.lists) {
    whole = r.lists->forEachDifference([&](LineDifference& d) {
      // The cause is filled in just before the row is written, because differenceLine() puts it at
      // the end of the description. Set any later, it would be missing from the CSV.
      d.cause = r.causeOf(d);
      return differenceRow(d);
    });
  } else {
    for (const LineDifference& d : r.lineDifferences) differenceRow(d);
  }

  row(kCsvSectionFindings, {"Empresa", "Perda", "Arquivo", "Registro", "Campo", "Valor", "Aviso"});
  const auto findings = [&](const std::string& code, const Warnings& w) {
    for (const legacy::Finding& f : w.findings)
      row(kCsvSectionFindings, {csvText(code), isLoss(f) ? "sim" : "não", csvText(f.file),
                                f.record > 0 ? std::to_string(f.record) : std::string(), csvText(f.column),
                                csvText(f.value), csvText(legacy::describe(f))});
  };
  // Findings of the general tables come first and have an empty company cell, which sets them
  // apart from those of the companies.
  findings("", r.generalWarnings);
  for (const auto& [code, c] : r.companies) findings(code, c.warnings);

  row(kCsvSectionInvalid, {"Linha inválida"});
  if (r.lists) {
    // The call stands to the left of && on purpose: with whole first, a failed walk over the
    // differences would short-circuit and the invalid lines would never be written.
    whole = r.lists->forEachInvalid([&](std::string_view m) {
      row(kCsvSectionInvalid, {csvText(m)});
      return taken;
    }) && whole;
  } else {
    for (const std::string& m : r.invalidSamples) row(kCsvSectionInvalid, {csvText(m)});
  }
  // Sends what is left after the last full piece. A CSV smaller than kCsvPiece reaches the sink
  // only here, in a single call.
  if (taken && !out.empty()) taken = sink(out);
  // True only if the sink took each piece and the walks over the full lists, where there were any,
  // also succeeded; on false, what the sink received may be incomplete.
  return taken && whole;
}

std::string csvReport(const Reconciliation& r) {
  std::string csv;
  // The sink here appends each piece and never refuses, so the entire CSV ends up in memory. For
  // large results writeCsv() with a sink that writes out the pieces avoids that.
  writeCsv(r, [&](std::string_view piece) {
    csv += piece;
    return true;
  });
  return csv;
}

}  // namespace reconcile
