#pragma once
// The admission of the directory the operator names: the one test that the console program,
// its reconciliation and both desktop dialogs make before a run or a report touches anything in
// it. A refused directory comes with the sentence every front end shows as it is; an admitted
// one comes back with its trailing separator, ready to form every path of the run.

#include <optional>
#include <string>
#include <string_view>

#include "generator/walk.h"
#include "legacy/file_io.h"

namespace generator {

inline constexpr std::string_view kAdmissionTitle = "Atenção!!!";
inline constexpr std::string_view kDirectoryNotFoundText = "Atenção!!! Diretório não encontrado!!!";
inline constexpr std::string_view kDirectoryTooLongText =
    "Atenção!!! O caminho do diretório passa de 299 caracteres (com a barra final) e não pode ser usado.";
static_assert(kDirectoryMaxLength == 299, "the refusal of a long directory names the limit");

struct DirectoryRefusal {
  std::string title;
  std::string text;
};

struct DirectoryAdmission {
  std::string directory;  // with its trailing separator; empty when refused
  std::optional<DirectoryRefusal> refusal;
  bool admitted() const { return !refusal; }
};

// What can be told of a directory from its text alone: it fits the run's directory, and on
// Windows no folder on it is named in a way the system would take for something else. Used on
// the folder chooser's answer, which names a folder that exists.
std::optional<DirectoryRefusal> refusalOfText(std::string_view directory);

// Names a file system cannot hold the way they are written, by Windows' rules: a folder name
// that ends with a space or a period (the system drops them, so the path names another folder),
// or a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension). Nothing
// when every folder of `directory` is an ordinary name. Applied by refusalOfText on Windows only;
// elsewhere such names are ordinary ones.
std::optional<DirectoryRefusal> windowsNameRefusal(std::string_view directory);

// The whole admission: the text (refusalOfText), then the directory exists and is a directory,
// then the paths a run forms in it (CTB.TXT, the deepest journal) can be checked. A path the
// system cannot reach is refused here with the system's reason, before any old CTB.TXT is gone.
DirectoryAdmission admitDirectory(std::string_view typed, legacy::FileIo& io = legacy::systemFileIo());

}  // namespace generator
