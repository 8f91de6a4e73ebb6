// How sure the code page detector is: random texts of Portuguese business words, stored in each
// candidate page, decided from samples of 1 to 50 texts; prints for each page and sample size how
// often the decision was right (the page, or one that writes the same text) and how often it was
// another page.
//
//   codepage_accuracy [TRIALS]   (default 2000 per cell; the seed is fixed, so runs repeat)

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/codepage_detector.h"

namespace {

// Words of registers, history texts and charts, with and without accents.
constexpr std::string_view kWords[] = {
    "PAGAMENTO", "SERVIÇOS", "DEPÓSITO", "BANCÁRIO", "TRANSFERÊNCIA", "JUROS", "APLICAÇÃO", "MÁQUINAS", "CAIXA",
    "EQUIPAMENTOS", "RECEITA", "CONTRIBUIÇÃO", "CRÉDITO", "PROVISÃO", "FÉRIAS", "AÇOUGUE", "COMÉRCIO", "PEÇAS",
    "TÍTULO", "TARIFA", "PADARIA", "PÃO", "AÇÚCAR", "SÃO", "PAULO", "CONSTRUÇÕES", "JOÃO", "DEVOLUÇÃO",
    "MERCADORIAS", "AÇÕES", "GOIÂNIA", "OBRIGAÇÕES", "IMÓVEIS", "DEPRECIAÇÃO", "LICITAÇÕES", "EDIFÍCIO", "ÚNICA",
    "ÊXITO", "À", "VISTA", "CONCEIÇÃO", "ÔNIBUS", "LTDA", "ME", "FORNECEDORES", "CLIENTES", "ESTOQUE",
    "Depósito", "bancário", "aplicação", "serviços", "prestados", "Previdência", "social", "Devolução", "compra",
    "matéria-prima", "Salários", "encargos", "Imposto", "Razão", "Nº", "1º", "2ª", "Avenida", "Brasília", "Belém",
    "Maringá", "Ribeirão", "Preto", "São", "José", "Conceição", "Araújo", "Gonçalves", "Magalhães", "Estêvão",
};

std::optional<std::string> encode(legacy::Codepage cp, std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t u = n == 3 ? b & 0x0F : n == 2 ? b & 0x1F : b;
    for (std::size_t k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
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

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  std::mt19937 random(1);
  std::printf("%-12s %6s %8s %8s %8s\n", "stored", "texts", "right", "other", "as-is");
  for (legacy::Codepage stored : legacy::kCandidates) {
    // The words the page can store (cp437 has no ã, õ, Á, ...).
    std::vector<std::string> words;
    for (std::string_view w : kWords) {
      if (auto e = encode(stored, w)) words.push_back(*e);
    }
    for (int texts : {1, 2, 5, 20, 50}) {
      int right = 0, other = 0, asIs = 0;
      for (int t = 0; t < trials; ++t) {
        legacy::CodepageSample sample;
        for (int k = 0; k < texts; ++k) {
          std::string text;
          const int n = 2 + static_cast<int>(random() % 3);
          for (int w = 0; w < n; ++w) text += (w ? " " : "") + words[random() % words.size()];
          sample.addText(text);
        }
        const legacy::CodepageGuess g = legacy::decideCodepage(sample);
        bool same = g.page == stored;
        for (legacy::Codepage cp : g.sameText) same = same || cp == stored;
        if (same || g.upperBytes == 0) {
          ++right;
        } else if (g.page == legacy::Codepage::None) {
          ++asIs;
        } else {
          ++other;
        }
      }
      std::printf("%-12s %6d %7.2f%% %7.2f%% %7.2f%%\n", std::string(legacy::codepageLabel(stored)).c_str(), texts,
                  100.0 * right / trials, 100.0 * other / trials, 100.0 * asIs / trials);
    }
  }
  return 0;
}
