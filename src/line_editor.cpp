// Reads lines through libedit, with the program's own wait, signals and terminal handling.
#include "line_editor.h"

#include "console.h"
#include "stop_signal.h"
#include "symbol_table.h"

#include <histedit.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string_view>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

// The terminal as it was found, for every way out, signal handlers included.
termios originalModes{};
// Set by handlers: the screen must be redrawn, or re-measured and redrawn.
volatile std::sig_atomic_t redrawWanted = 0;
volatile std::sig_atomic_t resizeWanted = 0;
volatile std::sig_atomic_t woken = 0;

extern "C" void restoreOriginalModes()
{
    tcsetattr(STDIN_FILENO, TCSANOW, &originalModes);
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
    redrawWanted = 1;
    woken = 1;
    errno = savedErrno;
}

// `text` cut back so that it does not end inside a UTF-8 character.
std::string_view wholeCharacters(std::string_view text)
{
    std::size_t end = text.size();
    std::size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) {
        --start;
    }
    if (start == 0) {
        return text;
    }
    const auto lead = static_cast<unsigned char>(text[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (end - (start - 1) < length) {
        end = start - 1;
    }
    return text.substr(0, end);
}

extern "C" unsigned char ignoreKey(EditLine*, int)
{
    return CC_NORM;
}

// libedit knows the arrows, but takes the first bytes of any other key's escape sequence as a
// prefix and types the rest into the line. The keys that terminals commonly send are bound to
// nothing, so that no key ever turns into bytes of a key; Ctrl-Left and Ctrl-Right move by
// words.
void ignoreOtherKeys(EditLine* el)
{
    el_wset(el, EL_ADDFN, L"symtab-ignore", L"Ignore a key", &ignoreKey);
    const auto bind = [el](const std::string& keys, const char* function) {
        el_set(el, EL_BIND, keys.c_str(), function, static_cast<char*>(nullptr));
    };
    const std::string csi = "\033[";
    for (const int code : {2, 3, 5, 6, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
        if (code != 3) {
            bind(csi + std::to_string(code) + "~", "symtab-ignore");
        }
        for (int modifier = 2; modifier <= 8; ++modifier) {
            bind(csi + std::to_string(code) + ";" + std::to_string(modifier) + "~",
                 "symtab-ignore");
        }
    }
    for (const char key : std::string_view("ABCDHFPQRS")) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            bind(csi + "1;" + std::to_string(modifier) + key, "symtab-ignore");
        }
    }
    for (const char key : std::string_view("PQRS")) {
        bind(std::string("\033O") + key, "symtab-ignore");  // F1 to F4
    }
    bind(csi + "1;5C", "em-next-word");
    bind(csi + "1;5D", "ed-prev-word");
}

}  // namespace

bool lineEditingWanted()
{
    const char* term = std::getenv("TERM");
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
           *term != '\0' && std::string_view(term) != "dumb";
}

struct LineEditorInBuf::Editor {
    EditLine* el = nullptr;
    History* history = nullptr;
    std::string prompt;
    const SymbolTable* table = nullptr;

    // Bytes read but not yet decoded, and the decoding state between calls.
    char pending[4096];
    std::size_t pendingAt = 0;
    std::size_t pendingEnd = 0;
    std::mbstate_t decoding{};
    enum class End { none, input, failure, stop } end = End::none;
    int failure = 0;

    // The line and cursor as a Tab left them, while a Tab there would list the candidates.
    struct Place {
        std::string line;
        std::size_t cursor = 0;
        bool operator==(const Place&) const = default;
    };
    std::optional<Place> listingPlace;

    static Editor& of(EditLine* el)
    {
        void* data = nullptr;
        el_get(el, EL_CLIENTDATA, &data);
        return *static_cast<Editor*>(data);
    }

    static char* showPrompt(EditLine* el) { return of(el).prompt.data(); }

    static int readCharacter(EditLine* el, wchar_t* c) { return of(el).nextCharacter(c); }

    static unsigned char complete(EditLine* el, int) { return of(el).completeKey(); }

    // Ctrl-D: the end of input on an empty line, without libedit's echo of "^D"; elsewhere it
    // deletes the character under the cursor.
    static unsigned char endOrDelete(EditLine* el, int)
    {
        const LineInfo* info = el_line(el);
        if (info->buffer == info->lastchar) {
            return CC_EOF;
        }
        if (info->cursor == info->lastchar) {
            return CC_ERROR;
        }
        el_cursor(el, 1);
        el_deletestr(el, 1);
        return CC_REFRESH;
    }

    // The next byte typed, waiting for it as the plain input does; false at the end.
    bool nextByte(char& byte)
    {
        if (pendingAt == pendingEnd) {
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

    // libedit asks for wide characters, so UTF-8 is decoded here, across reads.
    int nextCharacter(wchar_t* c)
    {
        for (char byte = 0; nextByte(byte);) {
            const std::size_t used = std::mbrtowc(c, &byte, 1, &decoding);
            if (used == static_cast<std::size_t>(-2)) {
                continue;  // inside a character
            }
            if (used == static_cast<std::size_t>(-1)) {
                decoding = {};  // not a character in this locale: dropped
                continue;
            }
            if (used == 0) {
                *c = L'\0';
            }
            return 1;
        }
        return end == End::input ? 0 : -1;
    }

    void catchUp()
    {
        woken = 0;
        if (resizeWanted != 0) {
            resizeWanted = 0;
            el_resize(el);  // the line re-wraps to the new width as it is redrawn
        }
        if (redrawWanted != 0) {
            redrawWanted = 0;
            el_set(el, EL_REFRESH);
        }
    }

    Place currentPlace() const
    {
        const LineInfo* info = el_line(el);
        return {std::string(info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)),
                static_cast<std::size_t>(info->cursor - info->buffer)};
    }

    unsigned char completeKey()
    {
        const LineInfo* info = el_line(el);
        const std::string_view before(info->buffer,
                                      static_cast<std::size_t>(info->cursor - info->buffer));
        std::size_t wordStart = before.size();
        while (wordStart > 0 && !isTokenSpace(before[wordStart - 1])) {
            --wordStart;
        }
        const std::string_view word = before.substr(wordStart);

        std::vector<std::string_view> matches;
        for (const Node* node = table ? table->first() : nullptr; node; node = node->next.get()) {
            const std::string_view key = node->key;
            if (key.starts_with(word) && key.find('\0') == std::string_view::npos) {
                matches.push_back(key);
            }
        }
        if (matches.empty()) {
            return CC_ERROR;
        }
        std::string_view common = matches.front();
        for (const std::string_view key : matches) {
            std::size_t same = 0;
            while (same < common.size() && same < key.size() && common[same] == key[same]) {
                ++same;
            }
            common = common.substr(0, same);
        }
        std::string addition(wholeCharacters(common).substr(word.size()));
        if (matches.size() == 1) {
            addition += ' ';
        }
        if (!addition.empty()) {
            if (el_insertstr(el, addition.c_str()) != 0) {
                return CC_ERROR;
            }
            listingPlace.reset();
            if (matches.size() > 1) {
                listingPlace = currentPlace();
            }
            return CC_REFRESH;
        }
        // Nothing more to add: a second Tab in the same place lists the candidates.
        if (listingPlace != currentPlace()) {
            listingPlace = currentPlace();
            return CC_ERROR;
        }
        std::string listing = "\n";
        for (const std::string_view key : matches) {
            listing.append(key).append("  ");
        }
        listing.back() = '\n';
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        std::fflush(stdout);
        return CC_REDISPLAY;
    }
};

LineEditorInBuf::LineEditorInBuf(FdOutBuf& out_)
    : out(out_), editor(std::make_unique<Editor>())
{
    std::setlocale(LC_CTYPE, "");  // so that UTF-8 keys are edited as characters
    tcgetattr(STDIN_FILENO, &originalModes);
    setForcedEndHook(restoreOriginalModes);
    handleWakingSignal(SIGTSTP, onSuspend);
    handleWakingSignal(SIGWINCH, onResize);

    Editor& e = *editor;
    e.el = el_init("symtab", stdin, stdout, stderr);
    e.history = history_init();
    if (e.el == nullptr || e.history == nullptr) {
        return;
    }
    HistEvent event;
    history(e.history, &event, H_SETSIZE, 1000);
    history(e.history, &event, H_SETUNIQUE, 1);
    el_set(e.el, EL_CLIENTDATA, &e);
    el_set(e.el, EL_EDITOR, "emacs");
    el_set(e.el, EL_SIGNAL, 0);
    el_set(e.el, EL_HIST, history, e.history);
    el_set(e.el, EL_PROMPT, &Editor::showPrompt);
    el_set(e.el, EL_GETCFN, &Editor::readCharacter);
    // The wide form: the narrow one keeps copies of the names that el_end never frees.
    el_wset(e.el, EL_ADDFN, L"symtab-complete", L"Complete a key from the table",
            &Editor::complete);
    el_set(e.el, EL_BIND, "^I", "symtab-complete", static_cast<char*>(nullptr));
    el_set(e.el, EL_BIND, "^R", "em-inc-search-prev", static_cast<char*>(nullptr));
    el_wset(e.el, EL_ADDFN, L"symtab-eof-or-delete", L"End input or delete a character",
            &Editor::endOrDelete);
    el_set(e.el, EL_BIND, "^D", "symtab-eof-or-delete", static_cast<char*>(nullptr));
    // Home, End and Delete as the common terminals send them.
    for (const char* home : {"\033[H", "\033OH", "\033[1~", "\033[7~"}) {
        el_set(e.el, EL_BIND, home, "ed-move-to-beg", static_cast<char*>(nullptr));
    }
    for (const char* end : {"\033[F", "\033OF", "\033[4~", "\033[8~"}) {
        el_set(e.el, EL_BIND, end, "ed-move-to-end", static_cast<char*>(nullptr));
    }
    el_set(e.el, EL_BIND, "\033[3~", "ed-delete-next-char", static_cast<char*>(nullptr));
    ignoreOtherKeys(e.el);
    setg(line.data(), line.data(), line.data());
}

LineEditorInBuf::~LineEditorInBuf()
{
    restoreTerminal();
    setForcedEndHook(nullptr);
    if (editor->el != nullptr) {
        // el_end would restore the terminal itself with TCSAFLUSH, throwing away what was
        // typed ahead for the shell; with editing off it leaves the terminal alone.
        el_set(editor->el, EL_EDITMODE, 0);
        el_end(editor->el);
    }
    if (editor->history != nullptr) {
        history_end(editor->history);
    }
}

bool LineEditorInBuf::ready() const noexcept
{
    return editor->el != nullptr && editor->history != nullptr;
}

void LineEditorInBuf::completeFrom(const SymbolTable* table) noexcept
{
    editor->table = table;
}

void LineEditorInBuf::restoreTerminal() noexcept
{
    restoreOriginalModes();
}

LineEditorInBuf::int_type LineEditorInBuf::refill()
{
    Editor& e = *editor;
    e.prompt = out.takeUnfinishedLine();
    if (out.error() != 0) {
        return endInput(0);  // nothing more can be shown to whoever is typing
    }
    // Raw mode before el_gets draws the prompt: libedit itself draws it first, and keys typed
    // in between would reach the terminal's own line handling.
    el_set(e.el, EL_PREP_TERM, 1);
    int count = 0;
    const char* got = el_gets(e.el, &count);
    if (got == nullptr || count <= 0) {
        // libedit ends a line alike for the end of input, a failure and a stop; the reader
        // knows which.
        errno = e.end == Editor::End::failure ? e.failure : 0;
        return endInput(e.end == Editor::End::failure || e.end == Editor::End::stop ? -1 : 0);
    }
    line.assign(got, static_cast<std::size_t>(count));
    if (!std::ranges::all_of(line, isTokenSpace)) {
        std::string entry = line;
        if (entry.ends_with('\n')) {
            entry.pop_back();
        }
        HistEvent event;
        history(e.history, &event, H_ENTER, entry.c_str());
    }
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(*gptr());
}
