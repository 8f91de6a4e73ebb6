#pragma once
// The operator's message boxes as MessageBoxW shows them, modal to their window, never minimised
// or maximised (a message box has neither button).

#include <windows.h>

#include <string_view>

#include "desktop/operator_answer.h"

namespace win32 {

// A question of the run or of the table access: notices and fatal errors with the exclamation
// icon, run errors with the stop icon, the completion notice with our tick icon after the system's
// exclamation sound. Returns when the operator has dismissed it.
void showQuestion(HWND owner, const desktop::Question& question);

// A box with the stop (hand) icon and OK, as the directory dialog refuses a directory.
void showStop(HWND owner, std::string_view title, std::string_view text);
// A box with the information icon and OK.
void showInformation(HWND owner, std::string_view title, std::string_view text);

}  // namespace win32
