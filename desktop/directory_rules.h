#pragma once
// The rules of the directory dialog SelecionarDiretorio: the default it proposes at every opening,
// the trailing separator every path is formed with, the length GLO:DIRETORIO holds, and the test
// made by "&Selecionar". A directory that does not fit is refused with a message, never cut, so a
// long path can never open its parent instead.

#include <optional>
#include <string>
#include <string_view>

#include "generator/directory_admission.h"
#include "generator/run.h"
#include "legacy/file_io.h"
#include "legacy/paths.h"

namespace desktop {

// Proposed at every opening, on every system; nothing of an earlier choice is remembered.
inline constexpr std::string_view kDefaultDirectory = "C:\\Tervik\\Ctb\\";
// GLO:DIRETORIO holds up to 299 characters, trailing separator included.
inline constexpr std::size_t kDirectoryChars = generator::kDirectoryMaxLength;

// The refusals are the run's own admission's (generator/directory_admission.h): the same rules
// and the same sentences as the console program.
inline constexpr std::string_view kNotFoundTitle = generator::kAdmissionTitle;
inline constexpr std::string_view kNotFoundText = generator::kDirectoryNotFoundText;
inline constexpr std::string_view kTooLongTitle = generator::kAdmissionTitle;
// Followed by nothing: the operator sees the path in the entry.
inline constexpr std::string_view kTooLongText = generator::kDirectoryTooLongText;

// The folder chooser's title and filter text.
inline constexpr std::string_view kChooserTitle = "Selecione diretório.";
inline constexpr std::string_view kChooserFilter = "Todos os Arquivos";

// The engine's rule for GLO:DIRETORIO: '/' or, on Windows, '\' already there is kept; otherwise the
// platform's separator is added. An empty text stays empty.
using legacy::withTrailingSeparator;

// A message box the dialog shows (stop icon, OK), after which the focus goes back to the entry.
using DirectoryRefusal = generator::DirectoryRefusal;

// The outcome of "&Selecionar" or of the folder chooser.
struct DirectoryChoice {
  std::string directory;                  // with its trailing separator; valid when !refusal
  std::optional<DirectoryRefusal> refusal;
  bool accepted() const { return !refusal; }
};

// "&Selecionar" on the entry's text (UTF-8): the run's admission. Refused when it does not fit
// (kTooLongText), is not an existing directory (kNotFoundText) or cannot be used for another
// reason the refusal names; otherwise the directory with its trailing separator. The existence
// test follows symbolic links and is made on the exact text.
DirectoryChoice selectDirectory(std::string_view typed, legacy::FileIo& io);

// The folder chooser returned `chosen` (UTF-8, native separators): the entry's new text with its
// trailing separator, or a refusal when its text cannot be a run's directory (too long, or a
// name the system would take for another; the entry then keeps its text).
DirectoryChoice chosenDirectory(std::string_view chosen);

}  // namespace desktop
