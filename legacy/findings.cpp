/*
 * Turns the findings gathered while tables are read and written into Portuguese messages and into
 * counts of lost data. A Finding is one generic record whose detail, value and counts mean
 * something different for each kind, so the code that fills it and the cases here must agree on
 * every position. describe builds the full message and whyNotRead just the reason, both from the
 * same helpers. Apart from that, lossOf sorts each kind into a class of loss, lossCount says how
 * much one finding weighs, and lossSummary prints the totals kept in a LossCount.
 */
#include "legacy/findings.h"

#include <cstdio>

namespace legacy {

namespace {

// Two digits are written even for small values, so 0x1A and 0x05 line up. The parameter is
// unsigned because a negative char would be widened to a long run of F digits.
std::string hex(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(b));
  return text;
}

// A position that was not filled reads as 0, so a finding with too few counts gives a message with
// zeros and not a read past the end.
std::uint64_t count(const Finding& f, std::size_t i) { return i < f.counts.size() ? f.counts[i] : 0; }

// "arquivo P, registro R, coluna C, valor "V"": where a value of a record was found.
std::string atValue(const Finding& f) {
  return ": arquivo " + f.file + ", registro " + std::to_string(f.record) + ", coluna " + f.column + ", valor \"" +
         f.value + "\"";
}

// "P, registro R": where a line's source row is.
std::string atRecord(const Finding& f) { return f.file + ", registro " + std::to_string(f.record); }

std::string field(const Finding& f, const char* reason) {
  return atRecord(f) + ", campo " + f.column + ": valor \"" + f.value + "\" " + reason + ".";
}

// The detail holds the raw lost bytes, one per character. The bytes 0x81 and 0x8D give "Caracteres
// ... (bytes 0x81, 0x8D), trocados"; a single byte, or none, gives the singular forms.
std::string lostCharacters(const Finding& f) {
  std::string bytes;
  for (unsigned char b : f.detail) bytes += (bytes.empty() ? "" : ", ") + hex(b);
  const bool several = f.detail.size() > 1;
  return std::string(several ? "Caracteres" : "Caractere") + " sem equivalente no Windows-1252 (" +
         (several ? "bytes " : "byte ") + bytes + "), trocado" + (several ? "s" : "") + " por '?'" + atValue(f);
}

// "31 a 60", or "31" for one record.
std::string stretch(std::uint64_t first, std::uint64_t last) {
  return first == last ? std::to_string(first) : std::to_string(first) + " a " + std::to_string(last);
}

// The counts of a RecordsNotRead finding come in groups of four: cause, first record, last record,
// records lost. The sum takes positions 3, 7, 11 and so on; groups ending in 30 and 4 give 34.
std::uint64_t lostIn(const Finding& f) {
  std::uint64_t lost = 0;
  for (std::size_t i = 3; i < f.counts.size(); i += 4) lost += f.counts[i];
  return lost;
}

// "31 a 60 (why); 61 a 65 (why)": the stretches of a RecordsNotRead finding.
std::string stretches(const Finding& f) {
  std::string s;
  // The bound admits complete groups only, so a trailing group with fewer than four numbers is
  // left out and never read past the end.
  for (std::size_t i = 0; i + 4 <= f.counts.size(); i += 4) {
    const std::uint64_t first = f.counts[i + 1];
    const std::uint64_t last = f.counts[i + 2];
    if (i > 0) s += "; ";
    s += stretch(first, last);
    switch (f.counts[i]) {
      case Finding::EndMarker:
        s += " (marca de fim de arquivo 0x1A no lugar da marca de exclusão do registro " + std::to_string(first) +
             ", sem registros em seus lugares depois dela)";
        break;
      case Finding::FileEnds:
        s += " (contados no cabeçalho, mas o arquivo termina antes deles)";
        break;
      case Finding::PastCount: {
        // The stretch begins right after the last record the header counts, so first - 1 is that
        // count: a stretch from 61 means the header says 60.
        s += " (no arquivo, além dos " + std::to_string(first - 1) + " que o cabeçalho conta";
        // Deleted records lie in the stretch but are not lost: 61 to 65 with 4 lost gives 65 - 61
        // + 1 - 4 = 1. The numbers are unsigned, so the lost count must not exceed the length of
        // the stretch or the result wraps to a huge value.
        const std::uint64_t deleted = last - first + 1 - f.counts[i + 3];
        if (deleted > 0) s += "; " + std::to_string(deleted) + " deles excluído(s)";
        s += ")";
        break;
      }
      // An unknown cause still shows its range of records, just without a reason.
      default:
        break;
    }
  }
  return s;
}

std::string journalWhy(const Finding& f) {
  // The reason travels as the first character of the detail. An empty detail is read as '\0', and
  // a character that matches no case gives an empty reason. What value holds depends on the
  // reason: a directory name or a company code.
  switch (static_cast<Finding::JournalWhy>(f.detail.empty() ? '\0' : f.detail[0])) {
    case Finding::JournalWhy::CompanyDirectory:
      return "está no diretório da empresa, e os diários são lidos só nos diretórios dos anos 2010 a 2000";
    case Finding::JournalWhy::OtherDirectory:
      return "o diretório " + f.value + " não é um dos anos lidos (2010 a 2000)";
    case Finding::JournalWhy::NoRegisterRow:
      return "a empresa " + f.value + " não está no cadastro de empresas (EMPRESAS.DBF)";
    case Finding::JournalWhy::DeletedRow:
      return "o registro da empresa " + f.value + " no cadastro de empresas (EMPRESAS.DBF) está excluído";
    case Finding::JournalWhy::CaseTwin:
      return "outro de mesmo nome, com outras maiúsculas e minúsculas, é o lido";
  }
  return {};
}

std::string recordsNotRead(const Finding& f) {
  return "Registros não lidos de " + f.file + ": " + stretches(f) + ": " + std::to_string(lostIn(f)) +
         " registro(s) perdido(s).";
}

std::string unreadJournal(const Finding& f) {
  // Position 0 is the header's record count and position 1 the number lost. lossCount takes
  // position 1 as well, so the message and the totals agree.
  return "Diário não lido: " + f.file + " (" + std::to_string(count(f, 0)) + " registro(s) no cabeçalho, " +
         std::to_string(count(f, 1)) + " perdido(s)): " + journalWhy(f) + ".";
}

}  // namespace

std::string describe(const Finding& f) {
  // There is no default, so a compiler that checks enum switches can point out a kind added
  // without a message. A value outside the enum falls through to the empty string at the end.
  switch (f.kind) {
    case Finding::Kind::BadNumber:
      return "Valor numérico inválido, lido como 0" + atValue(f);
    case Finding::Kind::BadDate:
      return "Data inválida, lida como sem data" + atValue(f);
    case Finding::Kind::LostCharacters:
      return lostCharacters(f);
    case Finding::Kind::DeletionFlag:
      // The end-of-file byte gets its own wording because it would normally mean that no records
      // follow. Here the following ones are in place, so the record counts as live.
      if (f.detail == "\x1A") {
        return "Registro " + std::to_string(f.record) + " de " + f.file +
               " com a marca de fim de arquivo 0x1A no lugar da marca de exclusão, mas os registros seguintes estão "
               "em seus lugares: lido como registro válido";
      }
      return "Registro " + std::to_string(f.record) + " de " + f.file + " com marca de exclusão " +
             hex(f.detail.empty() ? 0 : static_cast<unsigned char>(f.detail[0])) +
             " desconhecida: lido como registro válido";
    case Finding::Kind::CountMismatch: {
      // Four counts are used in order: records in the header, records in the file, bytes left
      // over, and the most that will be read. The leftover part appears only when it is above 0.
      std::string s = "O cabeçalho de " + f.file + " indica " + std::to_string(count(f, 0)) +
                      " registro(s), mas o arquivo contém " + std::to_string(count(f, 1)) + " registro(s)";
      if (count(f, 2) > 0) s += " e mais " + std::to_string(count(f, 2)) + " byte(s)";
      return s + "; serão lidos no máximo " + std::to_string(count(f, 3));
    }
    case Finding::Kind::TextCut:
      return "Texto mais longo que os " + std::to_string(count(f, 0)) + " caracteres declarados, cortado" + atValue(f);
    case Finding::Kind::WideColumn:
      return "A coluna " + f.column + " de " + f.file + " tem " + std::to_string(count(f, 0)) +
             " caracteres, mais que os " + std::to_string(count(f, 1)) + " declarados: os textos serão cortados";
    case Finding::Kind::WideDateColumn:
      return "A coluna de data " + f.column + " de " + f.file + " tem " + std::to_string(count(f, 0)) +
             " caracteres, mais que os 8 declarados: a data é lida dos 8 primeiros";
    case Finding::Kind::FieldNegative:
      return field(f, "é negativo; gravado com o sinal \"-\"");
    case Finding::Kind::FieldOverflow:
      return field(f, "não cabe na coluna; gravado como \"#\"");
    case Finding::Kind::FieldOddText:
      return field(f, "contém caracteres que não são dígitos; lidos apenas os dígitos");
    case Finding::Kind::FieldLineBreak:
      return field(f, "contém quebra de linha (CR ou LF); gravada como espaço");
    case Finding::Kind::DuplicateCode:
      // Position 0 holds the number of the earlier record with this code, the one that is kept. It
      // appears twice: as the place of the first occurrence and as the source of the data used.
      return atRecord(f) + ": código de empresa " + f.value + " repetido (já no registro " +
             std::to_string(count(f, 0)) + "), com outros dados; este registro não é gerado: a empresa sai uma vez, "
             "com os dados do registro " + std::to_string(count(f, 0)) + ".";
    case Finding::Kind::DuplicateCopy:
      return atRecord(f) + ": código de empresa " + f.value + " repetido (cópia do registro " +
             std::to_string(count(f, 0)) + "); este registro não é gerado: a empresa sai uma vez.";
    case Finding::Kind::CodeTooLarge:
      return atRecord(f) + ": código de empresa " + f.value +
             " não forma um diretório EMP de cinco dígitos; o plano, os lançamentos padrão e os diários próprios da "
             "empresa não são lidos.";
    case Finding::Kind::RecordsNotRead:
      return recordsNotRead(f);
    case Finding::Kind::UnreadJournal:
      return unreadJournal(f);
    case Finding::Kind::LogCode:
      // The detail is the code as the log shows it. A leading '#' marks one too wide for the 5
      // positions; otherwise, even with an empty detail, the cause is given as a negative code.
      return atRecord(f) + ": código de empresa " + f.value + " mostrado no log como \"" + f.detail + "\" (" +
             (!f.detail.empty() && f.detail[0] == '#' ? "não cabe em 5 posições" : "negativo") + ").";
  }
  return {};
}

// Gives the reason alone, for callers that name the file themselves. Kinds other than these two
// yield an empty string.
std::string whyNotRead(const Finding& f) {
  if (f.kind == Finding::Kind::RecordsNotRead) return stretches(f);
  if (f.kind == Finding::Kind::UnreadJournal) return journalWhy(f);
  return {};
}

Loss lossOf(Finding::Kind kind) {
  using K = Finding::Kind;
  switch (kind) {
    case K::FieldOverflow: return Loss::Overflow;
    case K::FieldNegative: return Loss::Negative;
    case K::BadNumber: return Loss::NumberAsZero;
    case K::BadDate: return Loss::DateAsMissing;
    case K::TextCut: return Loss::TextCut;
    case K::LostCharacters: return Loss::Character;
    case K::CodeTooLarge: return Loss::CompanyTables;
    case K::DuplicateCode: return Loss::CompanyRow;
    case K::RecordsNotRead: return Loss::Records;
    case K::UnreadJournal: return Loss::UnreadJournal;
    // Read past without changing a value: a flag read as live, a count that disagrees with the
    // file (every record there is read), the column widths (the values cut are TextCut), a text
    // whose digits are read as the number it holds, a line break written as a space, a copy.
    case K::DeletionFlag:
    case K::CountMismatch:
    case K::WideColumn:
    case K::WideDateColumn:
    case K::FieldOddText:
    case K::FieldLineBreak:
    case K::DuplicateCopy:
    case K::LogCode:
      return Loss::None;
  }
  return Loss::None;
}

// The views point at string literals, so they stay valid for the whole run. None has an empty
// label, as it is not printed.
std::string_view lossLabel(Loss loss) {
  switch (loss) {
    case Loss::None: return {};
    case Loss::Overflow: return "Valores que não cabem na coluna, gravados como \"#\"";
    case Loss::Negative: return "Valores negativos em coluna sem sinal, gravados com \"-\"";
    case Loss::NumberAsZero: return "Números inválidos, gravados como 0";
    case Loss::DateAsMissing: return "Datas inválidas, gravadas sem data";
    case Loss::TextCut: return "Textos cortados";
    case Loss::Character: return "Textos com caracteres trocados por \"?\"";
    case Loss::CompanyTables: return "Empresas com código sem diretório, tabelas próprias e diários não lidos";
    case Loss::CompanyRow: return "Registros de empresa com código repetido e outros dados, não gerados";
    case Loss::Records: return "Registros de tabelas não lidos (fim antecipado, arquivo cortado, além da contagem)";
    case Loss::UnreadJournal: return "Registros de diários fora dos diretórios lidos";
  }
  return {};
}

// Most findings stand for one lost value or row and weigh 1. The two kinds about unread records
// cover many at once and weigh the number they carry, which may be 0 when all the records
// concerned were deleted or none were there.
std::int64_t lossCount(const Finding& f) {
  switch (lossOf(f.kind)) {
    case Loss::None:
      return 0;
    case Loss::Records:
      return static_cast<std::int64_t>(lostIn(f));
    case Loss::UnreadJournal:
      return static_cast<std::int64_t>(count(f, 1));
    default:
      return 1;
  }
}

std::int64_t LossCount::total() const {
  std::int64_t n = 0;
  // The index is the numeric value of Loss. Starting at 1 leaves out None, which relies on None
  // being 0 and on the other values lying below kLossKinds.
  for (std::size_t i = 1; i < kLossKinds; ++i) n += counts_[i];
  return n;
}

std::vector<std::string> lossSummary(const LossCount& losses) {
  std::vector<std::string> lines;
  // Without losses the result has no lines at all, not even a heading, so a caller can test for an
  // empty vector.
  if (losses.total() == 0) return lines;
  lines.push_back(std::to_string(losses.total()) +
                  " perda(s): dados das tabelas que não chegaram ao arquivo como estão nelas.");
  for (std::size_t i = 1; i < kLossKinds; ++i) {
    const Loss loss = static_cast<Loss>(i);
    // Classes with no loss are left out. The lines follow the numeric order of Loss, so
    // renumbering the enum would reorder the summary.
    if (losses.of(loss) == 0) continue;
    lines.push_back("  " + std::string(lossLabel(loss)) + ": " + std::to_string(losses.of(loss)));
  }
  return lines;
}

}  // namespace legacy
