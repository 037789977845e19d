// What the libedit glue shares between the functions bound to its keys: libedit's handles,
// the typed input, the prompt, and the line as libedit holds it and as the screen shows it.
#pragma once

#include "editor_library.h"
#include "history_walk.h"
#include "key_completion.h"
#include "kill_ring.h"
#include "line_edits.h"
#include "typed_input.h"
#include "typed_keys.h"

#include <histedit.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class SymbolTable;

struct EditorState {
    EditorState();

    EditLine* el = nullptr;
    HistoryW* history = nullptr;
    TypedInput input;
    std::wstring prompt;      // what libedit shows before the line: the program's, or a search's
    std::string shownPrompt;  // the program's, as it wrote it
    bool lastLineBlank = false;
    const SymbolTable* table = nullptr;  // Tab completes from its keys
    InsertCheck insertCheck;
    TabPresses tabs;
    // What stands on the screen in place of the line while it waits for an answer: a question
    // or "--More--", drawn again on resuming; empty when nothing does.
    std::string question;
    bool searching = false;  // a search stands in place of the line
    bool pasteGoesOn = false;
    bool outOfMemory = false;
    // What the last Ctrl-C asked of the editor, for the refill to finish once libedit has
    // handed the line back: a question or search first stands down (Ctrl-G, sent for it).
    enum class Interrupt { none, standDown, dropLine, dropCommand, warnOfEnd };
    Interrupt interrupt = Interrupt::none;
    bool endWarned = false;  // the last key was a Ctrl-C that said how to end the run
    KillRing kills;                        // what Ctrl-Y and Alt-y put back
    UndoHistory undo;                      // of the line being edited
    HistoryWalk walk;                      // Up, Down, Alt-< and Alt->
    // The editor's commands that the next key may go on from: after a kill another joins it,
    // after a yank Alt-y replaces what it put back, and Alt-. again goes a line further back.
    enum class Command { other, kill, yank, lastWord };
    Command lastCommand = Command::other;  // the key before the one acting now
    Command thisCommand = Command::other;  // the one acting now
    std::wstring justInserted;             // what that yank or Alt-. put before the cursor
    std::size_t lastWordLine = 0;          // the history line Alt-. took its word from, newest 0

    // The line's text and cursor, and its length alone.
    LinePlace place() const;
    // The lines of this run, newest first.
    std::vector<std::wstring> historyLines() const;
    std::size_t lineLength() const;
    // Inserts `text` at the cursor, NULs included; false, and outOfMemory set, when the line
    // cannot grow.
    bool insertText(std::wstring_view text);
    // Makes the line `text`, the cursor at `cursor`.
    bool setLine(const std::wstring& text, std::size_t cursor);
    bool setLine(const LinePlace& to) { return setLine(to.line, to.cursor); }

    // Goes back to the line's first row, clears the screen from there, makes `change`, and
    // draws the prompt and the line again, whole.
    template <typename Change>
    void redrawWhole(const Change& change);

    // At the wait for input, for what a signal handler asked: a resize or a resumption.
    void catchUp();

private:
    // What a Ctrl-C that arrived while waiting for a key asks for, the signal then taken back;
    // none where it is to end the run: another stop signal, an empty line at the key prompt
    // with an empty table, or a second Ctrl-C straight after the warning.
    Interrupt takeInterrupt();
    void goBackToLineStart() const;
};

template <typename Change>
void EditorState::redrawWhole(const Change& change)
{
    goBackToLineStart();
    change();
    editorLibrary().el_wset(el, EL_REFRESH);
}
