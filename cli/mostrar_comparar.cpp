// ctbgen --mostrar and --comparar: lines of CTB.TXT field by field, and two files side by side.

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/line_fields.h"
#include "cli/readback_commands.h"
#include "cli/table_output.h"
#include "reconcile/line_file.h"

namespace cli {

namespace {

constexpr std::size_t kCodeColumn = 3;  // columns 4-8 of 500 and 506: the company code

bool openOrSay(reconcile::LineFile& file, const std::string& path) {
  if (file.open(path)) return true;
  std::fprintf(stderr, "Arquivo %s não encontrado ou sem permissão de leitura.\n", path.c_str());
  return false;
}

// A range of line numbers: "12" or "12-40".
struct LineRange {
  std::int64_t first = 0, last = 0;
};

bool parseRange(const std::string& text, LineRange& out) {
  const std::size_t dash = text.find('-');
  try {
    std::size_t used = 0;
    out.first = std::stoll(text.substr(0, dash), &used);
    if (used != (dash == std::string::npos ? text.size() : dash)) return false;
    out.last = dash == std::string::npos ? out.first : std::stoll(text.substr(dash + 1), &used);
    if (dash != std::string::npos && used != text.size() - dash - 1) return false;
  } catch (const std::exception&) {
    return false;
  }
  return out.first >= 1 && out.last >= out.first;
}

std::string fiveDigits(const std::string& code) {
  std::string digits = code;
  while (digits.size() < 5) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

int mostrar(int argc, char** argv) {
  CLI::App app{
      "Mostra linhas de um CTB.TXT campo a campo (colunas, campo, valor), pelos layouts dos\n"
      "registros. Sem seleção, mostra todas. Seleções de tipos diferentes se somam (linha E\n"
      "tipo E empresa); várias do mesmo tipo valem qualquer uma. Num terminal, uma tabela\n"
      "alinhada; redirecionado, linhas separadas por tabulação.\n",
      "--mostrar"};
  readbackHelp(app);
  std::string path;
  std::vector<std::string> ranges, types, companies;
  bool all = false;
  app.add_option("ARQUIVO", path, "O CTB.TXT, ou o diretório em que ele está")->required()->type_name("");
  app.add_option("--linha", ranges, "Número da linha, ou intervalo N-M (pode repetir)")->type_name("N|N-M");
  app.add_option("--tipo", types, "Tipo de registro, como 500 ou 550 (pode repetir)")->type_name("TIPO");
  app.add_option("--empresa", companies, "Código da empresa (pode repetir)")->type_name("CODIGO");
  app.add_flag("--todos", all, "Mostra também os campos fixos, brancos e zeros que estão como devem");
  app.footer("Exemplo: ctbgen --mostrar /dados/ctb --empresa 27 --tipo 550 --linha 1-200\n");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kExitUsage;
  }
  std::vector<LineRange> lineRanges;
  for (const std::string& r : ranges) {
    LineRange range;
    if (!parseRange(r, range)) {
      std::fprintf(stderr, "ctbgen --mostrar: intervalo de linhas inválido: %s\n", r.c_str());
      return kExitUsage;
    }
    lineRanges.push_back(range);
  }
  std::set<std::string> companySet;
  for (const std::string& c : companies) companySet.insert(fiveDigits(c));
  const std::set<std::string> typeSet(types.begin(), types.end());
  std::int64_t lastWanted = 0;
  for (const LineRange& r : lineRanges) lastWanted = std::max(lastWanted, r.last);

  reconcile::LineFile file;
  const std::string filePath = integrationFilePath(path);
  if (!openOrSay(file, filePath)) return kExitUsage;
  TableOutput out(stdout, isTerminal(stdout), {"Linha", "Tipo", "Empresa", "Colunas", "Campo", "Valor"});
  std::string_view line;
  std::string company;
  std::int64_t shown = 0;
  while (file.next(line)) {
    const std::int64_t n = file.number();
    if (!lineRanges.empty() && n > lastWanted) break;  // nothing after the last range is wanted
    const std::string type(line.substr(0, 3));
    if (type == "500" && line.size() >= kCodeColumn + 5) company = std::string(line.substr(kCodeColumn, 5));
    const bool inRange = lineRanges.empty() || std::any_of(lineRanges.begin(), lineRanges.end(), [&](const LineRange& r) {
                           return n >= r.first && n <= r.last;
                         });
    if (!inRange || (!typeSet.empty() && !typeSet.count(type)) || (!companySet.empty() && !companySet.count(company)))
      continue;
    ++shown;
    const std::string number = std::to_string(n);
    const std::vector<LineField> fields = lineFields(line);
    if (fields.empty()) {
      out.add({number, shownValue(type), company, columnsText(1, static_cast<int>(line.size())), "(tipo desconhecido)",
               shownValue(line)});
      continue;
    }
    for (const LineField& f : fields) {
      if (f.filler && f.intact && !all) continue;
      std::string name = f.name;
      if (!f.intact) name += " (fora do layout)";
      out.add({number, type, company, columnsText(f.first, f.width), name, shownValue(f.text)});
    }
    if (line.size() != 1200 || !file.endedInCrLf())
      out.add({number, type, company, "", "(linha)",
               std::to_string(line.size()) + " caracteres" + (file.endedInCrLf() ? "" : ", sem CR LF")});
  }
  out.flush();
  if (shown == 0) std::fprintf(stderr, "Nenhuma linha selecionada em %s.\n", filePath.c_str());
  return 0;
}

int comparar(int argc, char** argv) {
  CLI::App app{
      "Compara dois CTB.TXT campo a campo: para cada linha diferente, os campos que diferem\n"
      "(linha, tipo de registro, campo, colunas, o valor de cada arquivo), e no fim um resumo\n"
      "por tipo de registro. Num terminal, uma tabela alinhada; redirecionado, linhas\n"
      "separadas por tabulação.\n",
      "--comparar"};
  readbackHelp(app);
  std::string pathA, pathB;
  app.add_option("A", pathA, "O primeiro CTB.TXT (ou o diretório em que ele está)")->required()->type_name("");
  app.add_option("B", pathB, "O segundo")->required()->type_name("");
  app.footer(
      "Códigos de saída:\n"
      "  0  os arquivos são iguais\n"
      "  1  há diferenças\n"
      "  2  uso incorreto ou arquivo não encontrado\n"
      "\n"
      "Exemplo: ctbgen --comparar antigo/CTB.TXT novo/CTB.TXT\n");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kExitUsage;
  }
  reconcile::LineFile a, b;
  if (!openOrSay(a, integrationFilePath(pathA)) || !openOrSay(b, integrationFilePath(pathB))) return kExitUsage;

  struct TypeSummary {
    std::int64_t lines = 0, differing = 0, onlyA = 0, onlyB = 0;
  };
  std::map<std::string, TypeSummary> summary;
  const bool terminal = isTerminal(stdout);
  TableOutput out(stdout, terminal, {"Linha", "Tipo", "Campo", "Colunas", "Valor em A", "Valor em B"});
  std::string_view la, lb;
  bool differs = false;
  for (;;) {
    const bool hasA = a.next(la), hasB = b.next(lb);
    if (!hasA && !hasB) break;
    const std::int64_t n = hasA ? a.number() : b.number();
    const std::string number = std::to_string(n);
    if (!hasA || !hasB) {
      differs = true;
      const std::string_view only = hasA ? la : lb;
      const std::string type(only.substr(0, 3));
      ++(hasA ? summary[type].onlyA : summary[type].onlyB);
      out.add({number, shownValue(type), "(linha só em " + std::string(hasA ? "A" : "B") + ")", "",
               hasA ? shownValue(only.substr(0, 60)) : "", hasB ? shownValue(only.substr(0, 60)) : ""});
      continue;
    }
    const std::string type(la.substr(0, 3));
    TypeSummary& s = summary[type];
    ++s.lines;
    if (la == lb && a.endedInCrLf() == b.endedInCrLf()) continue;
    differs = true;
    ++s.differing;
    if (la.substr(0, 3) != lb.substr(0, 3) || la.size() != lb.size()) {
      out.add({number, shownValue(type) + "/" + shownValue(lb.substr(0, 3)), "(linha inteira)",
               columnsText(1, static_cast<int>(std::max(la.size(), lb.size()))),
               shownValue(la.substr(0, 60)), shownValue(lb.substr(0, 60))});
      continue;
    }
    const std::vector<LineField> fa = lineFields(la), fb = lineFields(lb);
    if (fa.empty()) {
      out.add({number, shownValue(type), "(tipo desconhecido)", columnsText(1, static_cast<int>(la.size())),
               shownValue(la.substr(0, 60)), shownValue(lb.substr(0, 60))});
      continue;
    }
    for (std::size_t i = 0; i < fa.size(); ++i)
      if (fa[i].text != fb[i].text)
        out.add({number, type, fa[i].name, columnsText(fa[i].first, fa[i].width), shownValue(fa[i].text),
                 shownValue(fb[i].text)});
    if (a.endedInCrLf() != b.endedInCrLf())
      out.add({number, type, "(fim de linha)", "", a.endedInCrLf() ? "CR LF" : "LF", b.endedInCrLf() ? "CR LF" : "LF"});
  }
  out.flush();

  // Piped, stdout holds only the differing fields; the summary goes to stderr.
  std::FILE* summaryOut = terminal ? stdout : stderr;
  std::fflush(stdout);
  std::fprintf(summaryOut, "\nResumo por tipo de registro:\n");
  TableOutput totals(summaryOut, true, {"Tipo", "Linhas", "Diferentes", "Só em A", "Só em B"});
  for (const auto& [type, s] : summary)
    totals.add({shownValue(type), std::to_string(s.lines), std::to_string(s.differing), std::to_string(s.onlyA),
                std::to_string(s.onlyB)});
  totals.flush();
  std::fprintf(summaryOut, "%s\n", differs ? "Os arquivos são diferentes." : "Os arquivos são iguais.");
  std::fflush(stdout);
  return differs ? 1 : 0;
}

}  // namespace cli
