// The libedit glue: setting it up, the functions bound to its keys, and the refill that hands
// the console one edited line at a time. The rules it applies live in their own parts.
#include "line_editor.h"

#include "editor_keys.h"
#include "editor_screen.h"
#include "history_search.h"
#include "key_completion.h"
#include "line_bytes.h"
#include "paste_reader.h"
#include "symbol_table.h"
#include "terminal_modes.h"
#include "token_rule.h"
#include "typed_input.h"
#include "typed_keys.h"

#include <histedit.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <new>
#include <poll.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

// True when the terminal database describes TERM; at the end of this file, as the database's
// header defines a macro for every capability name.
bool terminalIsKnown(const char* term);

constexpr wchar_t escape = L'\033';

}  // namespace

bool lineEditingWanted()
{
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
           *term != '\0' && std::string_view(term) != "dumb" && terminalIsKnown(term);
}

struct LineEditorInBuf::Editor {
    EditLine* el = nullptr;
    HistoryW* history = nullptr;
    std::wstring prompt;
    std::string shownPrompt;  // as the program wrote it
    bool lastLineBlank = false;
    const SymbolTable* table = nullptr;
    bool ready = false;
    bool outOfMemory = false;

    TypedInput input{
        [this](char* data, std::size_t size, int& reason) {
            const long got = readOrStop(STDIN_FILENO, data, size,
                                        &terminal_modes::wakeups().any, [this] { catchUp(); });
            reason = got < 0 ? errno : 0;
            return got;
        },
        [] {
            pollfd request{STDIN_FILENO, POLLIN, 0};
            return ::poll(&request, 1, 0) > 0;
        }};
    InsertCheck insertCheck;
    TabPresses tabs;
    HistorySearch* search = nullptr;  // while Ctrl-R or Ctrl-S searches
    bool asking = false;              // a question stands on the screen in place of the line
    std::size_t width = screenWidth();  // as the line on the screen was drawn for
    bool pasteGoesOn = false;

    static Editor& of(EditLine* el)
    {
        void* data = nullptr;
        el_wget(el, EL_CLIENTDATA, &data);
        return *static_cast<Editor*>(data);
    }

    static wchar_t* showPrompt(EditLine* el)
    {
        Editor& e = of(el);
        return e.search != nullptr ? e.searchPrompt.data() : e.prompt.data();
    }
    std::wstring searchPrompt;

    // The next character for libedit's key map, every byte kept; a character the line had to
    // take and did not ends the run as memory running out.
    static int readCharacter(EditLine* el, wchar_t* c)
    {
        Editor& e = of(el);
        if (!e.insertCheck.lineGrew(e.lineLength())) {
            e.outOfMemory = true;
            return -1;
        }
        if (!e.input.next(*c)) {
            return e.input.end() == TypedInput::End::input ? 0 : -1;
        }
        e.insertCheck.handingOver(*c, e.lineLength());
        return 1;
    }

    std::size_t lineLength() const
    {
        const LineInfoW* info = el_wline(el);
        return static_cast<std::size_t>(info->lastchar - info->buffer);
    }

    static unsigned char complete(EditLine* el, int) { return of(el).completeKey(); }
    static unsigned char paste(EditLine* el, int) { return of(el).insertPaste(); }
    static unsigned char ignoreKey(EditLine*, int) { return CC_NORM; }
    static unsigned char searchOlder(EditLine* el, int)
    {
        return of(el).runSearch(HistorySearch::Direction::older);
    }
    static unsigned char searchNewer(EditLine* el, int)
    {
        return of(el).runSearch(HistorySearch::Direction::newer);
    }

    // Ctrl-D: the end of input on an empty line, without libedit's echo of "^D"; elsewhere it
    // deletes the character under the cursor.
    static unsigned char endOrDelete(EditLine* el, int)
    {
        const LineInfoW* info = el_wline(el);
        if (info->buffer == info->lastchar) {
            return CC_EOF;
        }
        if (info->cursor == info->lastchar) {
            return CC_ERROR;
        }
        el_cursor(el, 1);
        el_wdeletestr(el, 1);
        return CC_REFRESH;
    }

    TabPresses::Place place() const
    {
        const LineInfoW* info = el_wline(el);
        return {std::wstring(info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)),
                static_cast<std::size_t>(info->cursor - info->buffer)};
    }

    // Inserts `text` at the cursor. Only a line that cannot grow refuses text.
    bool insertText(std::wstring_view text)
    {
        const std::wstring piece(text);
        if (!piece.empty() && el_winsertstr(el, piece.c_str()) != 0) {
            outOfMemory = true;
            return false;
        }
        return true;
    }

    // Makes the line `text`, the cursor at `cursor`.
    bool setLine(const std::wstring& text, std::size_t cursor)
    {
        const TabPresses::Place now = place();
        el_cursor(el, static_cast<int>(now.line.size() - now.cursor));
        el_wdeletestr(el, static_cast<int>(now.line.size()));
        if (!insertText(text)) {
            return false;
        }
        el_cursor(el, -static_cast<int>(text.size() - cursor));
        return true;
    }

    // Text between the terminal's paste marks goes into the line as typed, with no key
    // bindings; a newline ends the line as Enter does, and the paste goes on on the next.
    unsigned char insertPaste()
    {
        PasteReader reader;
        wchar_t c = 0;
        while (input.next(c)) {
            const PasteReader::Step step = reader.take(c);
            if (step == PasteReader::Step::more) {
                continue;
            }
            pasteGoesOn = step == PasteReader::Step::lineEnd;
            if (pasteGoesOn) {
                input.handOverFirst(L"\r");  // Enter, through the key map, ends the line
            }
            return insertText(reader.takeText()) ? CC_REFRESH : CC_EOF;
        }
        insertText(reader.takeText(true));
        return CC_EOF;
    }

    // The lines of this run, newest first.
    std::vector<std::wstring> historyLines() const
    {
        std::vector<std::wstring> lines;
        HistEventW event;
        for (int got = history_w(history, &event, H_FIRST); got == 0;
             got = history_w(history, &event, H_NEXT)) {
            lines.emplace_back(event.str);
        }
        return lines;
    }

    // Ctrl-R and Ctrl-S: the keys go into the search until one that is not the search's ends
    // it and then acts as itself; Ctrl-G puts the line back as it was.
    unsigned char runSearch(HistorySearch::Direction direction)
    {
        const TabPresses::Place before = place();
        HistorySearch found(historyLines(), before.line, before.cursor, direction);
        // The search's prompt and line take the place of the line's own, drawn whole.
        const auto draw = [&](bool searching, const std::wstring& line, std::size_t cursor) {
            bool drawn = true;
            redrawWhole([&] {
                searchPrompt = found.prompt();
                search = searching ? &found : nullptr;
                drawn = setLine(line, cursor);
            });
            return drawn;
        };
        const auto leave = [&](const std::wstring& line, std::size_t cursor) -> unsigned char {
            return draw(false, line, cursor) ? CC_REFRESH : CC_EOF;
        };
        wchar_t c = 0;
        while (draw(true, found.line(), found.cursor()) && input.next(c)) {
            if (c == 0x07) {  // Ctrl-G
                return leave(found.startLine(), found.startCursor());
            }
            if (c == 0x12 || c == 0x13) {
                found.again(c == 0x12 ? HistorySearch::Direction::older
                                      : HistorySearch::Direction::newer);
            } else if (c == 0x7F || c == 0x08) {
                found.erase();
            } else if (c >= 0x20) {
                found.type(c);
            } else {
                // A lone Escape only ends the search; any other key then acts as itself.
                if (const std::wstring key = wholeKey(c); key != L"\033") {
                    input.handOverFirst(key);
                }
                return leave(found.line(), found.cursor());
            }
            if (found.failed()) {
                show("\a");
            }
        }
        search = nullptr;
        return CC_EOF;
    }

    // The key that `first` begins: an Escape and the rest of its sequence when more of it
    // was typed already, as a cursor key is.
    std::wstring wholeKey(wchar_t first)
    {
        std::wstring key(1, first);
        if (first != escape) {
            return key;
        }
        for (wchar_t next = 0; input.moreTypedNow() && input.next(next);) {
            key.push_back(next);
            if (endsEscapeKey(static_cast<unsigned>(key.size() - 1), next)) {
                break;
            }
        }
        return key;
    }

    // Called at the wait for input when a handler asked for it.
    void catchUp()
    {
        terminal_modes::Wakeups& flags = terminal_modes::wakeups();
        flags.any = 0;
        if (flags.resized != 0) {
            flags.resized = 0;
            redrawResized();
        }
        if (flags.resumed != 0) {
            flags.resumed = 0;
            el_wset(el, EL_REFRESH);
        }
    }

    // The columns from the line's start to the cursor, the prompt shown included.
    std::size_t cursorColumn() const
    {
        std::size_t column = 0;
        for (const wchar_t c : std::wstring_view(search != nullptr ? searchPrompt : prompt)) {
            column += columnsOf(c);
        }
        const TabPresses::Place now = place();
        for (std::size_t i = 0; i < now.cursor; ++i) {
            column += columnsOf(now.line[i]);
        }
        return column;
    }

    // Goes back to the line's first row, clears the screen from there, makes `change` and
    // draws the prompt and the line again, whole. The line was drawn `drawnFor` wide.
    template <typename Change>
    void redrawWhole(const Change& change, std::size_t drawnFor = 0)
    {
        show(backToLineStart(cursorColumn(), drawnFor == 0 ? width : drawnFor, width));
        change();
        el_wset(el, EL_REFRESH);
    }

    // After a resize the terminal has left the line wrapped as it chose, so the line is drawn
    // again whole, from its first row, as readline does. A question stands where the line
    // was: it is only re-measured.
    void redrawResized()
    {
        const std::size_t drawnFor = width;
        width = screenWidth();
        if (asking) {
            el_resize(el);
            return;
        }
        redrawWhole([this] { el_resize(el); }, drawnFor);
    }

    unsigned char completeKey()
    {
        const TabPresses::Place now = place();
        std::vector<std::string_view> keys;
        for (const Node* node = table ? table->first() : nullptr; node; node = node->next.get()) {
            keys.push_back(node->key);
        }
        const std::string before = encodeLine(std::wstring_view(now.line).substr(0, now.cursor));
        const Completion completion = completeWord(wordBeforeCursor(before), keys);
        switch (tabs.press(completion, now)) {
        case TabPresses::Action::bell:
            return CC_ERROR;
        case TabPresses::Action::insert:
            if (!insertText(decodeBytes(completion.addition))) {
                return CC_EOF;
            }
            tabs.inserted(completion, place());
            return CC_REFRESH;
        case TabPresses::Action::list:
            break;
        }
        const std::size_t count = completion.candidates.size();
        if (count > listingQuestionAbove && !userSaysYes(listingQuestion(count))) {
            return CC_REDISPLAY;  // the prompt and the line again, below the question
        }
        // Below the line, which is drawn again after it.
        show("\n" + candidateListing(completion.candidates, screenWidth(), &columnsShown));
        return CC_REDISPLAY;
    }

    // Asks on a line of its own and waits for a yes or a no, ringing the bell at other keys.
    // The end of input, or a signal that ends the run, counts as no.
    bool userSaysYes(const std::string& question)
    {
        asking = true;
        show("\n" + question);
        wchar_t c = 0;
        Answer answer = Answer::neither;
        while (answer == Answer::neither && input.next(c)) {
            answer = answerTo(c);
            if (answer == Answer::neither) {
                show("\a");
            }
        }
        asking = false;
        if (answer != Answer::yes) {
            show("\n");
        }
        return answer == Answer::yes;
    }

    // Whether libedit put the terminal in its modes as it should. When it could not read them
    // as it set itself up, it goes on from zeroed ones: a line speed of 0 (hang up) and a
    // character size of 5 bits, no prompt drawn, and Ctrl-D a key like any other.
    bool drivesTheTerminal() const
    {
        el_wset(el, EL_PREP_TERM, 1);
        termios modes{};
        const bool raw = tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) == 0 &&
                         modes.c_cflag == terminal_modes::foundModes().c_cflag;
        el_wset(el, EL_PREP_TERM, 0);  // its modes between lines, which are raw as well
        return raw;
    }

    // Sets libedit up whole, or reports that it could not.
    bool setUp()
    {
        el = el_init("symtab", stdin, stdout, stderr);
        history = history_winit();
        if (el == nullptr || history == nullptr) {
            return false;
        }
        HistEventW event;
        bool done = history_w(history, &event, H_SETSIZE, 1000) == 0 &&
                    history_w(history, &event, H_SETUNIQUE, 1) == 0;
        // Wide calls throughout: the narrow ones convert their strings first and, when memory
        // for that runs out, go on with none.
        done = done && el_wset(el, EL_CLIENTDATA, this) == 0 &&
               el_wset(el, EL_EDITOR, L"emacs") == 0 && el_wset(el, EL_SIGNAL, 0) == 0 &&
               el_wset(el, EL_HIST, history_w, history) == 0 &&
               el_wset(el, EL_PROMPT, &Editor::showPrompt) == 0 &&
               el_wset(el, EL_GETCFN, &Editor::readCharacter) == 0;
        // Between lines libedit puts the terminal in its "cooked" modes, where keys typed
        // ahead would meet the terminal's own line handling: those modes are made raw too.
        // Its quoting mode, for the key after Ctrl-V, keeps Ctrl-C a signal.
        done = done && el_wset(el, EL_SETTY, L"-x", L"-icanon", L"-echo", L"-iexten",
                               static_cast<wchar_t*>(nullptr)) == 0 &&
               el_wset(el, EL_SETTY, L"-q", L"+isig", static_cast<wchar_t*>(nullptr)) == 0;
        const EditorFunctions functions{&Editor::complete,    &Editor::endOrDelete,
                                        &Editor::paste,       &Editor::ignoreKey,
                                        &Editor::searchOlder, &Editor::searchNewer};
        return done && bindEditorKeys(el, functions);
    }
};

LineEditorInBuf::LineEditorInBuf(FdOutBuf& out_)
    : out(out_), editor(std::make_unique<Editor>())
{
    std::setlocale(LC_CTYPE, "");  // so that UTF-8 keys are edited as characters
    setg(line.data(), line.data(), line.data());
    if (!terminal_modes::takeOver()) {
        return;  // modes that cannot be read cannot be put back: no editor
    }
    editor->ready = editor->setUp() && editor->drivesTheTerminal();
    if (editor->ready) {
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
        el_wset(editor->el, EL_EDITMODE, 0);
        el_end(editor->el);
    }
    if (editor->history != nullptr) {
        history_wend(editor->history);
    }
}

bool LineEditorInBuf::ready() const noexcept
{
    return editor->ready;
}

void LineEditorInBuf::completeFrom(const SymbolTable* table) noexcept
{
    editor->table = table;
}

void LineEditorInBuf::restoreTerminal() noexcept
{
    terminal_modes::release();
}

LineEditorInBuf::int_type LineEditorInBuf::refill()
{
    Editor& e = *editor;
    const std::string unfinished = out.takeUnfinishedLine();
    e.shownPrompt = std::string(nextPrompt(unfinished, e.shownPrompt, e.lastLineBlank));
    e.prompt = decodeBytes(e.shownPrompt);
    if (out.error() != 0) {
        return endInput(0);  // nothing more can be shown to whoever is typing
    }
    if (e.pasteGoesOn) {
        e.input.handOverFirst(L"\033[200~");  // the rest of the paste, as pasted text again
    }
    // Raw mode before el_wgets draws the prompt: libedit itself draws it first, and keys typed
    // in between would reach the terminal's own line handling.
    el_wset(e.el, EL_PREP_TERM, 1);
    int count = 0;
    const wchar_t* got = el_wgets(e.el, &count);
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
        history_w(e.history, &event, H_ENTER, entry.c_str());
    }
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(*gptr());
}

// Last, for the reason given where it is declared.
#include <term.h>

namespace {

// Without an entry libedit falls back to a dumb terminal and says so on standard error; the
// terminal's own line handling serves better then.
bool terminalIsKnown(const char* term)
{
    int status = 0;
    if (setupterm(term, STDOUT_FILENO, &status) != 0) {  // OK, in curses.h
        return false;
    }
    del_curterm(cur_term);  // libedit reads the entry again for itself
    return status == 1;
}

}  // namespace
