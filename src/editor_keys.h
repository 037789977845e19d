// The editor's key bindings, as one table over libedit's emacs map.
#pragma once

#include <histedit.h>

// The functions the editor adds to libedit, bound by bindEditorKeys().
struct EditorFunctions {
    unsigned char (*complete)(EditLine*, int);
    unsigned char (*endOrDelete)(EditLine*, int);
    unsigned char (*paste)(EditLine*, int);
    unsigned char (*ignore)(EditLine*, int);
    unsigned char (*searchOlder)(EditLine*, int);
    unsigned char (*searchNewer)(EditLine*, int);
};

// Adds the functions and binds every key the editor treats specially: its own functions,
// Home, End and Delete as terminals send them, the usual function and modified keys to
// nothing, and the keys of libedit's emacs map that a readline user would not expect
// (opening its command line) made harmless.
// False when libedit refused any of it.
bool bindEditorKeys(EditLine* el, const EditorFunctions& functions);
