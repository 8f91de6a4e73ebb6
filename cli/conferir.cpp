// ctbgen --conferir: the reconciliation of the legacy tables with CTB.TXT, on the console.

#include <cstdio>
#include <optional>
#include <string>

#include "cli/codepage_choice.h"
#include "cli/console_admission.h"
#include "cli/console_run.h"
#include "cli/readback_commands.h"
#include "generator/run.h"
#include "reconcile/conferencia.h"
#include "reconcile/report.h"

namespace cli {

// Runs in a fixed order: options, admission, code page, optional generation, reconciliation,
// report files, console summary. Bad options or a refused directory return early. From the
// reconciliation on, the whole summary is printed even when the report files could not be written,
// and only then is the exit code chosen.
int conferir(int argc, char** argv, legacy::FileIo& io) {
  CLI::App app{
      "Confere cada linha do CTB.TXT de DIR, campo a campo, com a linha que as tabelas do\n"
      "sistema antigo dão, lidas como a geração as lê (as tabelas só são lidas; nada é\n"
      "criado), e os totais por empresa, ano e conta. Faz o inventário das tabelas: cada\n"
      "tabela encontrada, também os DIARIO.DBF dos diretórios das empresas que a geração\n"
      "não lê, com os registros lidos, excluídos e não lidos. Grava DIR/" + std::string(reconcile::kHtmlName) +
          "\n(relatório para imprimir, com resumo e uma seção por empresa) e DIR/" + std::string(reconcile::kCsvName) +
          "\n(planilha com uma coluna de seção) e lista as diferenças na saída padrão.\n",
      "ctbgen --conferir"};
  portugueseHelp(app);
  std::string directory, codepageName, reportDirectory;
  bool run = false, withoutFingerprints = false;
  app.add_option("DIR", directory, "Diretório raiz das tabelas, onde está o CTB.TXT")->required()->type_name("");
  addCodepageOption(app, codepageName);
  app.add_flag("--gerar", run, "Gera o CTB.TXT antes de conferir (como ctbgen DIR)");
  app.add_option("--relatorio", reportDirectory,
                 "Grava os dois relatórios em RELDIR em vez de DIR (um arquivo desses nomes que não foi\n"
                 "gravado por este programa nunca é substituído)")
      ->type_name("RELDIR");
  app.add_flag("--sem-sha256", withoutFingerprints,
               "Não calcula o SHA-256 do CTB.TXT e das tabelas no cabeçalho do relatório (num arquivo\n"
               "de 1 GB, o cálculo leva mais que a conferência inteira)");
  app.footer(
      "Códigos de saída:\n"
      "  0  tudo confere: cada registro de cada tabela encontrada está no CTB.TXT (também\n"
      "     \"confere, com N perdas\": cada linha é a que as tabelas dão, e as perdas, entre\n"
      "     elas os registros não lidos, são listadas à parte)\n"
      "  1  há diferenças (ou o CTB.TXT falta, a geração falhou ou a saída padrão não\n"
      "     pôde ser escrita)\n"
      "  2  uso incorreto, diretório que não pode ser usado ou relatório não gravado (um\n"
      "     CONFERENCIA.html ou .csv que não é deste programa não é substituído)\n"
      "\n"
      "Exemplo: ctbgen --conferir --codepage cp850 /dados/ctb\n");
  // A negative code means go on. Zero or more is already the exit code, so a 0 from the parser
  // ends the run here as well.
  if (const int code = parseArguments(app, argc, argv); code >= 0) return code;
  // The same admission as `ctbgen DIR`: a directory the run refuses is neither generated in nor
  // reported on.
  const std::optional<std::string> admitted = admitOnConsole(directory, io);
  // admitOnConsole has already written the refusal to stderr, so only the exit code is left to
  // give.
  if (!admitted) return kExitUsage;
  // The page is chosen once, before the generation, so that the generation and the reconciliation
  // read the tables with the same one.
  const CodepageChoice choice = chooseCodepage(codepageName, *admitted, io);
  tellBeforeRun(choice);
  // A reference into `choice`, as is the survey pointer passed below: `choice` has to stay alive
  // and unchanged until the reconciliation returns.
  const legacy::CodepagePlan& codepage = choice.page;
  // Without --gerar the && stops before the generation and CTB.TXT is taken as it stands. Only
  // kExitFailed brings the message; a run completed with warnings goes on without one. A failed
  // generation does not stop the reconciliation either.
  if (run && generateOnConsole(*admitted, generator::RunOptions{codepage}, io) == kExitFailed) {
    std::fprintf(stderr, "ctbgen --conferir: a geração não foi concluída; a conferência mostra o que foi gravado.\n");
  }

  // The lists that outgrow memory wait for the spreadsheet beside the reports.
  reconcile::ListBounds bounds;
  // Only a pointer is kept here; the FileIo belongs to the caller and outlives this function.
  bounds.io = &io;
  // reportDirectory is still empty when --relatorio was not given. The same value goes to
  // writeReportFiles below; change both together, or the waiting lists and the reports part ways.
  bounds.directory = reconcile::reportPlace(*admitted, reportDirectory);
  // The flag is turned round: fingerprints are calculated unless --sem-sha256 was given. The
  // survey is passed as null when there is none, which is the case when a page was named.
  const reconcile::Reconciliation r =
      reconcile::reconcileDirectory(*admitted, codepage, io, !withoutFingerprints, bounds,
                                    choice.survey ? &*choice.survey : nullptr);
  // A failure here is only kept in `files` and told after the summary, so the differences still
  // reach stdout when no report could be stored.
  const reconcile::ConferenciaResult files = reconcile::writeReportFiles(r, reportDirectory, io);
  const auto entries = r.totalEntries();
  const auto amount = r.totalAmount();
  // The total adds the general warnings and those of each company: 2 general ones and two
  // companies with 3 and 0 give 5.
  std::int64_t warnings = r.generalWarnings.total();
  for (const auto& [code, c] : r.companies) warnings += c.warnings.total();
  std::printf("Conferência de %s\n", r.directory.c_str());
  if (!r.codepageNote.empty()) std::printf("%s\n", r.codepageNote.c_str());
  std::printf("Empresas: %zu\n", r.companies.size());
  // The casts match %lld on platforms where the 64-bit integer type is long rather than long long.
  std::printf("Lançamentos: %lld nas tabelas, %lld no CTB.TXT\n", static_cast<long long>(entries.legacy),
              static_cast<long long>(entries.file));
  std::printf("Soma dos valores: %s nas tabelas, %s no CTB.TXT\n", reconcile::formatCents(amount.legacy).c_str(),
              reconcile::formatCents(amount.file).c_str());
  std::printf("Avisos da leitura: %lld\n", static_cast<long long>(warnings));
  for (const std::string& line : reconcile::differenceLines(r)) std::printf("Diferença: %s\n", line.c_str());
  std::printf("Linhas conferidas campo a campo: %lld; linhas que diferem: %lld\n",
              static_cast<long long>(r.fileLines), static_cast<long long>(r.linesThatDiffer()));
  std::printf("Tabelas encontradas: %zu; registros não lidos: %lld\n", r.tables.size(),
              static_cast<long long>(r.recordsNotRead()));
  // Tables read in full are left out of this list, though they count in the number of tables
  // printed above.
  for (const reconcile::TableFound& t : r.tables)
    if (t.notRead > 0)
      std::printf("Não lidos: %s: %lld registro(s) (cabeçalho: %lld): %s\n", t.name.c_str(),
                  static_cast<long long>(t.notRead), static_cast<long long>(t.counted), t.why.c_str());
  std::printf("Perdas: %lld\n", static_cast<long long>(r.losses()));
  std::printf("Resultado: %s\n", reconcile::verdict(r).c_str());
  // A report that was not written outranks the comparison: the exit code is 2 even if everything
  // matches.
  if (!files.written) {
    std::fprintf(stderr, "%s\n", files.error.text.c_str());
    return kExitUsage;
  }
  std::printf("Relatório: %s\nPlanilha: %s\n", files.htmlPath.c_str(), files.csvPath.c_str());
  return r.allMatch() ? 0 : 1;
}

}  // namespace cli
