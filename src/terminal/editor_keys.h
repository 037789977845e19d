// The editor's key bindings, as one table over libedit's emacs map.
#pragma once

#include <histedit.h>

#include <span>
#include <string>
#include <vector>

// A function the editor adds to libedit, bound by bindEditorKeys() by its name.
struct AddedFunction {
    const wchar_t* name;
    const wchar_t* help;
    unsigned char (*function)(EditLine*, int);
};

// The escape sequences that common terminals send for keys that do nothing in the editor:
// function keys, Insert, Page Up and Down, and the modified arrows, Home and End.
std::vector<std::wstring> ignoredKeys();

// Adds `functions` and binds every key the editor treats specially: its own functions (each
// named symtab-something),
// Home, End and Delete as terminals send them, the keys above and `terminalKeys` (those the
// terminal database names for this terminal) to nothing, and the keys of libedit's emacs map
// that a readline user would not expect (opening its command line) made harmless.
// False when libedit refused any of it.
bool bindEditorKeys(EditLine* el, std::span<const AddedFunction> functions,
                    const std::vector<std::wstring>& terminalKeys);
