#include "legacy/findings.h"

#include <cstdio>

namespace legacy {

namespace {

std::string hex(unsigned char b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(b));
  return text;
}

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

std::string lostCharacters(const Finding& f) {
  std::string bytes;
  for (unsigned char b : f.detail) bytes += (bytes.empty() ? "" : ", ") + hex(b);
  const bool several = f.detail.size() > 1;
  return std::string(several ? "Caracteres" : "Caractere") + " sem equivalente no Windows-1252 (" +
         (several ? "bytes " : "byte ") + bytes + "), trocado" + (several ? "s" : "") + " por '?'" + atValue(f);
}

}  // namespace

std::string describe(const Finding& f) {
  switch (f.kind) {
    case Finding::Kind::BadNumber:
      return "Valor numérico inválido, lido como 0" + atValue(f);
    case Finding::Kind::BadDate:
      return "Data inválida, lida como sem data" + atValue(f);
    case Finding::Kind::LostCharacters:
      return lostCharacters(f);
    case Finding::Kind::DeletionFlag:
      return "Registro " + std::to_string(f.record) + " de " + f.file + " com marca de exclusão " +
             hex(f.detail.empty() ? 0 : static_cast<unsigned char>(f.detail[0])) +
             " desconhecida: lido como registro válido";
    case Finding::Kind::CountMismatch: {
      std::string s = "O cabeçalho de " + f.file + " indica " + std::to_string(count(f, 0)) +
                      " registro(s), mas o arquivo contém " + std::to_string(count(f, 1)) + " registro(s)";
      if (count(f, 2) > 0) s += " e mais " + std::to_string(count(f, 2)) + " byte(s)";
      return s + "; serão lidos no máximo " + std::to_string(count(f, 3));
    }
    case Finding::Kind::WideColumn:
      return "A coluna " + f.column + " de " + f.file + " tem " + std::to_string(count(f, 0)) +
             " caracteres, mais que os " + std::to_string(count(f, 1)) + " declarados: os textos serão cortados";
    case Finding::Kind::FieldNegative:
      return field(f, "é negativo; gravado com o sinal \"-\"");
    case Finding::Kind::FieldOverflow:
      return field(f, "não cabe na coluna; gravado como \"#\"");
    case Finding::Kind::FieldOddText:
      return field(f, "contém caracteres que não são dígitos; lidos apenas os dígitos");
    case Finding::Kind::FieldLineBreak:
      return field(f, "contém quebra de linha (CR ou LF); gravada como espaço");
    case Finding::Kind::DuplicateCode:
      return atRecord(f) + ": código de empresa " + f.value + " repetido (também no registro " +
             std::to_string(count(f, 0)) + "); as duas empresas são geradas.";
    case Finding::Kind::CodeTooLarge:
      return atRecord(f) + ": código de empresa " + f.value +
             " não cabe em cinco dígitos; o diretório da empresa não é lido.";
  }
  return {};
}

}  // namespace legacy
