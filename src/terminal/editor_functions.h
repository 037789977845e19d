// The editor's own functions, bound to keys by the libedit glue: each is given the shared
// state and returns what libedit is to do next (one of its CC_ codes).
#pragma once

#include "history_walk.h"
#include "line_edits.h"

struct EditorState;

// The text between bracketed paste's marks goes into the line as typed.
unsigned char insertPaste(EditorState& state);
// Tab: completes a key from the table, or lists the keys that match.
unsigned char completeKey(EditorState& state);
// Ctrl-D: the end of input on an empty line; elsewhere it deletes under the cursor.
unsigned char endOrDelete(EditorState& state);
// Ctrl-R (`older`) and Ctrl-S: searches the lines of this run for what is typed.
unsigned char searchHistory(EditorState& state, bool older);

// readline's commands beyond libedit's: word motion, the kills (`backward` when they take
// text before the cursor), Ctrl-Y and Alt-y, Alt-t, Alt-., the history keys, and undo.
unsigned char moveByWord(EditorState& state, bool forward);
unsigned char kill(EditorState& state, Kill (*how)(const LinePlace&), bool backward);
unsigned char yank(EditorState& state);
unsigned char yankPop(EditorState& state);
unsigned char transposeWordsKey(EditorState& state);
unsigned char insertLastWord(EditorState& state);
unsigned char walkHistory(EditorState& state, HistoryWalk::Step step);
unsigned char undoKey(EditorState& state);
