#pragma once
// Where the generation window's controls stand, in dialog units (x, y, width, height: a quarter of
// the font's average character width across, an eighth of its height down), named as the views
// name them. The Windows template (app_win32/ctbgen-gui.rc) says the same numbers and the Qt view
// places its widgets by this table; the tests of both views hold each control to it.

#include <string_view>

namespace desktop {

struct DialogRect {
  int x, y, width, height;
};

struct PlacedControl {
  std::string_view name;
  DialogRect rect;
};

// The window's client area.
inline constexpr DialogRect kGenerationWindowSize{0, 0, 516, 281};

// The radio buttons of the code page choice, in the order of kCodepageEntries.
inline constexpr std::string_view kCodepageControls[] = {"CODEPAGE_NENHUMA", "CODEPAGE_850", "CODEPAGE_860",
                                                        "CODEPAGE_437"};

// In tab order: the list, the bars with their label and the caption, the three buttons, then
// "Conferência" on the row of "Geral"; under them all, the code page choice with the suggestion
// beside it and, on the line below, the tables that look to be in other pages.
inline constexpr PlacedControl kGenerationControls[] = {
    {"LIST", {1, 1, 513, 226}},
    {"PROMPT1", {281, 228, 18, 8}},
    {"PROGRESS1", {2, 236, 296, 8}},
    {"LOC:ARQUIVO", {137, 244, 161, 10}},
    {"PROGRESS2", {2, 252, 296, 8}},
    {"FECHAR", {373, 231, 70, 28}},
    {"HELP", {445, 231, 70, 28}},
    {"GERAR", {301, 231, 70, 28}},
    {"CODEPAGE:PROMPT", {2, 263, 62, 8}},
    {"CODEPAGE_NENHUMA", {66, 263, 42, 8}},
    {"CODEPAGE_850", {110, 263, 34, 8}},
    {"CODEPAGE_860", {146, 263, 34, 8}},
    {"CODEPAGE_437", {182, 263, 34, 8}},
    {"CONFERENCIA", {2, 228, 60, 8}},
    {"CODEPAGE:SUGESTAO", {220, 263, 294, 8}},
    {"CODEPAGE:TABELAS", {2, 272, 512, 8}},
};

}  // namespace desktop
