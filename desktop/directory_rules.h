#pragma once
// The rules of the directory dialog SelecionarDiretorio: the default it proposes at every opening,
// the trailing separator every path is formed with, the length GLO:DIRETORIO holds, and the test
// made by "&Selecionar". A directory that does not fit is refused with a message, never cut, so a
// long path can never open its parent instead.

#include <optional>
#include <string>
#include <string_view>

#include "generator/run.h"
#include "legacy/paths.h"

namespace desktop {

// Proposed at every opening, on every system; nothing of an earlier choice is remembered.
inline constexpr std::string_view kDefaultDirectory = "C:\\Tervik\\Ctb\\";
// GLO:DIRETORIO holds up to 299 characters, trailing separator included.
inline constexpr std::size_t kDirectoryChars = generator::kDirectoryMaxLength;

inline constexpr std::string_view kNotFoundTitle = "Atenção!!!";
inline constexpr std::string_view kNotFoundText = "Atenção!!! Diretório não encontrado!!!";
inline constexpr std::string_view kTooLongTitle = "Atenção!!!";
// Followed by nothing: the operator sees the path in the entry.
inline constexpr std::string_view kTooLongText =
    "Atenção!!! O caminho do diretório tem mais de 299 caracteres e não pode ser usado.";

// The folder chooser's title and filter text.
inline constexpr std::string_view kChooserTitle = "Selecione diretório.";
inline constexpr std::string_view kChooserFilter = "Todos os Arquivos";

// The engine's rule for GLO:DIRETORIO: '/' or, on Windows, '\' already there is kept; otherwise the
// platform's separator is added. An empty text stays empty.
using legacy::withTrailingSeparator;

// A message box the dialog shows (stop icon, OK), after which the focus goes back to the entry.
struct DirectoryRefusal {
  std::string_view title;
  std::string_view text;
};

// The outcome of "&Selecionar" or of the folder chooser.
struct DirectoryChoice {
  std::string directory;                  // with its trailing separator; valid when !refusal
  std::optional<DirectoryRefusal> refusal;
  bool accepted() const { return !refusal; }
};

// Whether `directory` fits GLO:DIRETORIO once its separator is added.
bool fitsDirectory(std::string_view directory);

// "&Selecionar" on the entry's text (UTF-8): refused when it does not fit (kTooLongText) or is not
// an existing directory (kNotFoundText); otherwise the directory with its trailing separator. The
// existence test follows symbolic links and is made on the exact text.
DirectoryChoice selectDirectory(std::string_view typed);

// The folder chooser returned `chosen` (UTF-8, native separators): the entry's new text with its
// trailing separator, or a refusal when it does not fit (the entry then keeps its text).
DirectoryChoice chosenDirectory(std::string_view chosen);

}  // namespace desktop
