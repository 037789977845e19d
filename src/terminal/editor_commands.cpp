// The readline commands the editor adds to libedit's: word motion, the kills, Ctrl-Y and
// Alt-y, Alt-t, Alt-., the history keys and undo, each applying its part's rule to the line.
#include "editor_functions.h"

#include "editor_library.h"
#include "editor_state.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Puts `text` before the cursor for a yank or Alt-., in place of what the one before put
// there when `replacing`.
unsigned char putBefore(EditorState& state, const std::wstring& text, bool replacing,
                        EditorState::Command command)
{
    const LinePlace now = state.place();
    const LinePlace after = replacing ? replaceBeforeCursor(now, state.justInserted.size(), text)
                                      : insertAt(now, text);
    state.thisCommand = command;
    state.justInserted = text;
    return state.setLine(after) ? CC_REFRESH : CC_EOF;
}

}  // namespace

unsigned char moveByWord(EditorState& state, bool forward)
{
    const LinePlace now = state.place();
    const std::size_t to =
        forward ? wordEndAfter(now.line, now.cursor) : wordStartBefore(now.line, now.cursor);
    editorLibrary().el_cursor(state.el, static_cast<int>(to) - static_cast<int>(now.cursor));
    return CC_CURSOR;
}

unsigned char kill(EditorState& state, Kill (*how)(const LinePlace&), bool backward)
{
    state.thisCommand = EditorState::Command::kill;  // a kill of nothing keeps a run of them
    const Kill done = how(state.place());
    if (done.killed.empty()) {
        return CC_ERROR;
    }
    state.kills.add(done.killed, backward, state.lastCommand == EditorState::Command::kill);
    return state.setLine(done.after) ? CC_REFRESH : CC_EOF;
}

unsigned char yank(EditorState& state)
{
    const std::wstring& text = state.kills.yank();
    if (text.empty()) {
        return CC_ERROR;
    }
    return putBefore(state, text, false, EditorState::Command::yank);
}

unsigned char yankPop(EditorState& state)
{
    if (state.lastCommand != EditorState::Command::yank) {
        return CC_ERROR;  // only straight after a yank, as in readline
    }
    return putBefore(state, state.kills.yankPop(), true, EditorState::Command::yank);
}

unsigned char transposeWordsKey(EditorState& state)
{
    const LinePlace now = state.place();
    const LinePlace swapped = transposeWords(now);
    if (swapped == now) {
        return CC_ERROR;
    }
    return state.setLine(swapped) ? CC_REFRESH : CC_EOF;
}

unsigned char insertLastWord(EditorState& state)
{
    // Pressed again, the word of the line before that one takes the place of the word put in.
    const bool again = state.lastCommand == EditorState::Command::lastWord;
    const std::size_t line = again ? state.lastWordLine + 1 : 0;
    const std::vector<std::wstring> lines = state.historyLines();
    if (line >= lines.size()) {
        state.thisCommand = state.lastCommand;  // at the oldest line: a press more goes nowhere
        return CC_ERROR;
    }
    const std::wstring word = lastWordOf(lines[line]);
    if (word.empty() && !again) {
        return CC_ERROR;
    }
    state.lastWordLine = line;
    return putBefore(state, word, again, EditorState::Command::lastWord);
}

unsigned char walkHistory(EditorState& state, HistoryWalk::Step step)
{
    const std::optional<LinePlace> shown =
        state.walk.take(step, state.historyLines(), state.place());
    if (!shown) {
        return CC_ERROR;
    }
    return state.setLine(*shown) ? CC_REFRESH : CC_EOF;
}

unsigned char undoKey(EditorState& state)
{
    const std::optional<LinePlace> then = state.undo.undo(state.place());
    if (!then) {
        return CC_ERROR;
    }
    return state.setLine(*then) ? CC_REFRESH : CC_EOF;
}
