// The editor's key bindings, as one table over libedit's emacs map.
#pragma once

#include <histedit.h>

#include <string>
#include <vector>

// The functions the editor adds to libedit, bound by bindEditorKeys().
struct EditorFunctions {
    unsigned char (*complete)(EditLine*, int);
    unsigned char (*endOrDelete)(EditLine*, int);
    unsigned char (*paste)(EditLine*, int);
    unsigned char (*ignore)(EditLine*, int);
    unsigned char (*searchOlder)(EditLine*, int);
    unsigned char (*searchNewer)(EditLine*, int);
};

// The escape sequences that common terminals send for keys that do nothing in the editor:
// function keys, Insert, Page Up and Down, and the modified arrows, Home and End.
std::vector<std::wstring> ignoredKeys();

// Adds the functions and binds every key the editor treats specially: its own functions,
// Home, End and Delete as terminals send them, the keys above and `terminalKeys` (those the
// terminal database names for this terminal) to nothing, and the keys of libedit's emacs map
// that a readline user would not expect (opening its command line) made harmless.
// False when libedit refused any of it.
bool bindEditorKeys(EditLine* el, const EditorFunctions& functions,
                    const std::vector<std::wstring>& terminalKeys);
