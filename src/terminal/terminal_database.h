// What the terminal database says of the terminal in use: whether it knows it, and the keys
// it names that must do nothing in the editor.
#pragma once

#include <string>
#include <vector>

// True when the terminal database describes `term`.
bool terminalIsKnown(const char* term);
// The keys the database names for `term` that do nothing in the editor (function keys,
// Insert, Page Up and Down, Shift-Tab), as characters.
std::vector<std::wstring> terminalFunctionKeys(const char* term);
