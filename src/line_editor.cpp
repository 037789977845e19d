// Reads lines through libedit, with the program's own wait, signals and terminal handling.
#include "line_editor.h"

#include "editor_keys.h"
#include "editor_screen.h"
#include "key_completion.h"
#include "line_bytes.h"
#include "stop_signal.h"
#include "symbol_table.h"
#include "token_rule.h"
#include "typed_keys.h"

#include <histedit.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <new>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The terminal as it was found, for every way out, signal handlers included.
termios originalModes{};
volatile std::sig_atomic_t haveOriginalModes = 0;
volatile std::sig_atomic_t pasteMarked = 0;  // bracketed paste was turned on
// Set by handlers: the screen must be redrawn, or re-measured and redrawn.
volatile std::sig_atomic_t redrawWanted = 0;
volatile std::sig_atomic_t resizeWanted = 0;
volatile std::sig_atomic_t woken = 0;

// Bracketed paste: while it is on, the terminal marks pasted text, so that a pasted Tab is
// text rather than a request to complete.
constexpr std::string_view pasteOn = "\033[?2004h";
constexpr std::string_view pasteOff = "\033[?2004l";

// Writes a control sequence to the terminal without ever waiting: this runs in signal
// handlers too, where a terminal that nobody reads must not stop the way out.
void writeControl(std::string_view sequence)
{
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0) {
        return;
    }
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
    while (::write(STDOUT_FILENO, sequence.data(), sequence.size()) < 0 && errno == EINTR) {
    }
    fcntl(STDOUT_FILENO, F_SETFL, flags);
}

extern "C" void restoreOriginalModes()
{
    if (haveOriginalModes == 0) {
        return;  // nothing was changed, and a zeroed set of modes is no one's
    }
    const int savedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &originalModes);
    if (pasteMarked != 0) {
        writeControl(pasteOff);
    }
    errno = savedErrno;
}

extern "C" void onResize(int)
{
    resizeWanted = 1;
    woken = 1;
}

// Ctrl-Z: libedit's own handling (EL_SIGNAL) would re-send every signal to the whole process
// group, so suspension is done here. The terminal goes back to its normal modes for the
// shell, the process stops, and on `fg` the editor's modes return and the line is redrawn.
extern "C" void onSuspend(int signalNumber)
{
    const int savedErrno = errno;
    termios editing{};
    const bool haveModes = tcgetattr(STDIN_FILENO, &editing) == 0;
    restoreOriginalModes();

    struct sigaction suspend {};
    suspend.sa_handler = SIG_DFL;
    sigemptyset(&suspend.sa_mask);
    struct sigaction ours {};
    sigaction(signalNumber, &suspend, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);  // stops here until continued
    sigaction(signalNumber, &ours, nullptr);

    if (haveModes) {
        tcsetattr(STDIN_FILENO, TCSANOW, &editing);
    }
    if (haveModes && pasteMarked != 0) {
        writeControl(pasteOn);
    }
    redrawWanted = 1;
    woken = 1;
    errno = savedErrno;
}

extern "C" unsigned char ignoreKey(EditLine*, int)
{
    return CC_NORM;
}

// True when the terminal database describes TERM; at the end of this file, as the database's
// header defines a macro for every capability name.
bool terminalIsKnown(const char* term);

constexpr wchar_t escape = L'\033';

// Whether a character typed during libedit's incremental search leaves the search going:
// what it inserts into the pattern, Backspace, and the keys that search on or append a word.
// Any other key ends the search and libedit then carries it out.
bool continuesSearch(wchar_t c)
{
    // Printable characters and Delete; Ctrl-H, Ctrl-R, Ctrl-S and Ctrl-W.
    return c >= 0x20 || c == 0x08 || c == 0x12 || c == 0x13 || c == 0x17;
}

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

    // Bytes read but not yet decoded, and characters decoded but not yet handed to libedit.
    char pending[4096];
    std::size_t pendingAt = 0;
    std::size_t pendingEnd = 0;
    ByteDecoder decoder;
    std::wstring decoded;
    std::size_t decodedAt = 0;
    // Characters to hand over before any more are read: a key that ended a search, or what
    // goes on with a paste on the next line.
    std::wstring replay;
    std::size_t replayAt = 0;

    void handOverFirst(std::wstring_view characters)
    {
        replay.erase(0, replayAt);
        replayAt = 0;
        replay.insert(0, characters);
    }

    bool searching = false;
    bool asking = false;  // a question stands on the screen in place of the line
    std::size_t width = screenWidth();  // as the line on the screen was drawn for
    bool pasteGoesOn = false;
    bool restored = false;  // the terminal has been put back for good

    // The line's length before a character that can only go into it, to check that it did.
    InsertFollower typedKeys;
    std::optional<std::size_t> lengthBeforeInsert;

    enum class End { none, input, failure, stop, memory } end = End::none;
    int failure = 0;

    // The line and cursor as a Tab left them, while a Tab there would list the candidates.
    struct Place {
        std::wstring line;
        std::size_t cursor = 0;
        bool operator==(const Place&) const = default;
    };
    std::optional<Place> listingPlace;

    static Editor& of(EditLine* el)
    {
        void* data = nullptr;
        el_wget(el, EL_CLIENTDATA, &data);
        return *static_cast<Editor*>(data);
    }

    static wchar_t* showPrompt(EditLine* el) { return of(el).prompt.data(); }

    static int readCharacter(EditLine* el, wchar_t* c) { return of(el).nextKeyCharacter(c); }

    static unsigned char complete(EditLine* el, int) { return of(el).completeKey(); }

    static unsigned char paste(EditLine* el, int) { return of(el).insertPaste(); }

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

    // The next byte typed, waiting for it as the plain input does; false at the end, which
    // is final.
    bool nextByte(char& byte)
    {
        if (pendingAt == pendingEnd) {
            if (end != End::none) {
                return false;
            }
            const long got =
                readOrStop(STDIN_FILENO, pending, sizeof pending, &woken, [this] { catchUp(); });
            if (got <= 0) {
                failure = errno;
                end = got == 0 ? End::input : failure == 0 ? End::stop : End::failure;
                return false;
            }
            pendingAt = 0;
            pendingEnd = static_cast<std::size_t>(got);
        }
        byte = pending[pendingAt++];
        return true;
    }

    // True when more of what was typed is there already, so it belongs to the same key.
    bool moreTypedNow()
    {
        if (replayAt < replay.size() || decodedAt < decoded.size() || pendingAt < pendingEnd) {
            return true;
        }
        pollfd request{STDIN_FILENO, POLLIN, 0};
        return end == End::none && ::poll(&request, 1, 0) > 0;
    }

    // The next character typed, every byte kept: libedit asks for wide characters, so the
    // bytes are decoded here, across reads, with escapes for what does not decode.
    int nextCharacter(wchar_t* c)
    {
        if (replayAt < replay.size()) {
            *c = replay[replayAt++];
            return 1;
        }
        while (decodedAt == decoded.size()) {
            decoded.clear();
            decodedAt = 0;
            char byte = 0;
            if (nextByte(byte)) {
                decoder.feed(byte, decoded);
                continue;
            }
            decoder.finish(decoded);
            if (decoded.empty()) {
                return end == End::input ? 0 : -1;
            }
        }
        *c = decoded[decodedAt++];
        return 1;
    }

    // The next character for libedit's key map. libedit's incremental search ends at an
    // Escape and then types the rest of a key's escape sequence into the line; here such a
    // key ends the search and is then handed over again, whole, to act as itself.
    int nextKeyCharacter(wchar_t* c)
    {
        if (lengthBeforeInsert && lineLength() <= *lengthBeforeInsert) {
            return outOfMemory();
        }
        const int got = nextCharacter(c);
        if (got != 1) {
            return got;
        }
        followInsert(*c);
        if (!searching) {
            searching = *c == 0x12;  // Ctrl-R starts a search
            return got;
        }
        if (*c == escape && moreTypedNow()) {
            std::wstring key(1, escape);
            for (wchar_t next = 0; moreTypedNow() && nextCharacter(&next) == 1;) {
                key.push_back(next);
                if (endsEscapeKey(static_cast<unsigned>(key.size() - 1), next)) {
                    break;
                }
            }
            handOverFirst(key);
        }
        searching = continuesSearch(*c);
        return got;
    }

    std::size_t lineLength() const
    {
        const LineInfoW* info = el_wline(el);
        return static_cast<std::size_t>(info->lastchar - info->buffer);
    }

    int outOfMemory()
    {
        end = End::memory;
        return -1;
    }

    void followInsert(wchar_t c)
    {
        lengthBeforeInsert.reset();
        if (typedKeys.onlyInserts(c, searching)) {
            lengthBeforeInsert = lineLength();
        }
    }

    // Text between the terminal's paste marks goes into the line as typed, with no key
    // bindings; a newline ends the line as Enter does, and the paste goes on on the next.
    unsigned char insertPaste()
    {
        static constexpr std::wstring_view pasteEnd = L"\033[201~";
        std::wstring text;
        std::size_t matched = 0;  // how much of the end mark has come
        wchar_t c = 0;
        while (nextCharacter(&c) == 1) {
            if (c == pasteEnd[matched]) {
                if (++matched == pasteEnd.size()) {
                    pasteGoesOn = false;
                    return insertText(text);
                }
                continue;
            }
            text.append(pasteEnd.substr(0, matched));
            matched = 0;
            if (c == L'\r' || c == L'\n') {
                pasteGoesOn = true;
                handOverFirst(L"\r");  // Enter, through the key map, ends the line
                return insertText(text);
            }
            text.push_back(c);
        }
        insertText(text);
        return CC_EOF;
    }

    // Only a line that cannot grow refuses text.
    unsigned char insertText(const std::wstring& text)
    {
        if (!text.empty() && el_winsertstr(el, text.c_str()) != 0) {
            outOfMemory();
            return CC_EOF;
        }
        return CC_REFRESH;
    }

    void catchUp()
    {
        woken = 0;
        if (resizeWanted != 0) {
            resizeWanted = 0;
            redrawResized();
        }
        if (redrawWanted != 0) {
            redrawWanted = 0;
            el_wset(el, EL_REFRESH);
        }
    }

    // After a resize the terminal has left the line wrapped as it chose, so the line is drawn
    // again whole, from its first row, as readline does. That row is found at the width the
    // line was drawn for. A search or a question stands where the line was: it is only
    // re-measured.
    void redrawResized()
    {
        const std::size_t drawnFor = width;
        width = screenWidth();
        if (searching || asking) {
            el_resize(el);
            return;
        }
        const LineInfoW* info = el_wline(el);
        std::size_t column = columnsShown(shownPrompt);
        for (const wchar_t* c = info->buffer; c < info->cursor; ++c) {
            column += columnsOf(*c);
        }
        std::string back = "\r";  // to the line's first column, and all below it cleared
        if (const std::size_t rows = rowsAboveCursor(column, drawnFor); rows > 0) {
            back += "\033[" + std::to_string(rows) + "A";
        }
        show(back + "\033[J");
        el_resize(el);
        el_wset(el, EL_REFRESH);
    }

    Place currentPlace() const
    {
        const LineInfoW* info = el_wline(el);
        return {std::wstring(info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)),
                static_cast<std::size_t>(info->cursor - info->buffer)};
    }

    unsigned char completeKey()
    {
        const LineInfoW* info = el_wline(el);
        const std::string before = encodeLine(
            {info->buffer, static_cast<std::size_t>(info->cursor - info->buffer)});
        std::vector<std::string_view> keys;
        for (const Node* node = table ? table->first() : nullptr; node; node = node->next.get()) {
            keys.push_back(node->key);
        }
        const Completion completion = completeWord(wordBeforeCursor(before), keys);
        if (completion.candidates.empty()) {
            return CC_ERROR;
        }
        if (!completion.addition.empty()) {
            if (insertText(decodeBytes(completion.addition)) != CC_REFRESH) {
                return CC_EOF;
            }
            listingPlace.reset();
            if (completion.candidates.size() > 1) {
                listingPlace = currentPlace();
            }
            return CC_REFRESH;
        }
        // Nothing more to add: a second Tab in the same place lists the candidates.
        if (listingPlace != currentPlace()) {
            listingPlace = currentPlace();
            return CC_ERROR;
        }
        const std::size_t count = completion.candidates.size();
        if (count > listingQuestionAbove && !userSaysYes(listingQuestion(count))) {
            return CC_REDISPLAY;  // the prompt and the line again, below the question
        }
        std::string listing = "\n";  // below the line, which is drawn again after it
        listing += candidateListing(completion.candidates, screenWidth(), &columnsShown);
        show(listing);
        return CC_REDISPLAY;
    }

    static void show(std::string_view text)
    {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    }

    // Asks on a line of its own and waits for a yes or a no, ringing the bell at other keys.
    // The end of input, or a signal that ends the run, counts as no.
    bool userSaysYes(const std::string& question)
    {
        asking = true;
        show("\n" + question);
        wchar_t c = 0;
        Answer answer = Answer::neither;
        while (answer == Answer::neither && nextCharacter(&c) == 1) {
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

    static std::size_t screenWidth()
    {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
            return 80;
        }
        return size.ws_col;
    }

    // The columns a key takes on the screen; a byte that is not a character in the locale is
    // written as it is, and counted as one.
    static std::size_t columnsShown(std::string_view key)
    {
        std::size_t columns = 0;
        for (const wchar_t c : decodeBytes(key)) {
            columns += columnsOf(c);
        }
        return columns;
    }

    static std::size_t columnsOf(wchar_t c)
    {
        const int columns = wcwidth(c);
        return columns < 0 ? 1 : static_cast<std::size_t>(columns);
    }

    // Whether libedit put the terminal in its modes as it should. When it could not read them
    // as it set itself up, it goes on from zeroed ones: a line speed of 0 (hang up) and a
    // character size of 5 bits, no prompt drawn, and Ctrl-D a key like any other.
    bool drivesTheTerminal() const
    {
        el_wset(el, EL_PREP_TERM, 1);
        termios modes{};
        const bool raw = tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) == 0 &&
                         modes.c_cflag == originalModes.c_cflag;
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
        done = done && el_wset(el, EL_SETTY, L"-x", L"-icanon", L"-echo", L"-iexten",
                               static_cast<wchar_t*>(nullptr)) == 0;
        const EditorFunctions functions{&Editor::complete, &Editor::endOrDelete, &Editor::paste,
                                        &ignoreKey};
        return done && bindEditorKeys(el, functions);
    }
};

LineEditorInBuf::LineEditorInBuf(FdOutBuf& out_)
    : out(out_), editor(std::make_unique<Editor>())
{
    std::setlocale(LC_CTYPE, "");  // so that UTF-8 keys are edited as characters
    if (tcgetattr(STDIN_FILENO, &originalModes) != 0) {
        return;  // modes that cannot be read cannot be put back: no editor
    }
    haveOriginalModes = 1;
    setForcedEndHook(restoreOriginalModes);
    handleWakingSignal(SIGTSTP, onSuspend);
    handleWakingSignal(SIGWINCH, onResize);
    editor->ready = editor->setUp() && editor->drivesTheTerminal();
    if (editor->ready) {
        pasteMarked = 1;
        writeControl(pasteOn);
    } else {
        tcsetattr(STDIN_FILENO, TCSANOW, &originalModes);  // whatever libedit did to them
    }
    setg(line.data(), line.data(), line.data());
}

LineEditorInBuf::~LineEditorInBuf()
{
    restoreTerminal();
    setForcedEndHook(nullptr);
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
    if (!editor->restored) {  // once: the run's end and the destructor both ask
        editor->restored = true;
        restoreOriginalModes();
    }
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
        e.handOverFirst(L"\033[200~");  // the rest of the paste, as pasted text again
    }
    // Raw mode before el_wgets draws the prompt: libedit itself draws it first, and keys typed
    // in between would reach the terminal's own line handling.
    el_wset(e.el, EL_PREP_TERM, 1);
    int count = 0;
    const wchar_t* got = el_wgets(e.el, &count);
    if (got == nullptr || count <= 0) {
        if (e.end == Editor::End::memory) {
            throw std::bad_alloc();  // reported as when a token outgrows memory
        }
        // libedit ends a line alike for the end of input, a failure and a stop; the reader
        // knows which.
        errno = e.end == Editor::End::failure ? e.failure : 0;
        return endInput(e.end == Editor::End::failure || e.end == Editor::End::stop ? -1 : 0);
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
