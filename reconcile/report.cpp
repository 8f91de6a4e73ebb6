#include "reconcile/report.h"

#include <algorithm>
#include <cstdio>

namespace reconcile {

namespace {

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
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// Two cells, legacy and file, and a third that marks a difference.
template <class T, class F>
void pairCells(std::string& h, const Pair<T>& p, F show) {
  const char* cls = p.differs() ? " class=\"diff\"" : "";
  h += "<td" + std::string(cls) + ">" + show(p.legacy) + "</td><td" + std::string(cls) + ">" + show(p.file) + "</td>";
}
void countCells(std::string& h, const Pair<std::int64_t>& p) { pairCells(h, p, count); }
void centsCells(std::string& h, const Pair<Cents>& p) { pairCells(h, p, formatCents); }

std::string mark(bool differs) { return differs ? "<td class=\"diff\">diferença</td>" : "<td class=\"ok\">confere</td>"; }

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
  if (c.years.empty()) return {};
  const int n = static_cast<int>(c.years.size());
  std::int64_t maxEntries = 1;
  Cents maxAmount = 1;
  const auto abs = [](Cents v) { return v < 0 ? -v : v; };
  for (const auto& [year, y] : c.years) {
    maxEntries = std::max({maxEntries, y.entries.legacy, y.entries.file});
    maxAmount = std::max({maxAmount, abs(y.amount.legacy), abs(y.amount.file)});
  }
  const int slot = 40, plotH = 70, top = 16, left = 4;
  const int panelW = left + n * slot + 4;
  const int width = panelW * 2 + 20, height = top + plotH + 18;
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) + "\" height=\"" +
                  std::to_string(height) + "\" viewBox=\"0 0 " + std::to_string(width) + " " + std::to_string(height) +
                  "\" role=\"img\" aria-label=\"Lançamentos e valores por ano\" font-size=\"9\" font-family=\"sans-serif\">";
  const auto panel = [&](int x0, const char* title, auto value, auto scale) {
    s += "<text x=\"" + std::to_string(x0 + left) + "\" y=\"10\" font-weight=\"bold\">" + std::string(title) + "</text>";
    s += "<line x1=\"" + std::to_string(x0) + "\" y1=\"" + std::to_string(top + plotH) + "\" x2=\"" +
         std::to_string(x0 + panelW) + "\" y2=\"" + std::to_string(top + plotH) + "\" stroke=\"#555\"/>";
    int i = 0;
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it, ++i) {
      const YearFigures& y = it->second;
      const int x = x0 + left + i * slot;
      const int hl = static_cast<int>(scale(value(y, true)) * plotH);
      const int hf = static_cast<int>(scale(value(y, false)) * plotH);
      const bool differs = y.differs();
      s += "<rect x=\"" + std::to_string(x + 4) + "\" y=\"" + std::to_string(top + plotH - hl) + "\" width=\"14\" height=\"" +
           std::to_string(hl) + "\" fill=\"#4a6f96\"/>";
      s += "<rect x=\"" + std::to_string(x + 19) + "\" y=\"" + std::to_string(top + plotH - hf) + "\" width=\"14\" height=\"" +
           std::to_string(hf) + "\" fill=\"" + (differs ? "#c0392b" : "#8fb3d9") + "\"/>";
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
  if (w.total() == 0) {
    h += "<p>Nenhum aviso na leitura.</p>\n";
    return;
  }
  h += "<table><tr><th class=\"t\">Avisos da leitura</th><th>Quantidade</th></tr>";
  h += "<tr><td class=\"t\">Valores ilegíveis, lidos como 0</td><td>" + count(w.zeroValues) + "</td></tr>";
  h += "<tr><td class=\"t\">Datas ilegíveis, lidas como sem data</td><td>" + count(w.missingDates) + "</td></tr>";
  h += "<tr><td class=\"t\">Valores que não couberam na coluna</td><td>" + count(w.notFitting) + "</td></tr>";
  h += "<tr><td class=\"t\">Outros avisos</td><td>" + count(w.other) + "</td></tr></table>\n";
  h += "<p class=\"note\">Confira à mão os lançamentos abaixo";
  if (static_cast<std::int64_t>(w.messages.size()) < w.total())
    h += " (os primeiros " + count(static_cast<std::int64_t>(w.messages.size())) + " de " + count(w.total()) + ")";
  h += ":</p>\n<ul class=\"note\">";
  for (const std::string& m : w.messages) h += "<li>" + escape(m) + "</li>";
  h += "</ul>\n";
}

void tableRow(std::string& h, std::string_view label, const Pair<std::int64_t>& p) {
  h += "<tr><td class=\"t\">" + std::string(label) + "</td>";
  countCells(h, p);
  h += mark(p.differs()) + "</tr>";
}

void companySection(std::string& h, const CompanyFigures& c) {
  h += "<section class=\"company\" id=\"emp" + escape(c.code) + "\">\n<h2>Empresa " + escape(c.code) + " — " +
       escape(c.name) + "</h2>\n";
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
         "<th>Soma CTB.TXT</th><th>Situação</th></tr>";
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      h += "<tr><td class=\"t\">" + yearLabel(it->first) + "</td>";
      countCells(h, it->second.entries);
      centsCells(h, it->second.amount);
      h += mark(it->second.differs()) + "</tr>";
    }
    h += "</table>\n";
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      h += "<h3>Contas — " + yearLabel(it->first) + "</h3>\n";
      h += "<table class=\"wide\"><tr><th class=\"t\">Conta</th><th>Débito legado</th><th>Débito CTB.TXT</th><th>Crédito legado</th>"
           "<th>Crédito CTB.TXT</th><th>Saldo legado</th><th>Saldo CTB.TXT</th></tr>";
      for (const auto* entry : it->second.sortedAccounts()) {
        const auto& [account, a] = *entry;
        h += "<tr><td class=\"t\">" + (account.empty() ? std::string("(em branco)") : escape(legacy::windows1252ToUtf8(account))) + "</td>";
        centsCells(h, a.debit);
        centsCells(h, a.credit);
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
  if (s.find_first_of(";\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// Spreadsheets read "1234567,89" as a number; the grouping dots would make it text.
std::string csvCents(Cents v) {
  std::string s = formatCents(v);
  s.erase(std::remove(s.begin(), s.end(), '.'), s.end());
  return s;
}

}  // namespace

std::vector<std::string> differenceLines(const Reconciliation& r) {
  std::vector<std::string> out;
  const auto counts = [&](const std::string& what, const Pair<std::int64_t>& p) {
    if (p.differs())
      out.push_back(what + ": " + count(p.legacy) + " nas tabelas, " + count(p.file) + " no CTB.TXT");
  };
  const auto cents = [&](const std::string& what, const Pair<Cents>& p) {
    if (p.differs())
      out.push_back(what + ": " + formatCents(p.legacy) + " nas tabelas, " + formatCents(p.file) + " no CTB.TXT");
  };
  if (r.fileMissing) out.push_back("CTB.TXT não encontrado");
  if (!r.fileError.empty()) out.push_back("CTB.TXT não pôde ser aberto: " + r.fileError);
  for (const std::string& e : r.legacyErrors) out.push_back(e);
  counts("Registro 070", r.chartStructure);
  counts("Histórico geral (080)", r.history);
  counts("Plano de contas geral (090)", r.chart);
  counts("Lançamentos padrão gerais (100)", r.standard);
  for (const std::string& m : r.invalidSamples) out.push_back("CTB.TXT, " + m);
  for (const auto& [code, c] : r.companies) {
    const std::string company = "Empresa " + code;
    counts(company + ", registro 500", c.companyLines);
    counts(company + ", registro 506", c.representative);
    counts(company + ", histórico (520)", c.history);
    counts(company + ", plano de contas (530)", c.chart);
    counts(company + ", lançamentos padrão (540)", c.standard);
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      const std::string year = company + ", " + yearLabel(it->first);
      counts(year + ", lançamentos", it->second.entries);
      cents(year + ", soma dos valores", it->second.amount);
      for (const auto* entry : it->second.sortedAccounts()) {
        const auto& [account, a] = *entry;
        const std::string where = year + ", conta " + legacy::windows1252ToUtf8(account);
        cents(where + ", débito", a.debit);
        cents(where + ", crédito", a.credit);
      }
    }
  }
  return out;
}

std::string yearLabel(int year) { return year == 0 ? "sem data" : std::to_string(year); }

std::string htmlReport(const Reconciliation& r) {
  std::string h;
  h.reserve(1 << 16);
  h += "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<title>Conferência da migração — CTB.TXT</title>\n";
  h += kStyle;
  h += "</head>\n<body>\n<h1>Conferência da migração</h1>\n";
  if (!r.codepageNote.empty()) h += "<p class=\"banner diff\">" + escape(r.codepageNote) + ".</p>\n";
  h += "<p>Tabelas do sistema antigo em <b>" + escape(r.directory) + "</b> comparadas com o arquivo <b>" +
       escape(r.directory + "CTB.TXT") + "</b> lido de volta.</p>\n";
  h += "<p>Textos das tabelas lidos na página de código <b>" +
       escape(std::string(r.codepage == legacy::Codepage::None ? "nenhuma (Windows-1252, bytes como estão)"
                                                               : legacy::codepageName(r.codepage))) +
       "</b>.</p>\n";
  const bool ok = r.allMatch();
  h += std::string("<div class=\"banner ") + (ok ? "ok\">Tudo confere: o CTB.TXT traz exatamente o que as tabelas antigas guardam."
                                               : "diff\">Há diferenças: veja as células marcadas em vermelho.") + "</div>\n";
  if (r.fileMissing) h += "<p class=\"banner diff\">O arquivo CTB.TXT não foi encontrado.</p>\n";
  if (!r.fileError.empty())
    h += "<p class=\"banner diff\">O arquivo CTB.TXT não pôde ser aberto: " + escape(r.fileError) + ".</p>\n";
  for (const std::string& e : r.legacyErrors) h += "<p class=\"banner diff\">" + escape(e) + "</p>\n";

  h += "<h2>Resumo</h2>\n<table><tr><th class=\"t\"></th><th>Tabelas antigas</th><th>CTB.TXT</th><th>Situação</th></tr>";
  Pair<std::int64_t> companies;
  for (const auto& [code, c] : r.companies) {
    companies.legacy += c.companyLines.legacy > 0;
    companies.file += c.companyLines.file > 0;
  }
  Pair<std::int64_t> years;
  std::int64_t warnings = r.generalWarnings.total();
  for (const auto& [code, c] : r.companies) {
    warnings += c.warnings.total();
    for (const auto& [year, y] : c.years) {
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
  if (!r.invalidSamples.empty()) {
    h += "<ul class=\"note\">";
    for (const std::string& m : r.invalidSamples) h += "<li>" + escape(m) + "</li>";
    h += "</ul>\n";
  }

  h += "<h2>Empresas</h2>\n<table class=\"wide\"><tr><th class=\"t\">Empresa</th><th class=\"t\">Razão social</th><th>Anos</th>"
       "<th>Lançamentos legado</th><th>Lançamentos CTB.TXT</th><th>Soma legado</th><th>Soma CTB.TXT</th>"
       "<th>Avisos</th><th>Situação</th></tr>";
  for (const auto& [code, c] : r.companies) {
    Pair<std::int64_t> entries;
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
       "Saldo = débitos − créditos.</p>\n";
  for (const auto& [code, c] : r.companies) companySection(h, c);
  h += "</body>\n</html>\n";
  return h;
}

std::string csvReport(const Reconciliation& r) {
  std::string out = "\xEF\xBB\xBF";
  out += "Empresa;Razão social;Ano;Conta;Débito legado;Débito CTB.TXT;Crédito legado;Crédito CTB.TXT;"
         "Saldo legado;Saldo CTB.TXT;Situação\r\n";
  for (const auto& [code, c] : r.companies) {
    for (auto it = c.years.rbegin(); it != c.years.rend(); ++it) {
      for (const auto* entry : it->second.sortedAccounts()) {
        const auto& [account, a] = *entry;
        out += csvField(code) + ";" + csvField(c.name) + ";" + yearLabel(it->first) + ";" +
               csvField(legacy::windows1252ToUtf8(account)) + ";" + csvCents(a.debit.legacy) + ";" +
               csvCents(a.debit.file) + ";" + csvCents(a.credit.legacy) + ";" + csvCents(a.credit.file) + ";" +
               csvCents(a.legacyBalance()) + ";" + csvCents(a.fileBalance()) + ";" +
               (a.differs() ? "diferença" : "confere") + "\r\n";
      }
    }
  }
  return out;
}

}  // namespace reconcile
