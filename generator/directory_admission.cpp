/*
 * Decides whether a typed directory can be used, going from the text alone to the disk: first its
 * length and folder names, then the directory itself, then the paths a run would form in it. The
 * first test that fails ends the admission with its own sentence. Files are only probed here, not
 * opened or written, so the caller can still turn back.
 */
#include "generator/directory_admission.h"

#include <array>

#include "legacy/paths.h"

namespace generator {

namespace {

DirectoryRefusal refusal(std::string text) { return {std::string(kAdmissionTitle), std::move(text)}; }

bool isReservedDeviceName(std::string_view component) {
  // The system takes the device for the name before the first period, trailing spaces dropped.
  std::string_view base = component.substr(0, component.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kFixed = {"CON", "PRN", "AUX", "NUL"};
  for (std::string_view name : kFixed) {
    if (legacy::equalsIgnoringAsciiCase(base, name)) return true;
  }
  // COM10 fails on its five characters and LPT0 on its digit, so both stay ordinary names.
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  return legacy::equalsIgnoringAsciiCase(base.substr(0, 3), "COM") ||
         legacy::equalsIgnoringAsciiCase(base.substr(0, 3), "LPT");
}

bool isDriveLetter(std::string_view component) {
  return component.size() == 2 && component[1] == ':' &&
         ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// The paths a run forms below its directory, the longest among them: what the run will reach.
// Every company directory and every year's name is as long as another, so any stands for them all.
std::array<std::string, 2> pathsOfARun(const std::string& directory) {
  const QueEmpresa anyCompany{};
  return {walk::outputPath(directory), walk::journal(directory, anyCompany, kFirstJournalYear)};
}

}  // namespace

std::optional<DirectoryRefusal> windowsNameRefusal(std::string_view directory) {
  std::size_t at = 0;
  bool first = true;
  // The bound includes the end, so a text ending in a separator yields one last empty component,
  // which is skipped; without a final separator, `at` ends one past the size and the loop stops.
  while (at <= directory.size()) {
    std::size_t end = at;
    while (end < directory.size() && directory[end] != '\\' && directory[end] != '/') ++end;
    const std::string_view component = directory.substr(at, end - at);
    const bool special = component.empty() || component == "." || component == ".." || component == "?" ||
                         (first && isDriveLetter(component));
    if (!special) {
      // Tested before the device names, so "COM1 " is refused for its final space.
      if (component.back() == ' ' || component.back() == '.') {
        return refusal("Atenção!!! O nome da pasta \"" + std::string(component) +
                       "\" termina com espaço ou ponto, o que o Windows não aceita no fim de um nome: o caminho "
                       "levaria a outra pasta. Corrija o nome (sem o espaço ou o ponto final) e escolha o "
                       "diretório de novo.");
      }
      if (isReservedDeviceName(component)) {
        return refusal("Atenção!!! \"" + std::string(component) +
                       "\" é um nome que o Windows reserva para um dispositivo (CON, PRN, AUX, NUL, COM1 a COM9, "
                       "LPT1 a LPT9) e não pode ser o nome de uma pasta do diretório.");
      }
    }
    first = false;
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<DirectoryRefusal> refusalOfText(std::string_view directory) {
  // Length goes first, so an overlong text gets the length sentence even when a folder name in it
  // would be refused too.
  if (!directoryFits(directory)) return refusal(std::string(kDirectoryTooLongText));
  if (legacy::kPathSeparator == '\\') return windowsNameRefusal(directory);
  return std::nullopt;
}

DirectoryAdmission admitDirectory(std::string_view typed, legacy::FileIo& io) {
  if (typed.empty()) return {{}, refusal(std::string(kDirectoryNotFoundText))};
  if (auto refused = refusalOfText(typed)) return {{}, std::move(refused)};
  std::string directory = legacy::withTrailingSeparator(std::string(typed));

  // The exact text, trailing separator included: a file of that name is no directory.
  const legacy::Probe itself = io.probe(directory);
  // Tested before the presence, so a directory that cannot be checked, such as a link that loops,
  // is not reported as missing.
  if (!itself.status.ok()) {
    return {{}, refusal("Atenção!!! Não foi possível verificar o diretório " + directory + ": " + itself.status.text +
                        ".")};
  }
  if (itself.presence != legacy::Presence::Directory) return {{}, refusal(std::string(kDirectoryNotFoundText))};

  for (const std::string& path : pathsOfARun(directory)) {
    const legacy::Probe reached = io.probe(path);
    // NotFound passes, since neither the output nor the journal has to exist yet. Other failures,
    // such as denied access, refuse the directory.
    if (!reached.status.ok() && reached.status.error != legacy::FileError::NotFound) {
      return {{}, refusal("Atenção!!! Os arquivos do diretório " + directory + " não podem ser alcançados (" + path +
                          "): " + reached.status.text + ". Nada foi apagado nem gravado.")};
    }
  }
  return {std::move(directory), std::nullopt};
}

}  // namespace generator
