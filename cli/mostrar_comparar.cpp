// ctbgen --mostrar and --comparar: lines of CTB.TXT field by field, and two files side by side.

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/comparison.h"
#include "cli/line_fields.h"
#include "cli/readback_commands.h"
#include "cli/console_display.h"
#include "cli/table_output.h"

namespace cli {

namespace {

// A range of line numbers: "12" or "12-40".
struct LineRange {
  std::int64_t first = 0, last = 0;
};

// Takes the whole text or nothing: "12" gives 12 to 12 and "12-40" gives 12 to 40. An empty side,
// as in "-5" or "12-", and a number too large both make stoll throw, which counts as a refusal. On
// false, `out` may already be partly written.
bool parseRange(const std::string& text, LineRange& out) {
  const std::size_t dash = text.find('-');
  try {
    std::size_t used = 0;
    out.first = std::stoll(text.substr(0, dash), &used);
    // stoll stops quietly at the first character it cannot use, so the count it consumed must
    // cover the whole piece: "12x" uses 2 of 3 characters and is refused.
    if (used != (dash == std::string::npos ? text.size() : dash)) return false;
    out.last = dash == std::string::npos ? out.first : std::stoll(text.substr(dash + 1), &used);
    if (dash != std::string::npos && used != text.size() - dash - 1) return false;
  } catch (const std::exception&) {
    return false;
  }
  // Lines count from 1, so "0" is refused, and so is a reversed range such as "40-12".
  return out.first >= 1 && out.last >= out.first;
}

// A company code as the file holds it in columns 4-8: five digits with leading zeros, or, for a
// negative code, "-" and four ("-7" is "-0007"). Empty when the text is no such code.
std::optional<std::string> companyColumns(const std::string& code) {
  const bool negative = !code.empty() && code[0] == '-';
  std::string digits = code.substr(negative ? 1 : 0);
  const std::size_t width = negative ? 4 : 5;
  // A lone "-" leaves no digits, and "000027" is refused although its value would fit. Past this
  // check the size never exceeds the width, so the subtraction that pads with zeros cannot wrap:
  // "27" gets three and becomes "00027".
  if (digits.empty() || digits.size() > width ||
      digits.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  digits.insert(0, width - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

// A line as a LineReader gave it, and the bytes [start, end) of the file it came from, its line end
// included.
struct RawLine {
  // Both are borrowed: a RawLine is good only until the reader fills the same ReadLine again.
  legacy::ReadFile& file;
  const generator::ReadLine& line;
  std::uint64_t start, end;
  // Whether the reader holds the whole line: its text and at most CR LF are all its bytes. A line
  // longer than the reader's buffer is held only in its first columns.
  bool held() const { return end - start <= line.text().size() + 2; }
};

struct LineComparison {
  // Stays false on every early return of compareLines, a failed read included, so `unreadable` has
  // to be looked at first.
  bool equal = false;
  std::string_view endA, endB;  // the line ends, by name
  // Points at one of the two arguments of compareLines, so the caller can tell which file failed
  // by comparing addresses.
  const RawLine* unreadable = nullptr;  // the line whose file could not be read
};

// The bytes that ended a line: "CR LF", "LF", "CR" (a CR at the end of the file, with no LF) or
// "nenhum" (the end of the file). Nothing when the file could not be read.
std::optional<std::string_view> lineEnd(const RawLine& l) {
  // For a held line, the bytes beyond its text are its line end. For a longer one that difference
  // says nothing, so 2 merely keeps it from returning as "nenhum" here and sends it on to read its
  // last bytes from the file.
  const std::uint64_t extra = l.held() ? l.end - l.start - l.line.text().size() : 2;
  if (extra == 0) return "nenhum";
  if (l.held() && extra == 2) return "CR LF";  // the reader takes off one CR, and only before its LF
  char last[2] = {};
  // An empty line ended by a lone LF is a single byte, so no more than the line's own bytes are
  // read; otherwise the end of the previous line would be taken in.
  const std::uint64_t n = std::min<std::uint64_t>(2, l.end - l.start);
  if (l.file.readAt(l.end - n, last, n) != static_cast<std::int64_t>(n)) return std::nullopt;
  if (n == 2 && last[0] == '\r' && last[1] == '\n') return "CR LF";
  if (last[n - 1] == '\n') return "LF";
  if (last[n - 1] == '\r') return "CR";
  // Reached by a line too long to be held that stops at the end of the file with no line end.
  return "nenhum";
}

// Whether two lines are the same bytes, their line ends included: as held when the reader holds
// both whole, otherwise in the files, so that no difference past a reader's buffer goes unseen.
// `unreadable` when a file could not be read.
LineComparison compareLines(const RawLine& a, const RawLine& b) {
  LineComparison c;
  const std::optional<std::string_view> endA = lineEnd(a), endB = lineEnd(b);
  // When both files fail, A is the one named.
  c.unreadable = !endA ? &a : !endB ? &b : nullptr;
  if (c.unreadable != nullptr) return c;
  c.endA = *endA;
  c.endB = *endB;
  // Different lengths settle it without reading the contents. The line ends are already filled in
  // by now, so the caller can still report them: 1202 bytes in CR LF against 1201 in LF.
  if (a.end - a.start != b.end - b.start) return c;
  if (a.held() && b.held()) {
    // Equal length and equal text are not enough: a last line ended by LF and one ended by CR
    // match in both, and only the names of their ends differ.
    c.equal = a.line.text() == b.line.text() && c.endA == c.endB;
    return c;
  }
  // Lines that are not held are compared in pieces of 64 KiB, so memory use does not grow with the
  // length of the line.
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  std::vector<char> pa(kPiece), pb(kPiece);
  for (std::uint64_t at = 0, size = a.end - a.start; at < size; at += kPiece) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at));
    // A short count is treated as a failure, since the range lies inside what the reader has
    // already passed. B is read only when A's piece arrived whole.
    c.unreadable = a.file.readAt(a.start + at, pa.data(), n) != static_cast<std::int64_t>(n)   ? &a
                   : b.file.readAt(b.start + at, pb.data(), n) != static_cast<std::int64_t>(n) ? &b
                                                                                               : nullptr;
    if (c.unreadable != nullptr) return c;
    if (std::memcmp(pa.data(), pb.data(), n) != 0) return c;
  }
  c.equal = true;
  return c;
}

}  // namespace

// Checks every selection before the file is opened, so a bad range or company code ends the
// command with no row written. Then it reads the file once, in order, and writes for each selected
// line its fields, its problems and its losses.
int mostrar(int argc, char** argv, legacy::FileIo& io) {
  CLI::App app{
      "Mostra linhas de um CTB.TXT campo a campo (colunas, campo, valor), pelos layouts dos\n"
      "registros. Sem seleção, mostra todas. Seleções de tipos diferentes se somam (linha E\n"
      "tipo E empresa); várias do mesmo tipo valem qualquer uma. Num terminal, uma tabela\n"
      "alinhada; redirecionado, linhas separadas por tabulação.\n",
      "ctbgen --mostrar"};
  portugueseHelp(app);
  std::string path;
  std::vector<std::string> ranges, types, companies;
  bool all = false;
  app.add_option("ARQUIVO", path, "O CTB.TXT, ou o diretório em que ele está")->required()->type_name("");
  app.add_option("--linha", ranges, "Número da linha, ou intervalo N-M (pode repetir)")->type_name("N|N-M");
  app.add_option("--tipo", types, "Tipo de registro, como 500 ou 550 (pode repetir)")->type_name("TIPO");
  app.add_option("--empresa", companies, "Código da empresa (pode repetir)")->type_name("CODIGO");
  app.add_flag("--todos", all, "Mostra também os campos fixos, brancos e zeros que estão como devem");
  app.footer(
      "Códigos de saída:\n"
      "  0  as linhas selecionadas foram mostradas (ou nenhuma foi selecionada)\n"
      "  2  uso incorreto, arquivo não encontrado ou que não pôde ser lido até o fim\n"
      "\n"
      "Exemplo: ctbgen --mostrar /dados/ctb --empresa 27 --tipo 550 --linha 1-200\n");
  if (const int code = parseArguments(app, argc, argv); code >= 0) return code;
  std::vector<LineRange> lineRanges;
  for (const std::string& r : ranges) {
    LineRange range;
    if (!parseRange(r, range)) {
      std::fprintf(stderr, "ctbgen --mostrar: intervalo de linhas inválido: %s\n", r.c_str());
      return kExitUsage;
    }
    lineRanges.push_back(range);
  }
  // Holds the codes in the form of the file's columns, so that "27" and "00027" select the same
  // company and each line needs only a text lookup.
  std::set<std::string> companySet;
  for (const std::string& c : companies) {
    const std::optional<std::string> columns = companyColumns(c);
    if (!columns) {
      std::fprintf(stderr, "ctbgen --mostrar: código de empresa inválido: %s\n", c.c_str());
      return kExitUsage;
    }
    companySet.insert(*columns);
  }
  // Types are not checked against the known ones: a type that no line has simply selects nothing.
  const std::set<std::string> typeSet(types.begin(), types.end());
  // Remains 0 when no range was given, which is why the test in the loop first asks whether there
  // are ranges.
  std::int64_t lastWanted = 0;
  for (const LineRange& r : lineRanges) lastWanted = std::max(lastWanted, r.last);

  const std::string filePath = integrationFilePath(path, io);
  const auto file = openIntegrationFile(filePath, io);
  if (!file) return kExitUsage;
  generator::LineReader reader(*file);
  generator::ReadLine line;
  TableOutput out(stdout, isTerminal(stdout), {"Linha", "Tipo", "Empresa", "Colunas", "Campo", "Valor"});
  std::int64_t shown = 0;
  while (reader.next(line)) {
    const auto n = static_cast<std::int64_t>(line.number());
    if (!lineRanges.empty() && n > lastWanted) break;  // nothing after the last range is wanted
    const std::string type = typeText(line);
    const std::string columns(line.companyCode());
    const bool inRange = lineRanges.empty() || std::any_of(lineRanges.begin(), lineRanges.end(), [&](const LineRange& r) {
                           return n >= r.first && n <= r.last;
                         });
    // An empty selection sets no condition. Within one kind any match is enough, while the kinds
    // must all agree: with --empresa 27 --tipo 550, a 500 line of company 27 is skipped.
    if (!inRange || (!typeSet.empty() && !typeSet.count(type)) || (!companySet.empty() && !companySet.count(columns)))
      continue;
    ++shown;
    // The raw columns serve the selection above; only this escaped form goes to the table.
    const std::string company = shownValue(columns);
    const std::string number = std::to_string(n);
    // A line without fields would otherwise leave no trace of its content, so its whole text
    // becomes one row.
    if (line.fields().empty())
      out.add({number, type, company, columnsText(1, static_cast<int>(line.text().size())), "(linha)",
               shownValue(line.text())});
    for (const generator::ReadField& f : line.fields()) {
      if (f.kind == generator::ValueKind::Fixed && f.valid && f.first() != 1 && !all) continue;
      // A loss mark takes precedence: a marked field reads "(perda)" even if it is also not valid.
      const char* state = f.mark != generator::FormatProblem::None ? " (perda)" : f.valid ? "" : " (inválido)";
      out.add({number, type, company, columnsText(f.first(), f.width()), fieldName(f) + state, shownValue(f.text)});
    }
    for (const generator::LineProblem& p : line.problems())
      out.add({number, type, company, "", "(problema)", generator::describeProblem(p)});
    for (const generator::LineLoss& l : line.losses())
      out.add({number, type, company, "", "(perda)", generator::describeLoss(l)});
  }
  // The rows collected so far go out before any error is told, so a failed read still shows the
  // lines that came before it.
  out.flush();
  if (reader.readFailed()) {
    std::fprintf(stderr, "Erro de leitura em %s: as linhas seguintes não foram mostradas.\n", filePath.c_str());
    return kExitUnreadable;
  }
  // Selecting nothing is not an error: the note goes to stderr and the exit code is still 0.
  if (shown == 0) std::fprintf(stderr, "Nenhuma linha selecionada em %s.\n", filePath.c_str());
  return 0;
}

int comparar(int argc, char** argv, legacy::FileIo& io) {
  CLI::App app{
      "Compara dois CTB.TXT campo a campo: para cada linha diferente, os campos que diferem\n"
      "(linha, tipo de registro, campo, colunas, o valor de cada arquivo), e no fim um resumo\n"
      "por tipo de registro. Num terminal, uma tabela alinhada; redirecionado, linhas\n"
      "separadas por tabulação.\n",
      "ctbgen --comparar"};
  portugueseHelp(app);
  std::string pathA, pathB;
  app.add_option("A", pathA, "O primeiro CTB.TXT (ou o diretório em que ele está)")->required()->type_name("");
  app.add_option("B", pathB, "O segundo")->required()->type_name("");
  app.footer(
      "Códigos de saída:\n"
      "  0  os arquivos são iguais\n"
      "  1  há diferenças\n"
      "  2  uso incorreto, arquivo não encontrado ou que não pôde ser lido até o fim\n"
      "\n"
      "Exemplo: ctbgen --comparar antigo/CTB.TXT novo/CTB.TXT\n");
  if (const int code = parseArguments(app, argc, argv); code >= 0) return code;
  return compareFiles(integrationFilePath(pathA, io), integrationFilePath(pathB, io), io, stdout, stderr);
}

// Walks both files in step, line n of A against line n of B, and never realigns them: after a line
// inserted in one file, the following lines are compared with shifted partners. Rows are written
// for differences only, and the summary and the verdict come only when both files were read to
// their end.
int compareFiles(const std::string& pathA, const std::string& pathB, legacy::FileIo& io, std::FILE* out,
                 std::FILE* err) {
  const auto fileA = openIntegrationFile(pathA, io);
  if (!fileA) return kExitUsage;
  const auto fileB = openIntegrationFile(pathB, io);
  if (!fileB) return kExitUsage;
  generator::LineReader a(*fileA), b(*fileB);
  generator::ReadLine la, lb;

  struct TypeSummary {
    std::int64_t lines = 0, differing = 0, onlyA = 0, onlyB = 0;
  };
  // Ordered by type text, which is also the order of the rows in the summary.
  std::map<std::string, TypeSummary> summary;
  const bool terminal = isTerminal(out);
  TableOutput table(out, terminal, {"Linha", "Tipo", "Campo", "Colunas", "Valor em A", "Valor em B"});
  bool differs = false;
  const std::string* unreadable = nullptr;  // the path of a file that could not be read to its end
  const auto head = [](const generator::ReadLine& l) { return shownValue(l.text().substr(0, 60)); };
  for (;;) {
    // The offset before next is where the line starts and the one after it is where the line ends,
    // line end included. Taken after next, the start would be lost.
    const std::uint64_t startA = a.offset(), startB = b.offset();
    const bool hasA = a.next(la), hasB = b.next(lb);
    // Tested before hasA and hasB, so that a file whose reading broke off is not taken for one
    // that is merely shorter.
    if (a.readFailed() || b.readFailed()) {
      unreadable = a.readFailed() ? &pathA : &pathB;
      break;
    }
    if (!hasA && !hasB) break;
    // Once one file has ended, the loop goes on until the other does too, giving each remaining
    // line a row of its own. It relies on next returning false again for the file that has ended.
    if (!hasA || !hasB) {
      differs = true;
      const generator::ReadLine& only = hasA ? la : lb;
      const std::string type = typeText(only);
      ++(hasA ? summary[type].onlyA : summary[type].onlyB);
      table.add({std::to_string(only.number()), type, "(linha só em " + std::string(hasA ? "A" : "B") + ")", "",
                 hasA ? head(la) : "", hasB ? head(lb) : ""});
      continue;
    }
    const std::string number = std::to_string(la.number());
    const std::string type = typeText(la);
    TypeSummary& s = summary[type];
    // Counts pairs of lines, under the type in A even when B's differs; lines found in one file
    // only are counted apart.
    ++s.lines;
    const RawLine ra{*fileA, la, startA, a.offset()}, rb{*fileB, lb, startB, b.offset()};
    const LineComparison same = compareLines(ra, rb);
    if (same.unreadable != nullptr) {
      unreadable = same.unreadable == &ra ? &pathA : &pathB;
      break;
    }
    if (same.equal) continue;
    differs = true;
    ++s.differing;
    const auto fa = la.fields(), fb = lb.fields();
    // The field loop below indexes fb by the size of fa, so it must see only lines of one type,
    // whose fields correspond. Lines not held whole are kept out as well, since a difference past
    // the buffer would show in no field.
    if (fa.empty() || fb.empty() || la.type() != lb.type() || !ra.held() || !rb.held()) {
      std::string types = type;
      if (typeText(lb) != type) types += '/' + typeText(lb);
      // The width is the byte count of the longer line with its line end, so a line of 1200
      // columns in CR LF shows as 1-1202.
      table.add({number, types, "(linha inteira)",
                 columnsText(1, static_cast<int>(std::max(ra.end - ra.start, rb.end - rb.start))), head(la), head(lb)});
      continue;
    }
    // One line may give several rows here, though it was counted once as differing.
    for (std::size_t i = 0; i < fa.size(); ++i)
      if (fa[i].text != fb[i].text)
        table.add({number, type, fieldName(fa[i]), columnsText(fa[i].first(), fa[i].width()), shownValue(fa[i].text),
                   shownValue(fb[i].text)});
    // A difference in the line end belongs to no field, so without this row such a line would
    // count as differing with nothing shown for it.
    if (same.endA != same.endB)
      table.add({number, type, "(fim de linha)", "", std::string(same.endA), std::string(same.endB)});
  }
  table.flush();
  // Neither summary nor verdict follows a failed read, since the counts would cover only part of
  // the files.
  if (unreadable != nullptr) {
    std::fflush(out);
    std::fprintf(err, "Erro de leitura em %s: a comparação não foi concluída.\n", unreadable->c_str());
    return kExitUnreadable;
  }

  // Piped, the output holds only the differing fields; the summary goes to `err`.
  std::FILE* summaryOut = terminal ? out : err;
  // Pushes the rows out before the summary, which may go to another stream and would otherwise
  // appear ahead of them when both lead to the same place.
  std::fflush(out);
  std::fprintf(summaryOut, "\nResumo por tipo de registro:\n");
  TableOutput totals(summaryOut, true, {"Tipo", "Linhas", "Diferentes", "Só em A", "Só em B"});
  for (const auto& [type, s] : summary)
    totals.add({type, std::to_string(s.lines), std::to_string(s.differing), std::to_string(s.onlyA),
                std::to_string(s.onlyB)});
  totals.flush();
  std::fprintf(summaryOut, "%s\n", differs ? "Os arquivos são diferentes." : "Os arquivos são iguais.");
  std::fflush(out);
  return differs ? 1 : 0;
}

}  // namespace cli
