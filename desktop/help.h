#pragma once
// The help of the desktop windows: one page, ajuda.html, shipped beside the programs (and installed
// with them), opened in the browser at the section of the window whose "&Ajuda" was pressed. The
// page itself is docs/ajuda.html; the build copies it beside each desktop program.

#include <string>
#include <string_view>

namespace desktop {

inline constexpr std::string_view kHelpFileName = "ajuda.html";
inline constexpr std::string_view kHelpTitle = "Ajuda";

// The window an "&Ajuda" belongs to.
enum class HelpTopic { Directory, Generation };

// The id of the page's section for `topic` (the URL's fragment).
std::string_view helpAnchor(HelpTopic topic);

// `programDirectory` (UTF-8, with or without its trailing separator) joined with kHelpFileName.
std::string helpPath(std::string_view programDirectory);

// The box's text when the page is not beside the program, and when no browser would open it.
std::string helpMissingText(std::string_view path);
std::string helpNotOpenedText(std::string_view path);

}  // namespace desktop
