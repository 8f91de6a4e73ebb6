/*
 * Maps a window to its section of the help page and builds the page's path and the operator's
 * messages about it.
 */
#include "desktop/help.h"

#include "legacy/paths.h"

namespace desktop {

std::string_view helpAnchor(HelpTopic topic) {
  switch (topic) {
    case HelpTopic::Directory:
      return "diretorio";
    case HelpTopic::Generation:
      return "geracao";
  }
  // Reached only by a value outside the enumerators; the anchor is then empty.
  return {};
}

std::string helpPath(std::string_view programDirectory) {
  return legacy::withTrailingSeparator(std::string(programDirectory)) + std::string(kHelpFileName);
}

std::string helpMissingText(std::string_view path) {
  return "A ajuda não foi encontrada: " + std::string(path) + ". Instale o programa de novo para recuperá-la.";
}

std::string helpNotOpenedText(std::string_view path) {
  return "A ajuda está em " + std::string(path) + ", mas não pôde ser aberta no navegador.";
}

}  // namespace desktop
