// The libedit glue: setting it up, the calls it makes back, and the refill that hands the
// console one edited line at a time. The rules it applies live in their own parts.
#include "line_editor.h"

#include "editor_functions.h"
#include "editor_keys.h"
#include "editor_library.h"
#include "editor_screen.h"
#include "editor_state.h"
#include "line_bytes.h"
#include "screen_bound.h"
#include "terminal_database.h"
#include "terminal_modes.h"
#include "token_rule.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

EditorState& stateOf(EditLine* el)
{
    void* data = nullptr;
    editorLibrary().el_wget(el, EL_CLIENTDATA, &data);
    return *static_cast<EditorState*>(data);
}

wchar_t* showPrompt(EditLine* el)
{
    return stateOf(el).prompt.data();
}

// The next character for libedit's key map, every byte kept; a character that could only go
// into the line and did not ends the run as memory running out.
int readCharacter(EditLine* el, wchar_t* c)
{
    EditorState& state = stateOf(el);
    if (!state.insertCheck.lineGrew(state.lineLength())) {
        state.outOfMemory = true;
        return -1;
    }
    // A Ctrl-C that a question or search stood down for is finished once it has.
    if (state.interrupt == EditorState::Interrupt::standDown) {
        state.interrupt = EditorState::Interrupt::dropLine;
        return 0;
    }
    if (!state.input.next(*c)) {
        // Interrupted: libedit hands the line back, the refill drops it and asks again.
        const TypedInput::End end = state.input.end();
        return end == TypedInput::End::input || end == TypedInput::End::interrupt ? 0 : -1;
    }
    state.endWarned = false;  // any key but Ctrl-C starts the count again
    state.tabs.keyTaken(*c);
    const bool startsAKey = state.insertCheck.atKeyStart();
    if (startsAKey) {
        state.lastCommand = std::exchange(state.thisCommand, EditorState::Command::other);
    }
    const bool typing = state.insertCheck.handingOver(*c, state.lineLength());
    if (startsAKey && state.undo.startsChange(typing)) {
        state.undo.record(state.place());
    }
    return 1;
}

unsigned char complete(EditLine* el, int) { return completeKey(stateOf(el)); }
unsigned char paste(EditLine* el, int) { return insertPaste(stateOf(el)); }
unsigned char endOrDeleteKey(EditLine* el, int) { return endOrDelete(stateOf(el)); }
unsigned char ignoreKey(EditLine*, int) { return CC_NORM; }
unsigned char searchOlder(EditLine* el, int) { return searchHistory(stateOf(el), true); }
unsigned char searchNewer(EditLine* el, int) { return searchHistory(stateOf(el), false); }
unsigned char wordBack(EditLine* el, int) { return moveByWord(stateOf(el), false); }
unsigned char wordForward(EditLine* el, int) { return moveByWord(stateOf(el), true); }
template <Kill (*how)(const LinePlace&), bool backward>
unsigned char killKey(EditLine* el, int)
{
    return kill(stateOf(el), how, backward);
}
unsigned char yankKey(EditLine* el, int) { return yank(stateOf(el)); }
unsigned char yankPopKey(EditLine* el, int) { return yankPop(stateOf(el)); }
unsigned char transpose(EditLine* el, int) { return transposeWordsKey(stateOf(el)); }
unsigned char lastWord(EditLine* el, int) { return insertLastWord(stateOf(el)); }
template <HistoryWalk::Step step>
unsigned char historyKey(EditLine* el, int)
{
    return walkHistory(stateOf(el), step);
}
unsigned char undoLast(EditLine* el, int) { return undoKey(stateOf(el)); }

// The editor's own functions, by the names its key bindings use. A plain array: nothing is
// allocated before main, where running out of memory could not be reported.
constexpr AddedFunction addedFunctions[] = {
    {L"symtab-complete", L"Complete a key from the table", &complete},
    {L"symtab-eof-or-delete", L"End input or delete a character", &endOrDeleteKey},
    {L"symtab-paste", L"Insert pasted text as typed", &paste},
    {L"symtab-ignore", L"Ignore a key", &ignoreKey},
    {L"symtab-search-older", L"Search older lines for what is typed", &searchOlder},
    {L"symtab-search-newer", L"Search newer lines for what is typed", &searchNewer},
    {L"symtab-word-back", L"Back to the start of a word", &wordBack},
    {L"symtab-word-forward", L"Past the end of a word", &wordForward},
    {L"symtab-kill-to-start", L"Delete back to the start of the line", &killKey<killToStart, true>},
    {L"symtab-kill-to-end", L"Delete to the end of the line", &killKey<killToEnd, false>},
    {L"symtab-kill-back-to-space", L"Delete back to whitespace", &killKey<killBackToSpace, true>},
    {L"symtab-kill-word-after", L"Delete the word after the cursor", &killKey<killWordAfter, false>},
    {L"symtab-kill-word-before", L"Delete the word before the cursor", &killKey<killWordBefore, true>},
    {L"symtab-yank", L"Put back what was deleted last", &yankKey},
    {L"symtab-yank-pop", L"Put back what was deleted before that instead", &yankPopKey},
    {L"symtab-transpose-words", L"Swap the words around the cursor", &transpose},
    {L"symtab-last-word", L"Insert the last word of the previous line", &lastWord},
    {L"symtab-history-older", L"The line before in the history", &historyKey<HistoryWalk::Step::older>},
    {L"symtab-history-newer", L"The line after in the history", &historyKey<HistoryWalk::Step::newer>},
    {L"symtab-history-first", L"The first line of the history", &historyKey<HistoryWalk::Step::oldest>},
    {L"symtab-history-last", L"Back to the line being edited", &historyKey<HistoryWalk::Step::edited>},
    {L"symtab-undo", L"Undo the last change to the line", &undoLast},
};

// The character set the environment names, so that UTF-8 keys are edited as characters; where
// it names none (the C or POSIX locale, as in many containers), UTF-8, as python3 does. Bytes
// that are not UTF-8 are kept exactly either way.
void useEditingLocale()
{
    const char* chosen = std::setlocale(LC_CTYPE, "");
    const std::string_view name = chosen == nullptr ? "C" : chosen;
    if (name == "C" || name == "POSIX") {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
}

// Sets libedit up whole, or reports that it could not.
bool setUp(EditorState& state)
{
    const EditorLibrary& edit = editorLibrary();
    // Read before libedit reads the terminal's entry for itself.
    const std::vector<std::wstring> terminalKeys = terminalFunctionKeys(std::getenv("TERM"));
    state.el = edit.el_init("symtab", stdin, stdout, stderr);
    state.history = edit.history_winit();
    if (state.el == nullptr || state.history == nullptr) {
        return false;
    }
    EditLine* el = state.el;
    HistEventW event;
    bool done = edit.history_w(state.history, &event, H_SETSIZE, 1000) == 0 &&
                edit.history_w(state.history, &event, H_SETUNIQUE, 1) == 0;
    // Wide calls throughout: the narrow ones convert their strings first and, when memory
    // for that runs out, go on with none.
    done = done && edit.el_wset(el, EL_CLIENTDATA, &state) == 0 &&
           edit.el_wset(el, EL_EDITOR, L"emacs") == 0 && edit.el_wset(el, EL_SIGNAL, 0) == 0 &&
           edit.el_wset(el, EL_HIST, edit.history_w, state.history) == 0 &&
           edit.el_wset(el, EL_PROMPT, &showPrompt) == 0 &&
           edit.el_wset(el, EL_GETCFN, &readCharacter) == 0;
    // Between lines libedit puts the terminal in its "cooked" modes, where keys typed ahead
    // would meet the terminal's own line handling: those modes are made raw too. Its quoting
    // mode, for the key after Ctrl-V, keeps Ctrl-C a signal.
    done = done &&
           edit.el_wset(el, EL_SETTY, L"-x", L"-icanon", L"-echo", L"-iexten",
                   static_cast<wchar_t*>(nullptr)) == 0 &&
           edit.el_wset(el, EL_SETTY, L"-q", L"+isig", static_cast<wchar_t*>(nullptr)) == 0;
    return done && bindEditorKeys(el, addedFunctions, terminalKeys);
}

// Whether libedit put the terminal in its modes as it should. When it could not read them as
// it set itself up, it goes on from zeroed ones: a line speed of 0 (hang up) and a character
// size of 5 bits, no prompt drawn, and Ctrl-D a key like any other.
bool drivesTheTerminal(EditLine* el)
{
    editorLibrary().el_wset(el, EL_PREP_TERM, 1);
    termios modes{};
    const bool raw = tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) == 0 &&
                     modes.c_cflag == terminal_modes::foundModes().c_cflag;
    editorLibrary().el_wset(el, EL_PREP_TERM, 0);  // its modes between lines, which are raw as well
    return raw;
}

// The next line from libedit. After a Ctrl-C that drops the line, "^C" shows and the same
// prompt comes again on a line of its own; one that drops a pending key throws InputDropped
// for the console to ask for a new command.
const wchar_t* readLine(EditorState& e, int& count)
{
    while (true) {
        if (!roomForScreenCopy()) {
            throw std::bad_alloc();  // libedit takes the screen's size again as a line starts
        }
        // Raw mode before el_wgets draws the prompt: libedit itself draws it first, and keys
        // typed in between would reach the terminal's own line handling.
        editorLibrary().el_wset(e.el, EL_PREP_TERM, 1);
        const wchar_t* got = editorLibrary().el_wgets(e.el, &count);
        const EditorState::Interrupt interrupt =
            std::exchange(e.interrupt, EditorState::Interrupt::none);
        if (interrupt == EditorState::Interrupt::none) {
            return got;
        }
        // libedit starts the next line afresh, a key begun before the Ctrl-C forgotten, and
        // so does what the keys before it did (a kill the next one would join, say).
        e.insertCheck = InsertCheck{};
        e.thisCommand = EditorState::Command::other;
        e.undo.clear();
        e.walk.reset();
        show("^C\n");
        if (interrupt == EditorState::Interrupt::dropCommand) {
            throw InputDropped();
        }
        if (interrupt == EditorState::Interrupt::warnOfEnd) {
            show("(To end the run, press Ctrl-C again or Ctrl-D)\n");
            e.endWarned = true;
        }
    }
}

}  // namespace

LineEditorInBuf::LineEditorInBuf(FdOutBuf& out_)
    : out(out_), editor(std::make_unique<EditorState>())
{
    useEditingLocale();
    setg(line.data(), line.data(), line.data());
    if (!terminal_modes::takeOver()) {
        return;  // modes that cannot be read cannot be put back: no editor
    }
    try {
        editorReady = setUp(*editor) && drivesTheTerminal(editor->el);
    } catch (const std::bad_alloc&) {
        editorReady = false;  // libedit may have set its modes already: they go back below
    }
    if (editorReady) {
        terminal_modes::markPastes();
    } else {
        terminal_modes::release();  // whatever libedit did to them
    }
}

LineEditorInBuf::~LineEditorInBuf()
{
    restoreTerminal();
    if (editor->el != nullptr) {
        // el_end would restore the terminal itself with TCSAFLUSH, throwing away what was
        // typed ahead for the shell; with editing off it leaves the terminal alone.
        editorLibrary().el_wset(editor->el, EL_EDITMODE, 0);
        editorLibrary().el_end(editor->el);
    }
    if (editor->history != nullptr) {
        editorLibrary().history_wend(editor->history);
    }
}

bool LineEditorInBuf::ready() const noexcept
{
    return editorReady;
}

void LineEditorInBuf::completeFrom(const SymbolTable* table) noexcept
{
    editor->table = table;
}

int LineEditorInBuf::restoreTerminal() noexcept
{
    return terminal_modes::release();
}

LineEditorInBuf::int_type LineEditorInBuf::refill()
{
    EditorState& e = *editor;
    const std::string unfinished = out.takeUnfinishedLine();
    e.shownPrompt = std::string(nextPrompt(unfinished, e.shownPrompt, e.lastLineBlank));
    e.undo.clear();  // a new line
    e.walk.reset();
    e.prompt = decodeBytes(e.shownPrompt);
    if (out.error() != 0) {
        return endInput(0);  // nothing more can be shown to whoever is typing
    }
    if (e.pasteGoesOn) {
        e.input.handOverFirst(L"\033[200~");  // the rest of the paste, as pasted text again
    }
    int count = 0;
    const wchar_t* got = readLine(e, count);
    if (got == nullptr || count <= 0) {
        if (e.outOfMemory) {
            throw std::bad_alloc();  // reported as when a token outgrows memory
        }
        // libedit ends a line alike for the end of input, a failure and a stop; the reader
        // knows which.
        return endInput(e.input.end() == TypedInput::End::failure ? e.input.failure() : 0);
    }
    const std::wstring_view typed(got, static_cast<std::size_t>(count));
    line = encodeLine(typed);
    if (!line.ends_with('\n')) {
        line.push_back('\n');  // a line ends a token, however libedit ended it
    }
    e.lastLineBlank = std::ranges::all_of(line, isTokenSpace);
    if (!e.lastLineBlank) {
        std::wstring entry(typed);
        if (entry.ends_with(L'\n')) {
            entry.pop_back();
        }
        HistEventW event;
        editorLibrary().history_w(e.history, &event, H_ENTER, entry.c_str());
    }
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(*gptr());
}
