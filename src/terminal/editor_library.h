// libedit and the terminal library, loaded only by a run that edits: a run that reads a pipe
// or a file starts without them. The program does not link them; every call goes through
// the functions found here.
#pragma once

#include <histedit.h>

#include <string>

struct term;  // the terminal library's TERMINAL

struct EditorLibrary {
    decltype(&::el_init) el_init;
    decltype(&::el_end) el_end;
    decltype(&::el_wset) el_wset;
    decltype(&::el_wget) el_wget;
    decltype(&::el_wgets) el_wgets;
    decltype(&::el_wline) el_wline;
    decltype(&::el_winsertstr) el_winsertstr;
    decltype(&::el_deletestr) el_deletestr;  // the wide one is the same
    decltype(&::el_cursor) el_cursor;
    decltype(&::el_resize) el_resize;
    decltype(&::history_winit) history_winit;
    decltype(&::history_wend) history_wend;
    decltype(&::history_w) history_w;
    // The terminal library's, declared in a header that defines a macro for every capability
    // name: its types are checked where that header is included.
    int (*setupterm)(const char*, int, int*);
    char* (*tigetstr)(const char*);
    term* (*set_curterm)(term*);
    int (*del_curterm)(term*);
};

// Loads both libraries, once: false, with the loader's reason in `why`, when either is missing
// or lacks a function. The program goes on without an editor then.
bool loadEditorLibrary(std::string& why);

// The functions, after loadEditorLibrary() succeeded.
const EditorLibrary& editorLibrary();
