// The Readline glue: setting it up, the keys it reads through the program's own wait, what
// Ctrl-C takes back, and the refill that hands the console one edited line at a time.
#include "line_editor.h"

#include "editor_state.h"
#include "stop_signal.h"
#include "symbol_table.h"
#include "terminal_modes.h"
#include "token_rule.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <poll.h>
#include <termios.h>
#include <string_view>
#include <unistd.h>
#include <utility>

#include <readline/history.h>
#include <readline/readline.h>

namespace {

EditorState state;

// A key, a sequence, a count, a search, the question or the pager is under way: a Ctrl-C
// then throws the line away, whatever the line holds.
bool midCommand()
{
    return RL_ISSTATE(RL_STATE_METANEXT | RL_STATE_MOREINPUT | RL_STATE_ISEARCH |
                      RL_STATE_NSEARCH | RL_STATE_SEARCH | RL_STATE_NUMERICARG |
                      RL_STATE_COMPLETING | RL_STATE_VIMOTION | RL_STATE_MULTIKEY |
                      RL_STATE_CHARSEARCH) != 0;
}

// What a Ctrl-C that arrived while waiting for a key asks for, the signal then taken back;
// none where it is to end the run: another stop signal, an empty line at the key prompt with
// an empty table, or a second Ctrl-C straight after the warning.
EditorState::Interrupt takeInterrupt()
{
    using Interrupt = EditorState::Interrupt;
    Interrupt wanted = Interrupt::dropLine;
    if (rl_end == 0 && !midCommand()) {
        if (state.keyPending) {
            wanted = Interrupt::dropCommand;
        } else if (state.table == nullptr || state.table->first() == nullptr ||
                   state.endWarned) {
            return Interrupt::none;  // nothing is lost, or the user has been told
        } else {
            wanted = Interrupt::warnOfEnd;
        }
    }
    return takeBackInterrupt() ? wanted : Interrupt::none;
}

// At the wait for a key, for what a signal handler asked: a resize or a resumption.
void catchUp()
{
    terminal_modes::Wakeups& flags = terminal_modes::wakeups();
    flags.any = 0;
    if (std::exchange(flags.resized, 0) != 0) {
        rl_resize_terminal();
    }
    if (std::exchange(flags.resumed, 0) != 0) {
        if (RL_ISSTATE(RL_STATE_COMPLETING | RL_STATE_MOREINPUT) ==
            (RL_STATE_COMPLETING | RL_STATE_MOREINPUT)) {
            show(terminal_modes::lastRow());  // the question or "--More--" waits on its row
            return;
        }
        rl_on_new_line();  // on the row the shell left
        rl_redisplay();
    }
}

// Reads more typed bytes after those kept: false once input has ended or a Ctrl-C took the
// line, which state.ended and state.interrupt then say.
bool readMore()
{
    std::memmove(state.typed, state.typed + state.typedAt, state.typedEnd - state.typedAt);
    state.typedEnd -= state.typedAt;
    state.typedAt = 0;
    while (true) {
        const long got = readOrStop(STDIN_FILENO, state.typed + state.typedEnd,
                                    sizeof state.typed - state.typedEnd,
                                    &terminal_modes::wakeups().any, catchUp);
        if (got > 0) {
            state.typedEnd += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0 || errno != 0) {
            state.failure = got < 0 ? errno : 0;
            state.ended = got < 0 ? EditorState::End::failure : EditorState::End::input;
            return false;
        }
        state.interrupt = takeInterrupt();
        if (state.interrupt == EditorState::Interrupt::none) {
            state.ended = EditorState::End::stop;
            return false;
        }
        state.typedAt = state.typedEnd = 0;  // a character begun goes with the line
        return false;
    }
}

// How the bytes kept begin: with a whole character, with one that is not whole yet, or with
// a byte that begins no character.
enum class Begins { character, part, stray };
Begins howBytesBegin()
{
    std::mbstate_t shift{};
    const std::size_t length =
        std::mbrtowc(nullptr, state.typed + state.typedAt, state.typedEnd - state.typedAt, &shift);
    if (length == static_cast<std::size_t>(-2)) {
        return state.typedEnd - state.typedAt < sizeof state.typed ? Begins::part : Begins::stray;
    }
    return length == static_cast<std::size_t>(-1) ? Begins::stray : Begins::character;
}

// Readline's next key: a byte typed, read through the wait that misses no stop signal. The
// bytes of a character go over only once it is whole: Readline would hold a part past a
// Ctrl-C. A byte that begins no character, which Readline drops, goes into the line as it is
// where a key is read; elsewhere (a search, a quoted key) it is handed over. Once input has
// ended, or a Ctrl-C takes the line, the end of input, with the line emptied, so that
// Readline hands it back however deep in a command it is.
int typedKey(FILE*)
{
    if (!state.replay.empty()) {
        const auto byte = static_cast<unsigned char>(state.replay.front());
        state.replay.erase(0, 1);
        return byte;
    }
    while (state.interrupt == EditorState::Interrupt::none &&
           state.ended == EditorState::End::none) {
        const Begins begins = state.typedAt < state.typedEnd ? howBytesBegin() : Begins::part;
        if (begins == Begins::part) {
            readMore();
            continue;
        }
        state.endWarned = false;  // any key but Ctrl-C starts the count again
        const char byte = state.typed[state.typedAt++];
        if (begins == Begins::character || !RL_ISSTATE(RL_STATE_READCMD) || midCommand()) {
            return static_cast<unsigned char>(byte);
        }
        const char stray[] = {byte, '\0'};
        rl_insert_text(stray);
        rl_redisplay();
    }
    rl_replace_line("", 1);
    return EOF;
}

// Whether a key comes within Readline's wait for the rest of a sequence, which it sets as
// the keyboard's time-out; a signal ends the wait as if none came. The first bytes of a
// character are no key yet: Readline draws what came before them meanwhile.
int keyWaiting()
{
    if (!state.replay.empty() ||
        (state.typedAt < state.typedEnd && howBytesBegin() != Begins::part)) {
        return 1;
    }
    const int microseconds = rl_set_keyboard_input_timeout(0);
    rl_set_keyboard_input_timeout(microseconds);
    pollfd request{STDIN_FILENO, POLLIN, 0};
    return ::poll(&request, 1, (microseconds + 999) / 1000) > 0 ? 1 : 0;
}

// The modes are taken once, at the set-up, and given back once, by the terminal's own owner:
// between lines they stay the editor's, so that keys typed ahead meet no line handling of the
// terminal's.
void keepPrepared(int) {}
void keepPrepared() {}

// The character set the environment names, so that UTF-8 keys are edited as characters; where
// it names none (the C or POSIX locale, as in many containers), UTF-8, as python3 does.
// Readline takes the locale from the environment again, so the environment names it too.
void useEditingLocale()
{
    const char* chosen = std::setlocale(LC_CTYPE, "");
    const std::string_view name = chosen == nullptr ? "C" : chosen;
    if ((name == "C" || name == "POSIX") && std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {
        ::setenv("LC_ALL", "C.UTF-8", 1);  // only the character set is ever taken from it
    }
}

// Sets Readline up and lets it take the terminal: false when the terminal's modes would not
// become its own, as a terminal whose modes cannot be set cannot be edited on.
bool setUp()
{
    rl_readline_name = "symtab";
    rl_change_environment = 0;  // neither LINES and COLUMNS nor the locale from the environment
    rl_catch_signals = 0;       // the program's own handlers, and its own wait
    rl_catch_sigwinch = 0;
    rl_getc_function = typedKey;
    rl_input_available_hook = keyWaiting;
    rl_prep_term_function = keepPrepared;
    rl_deprep_term_function = keepPrepared;
    rl_outstream = terminal_modes::outputStream();
    // Defaults that the user's inputrc may change.
    rl_variable_bind("skip-completed-text", "on");
    stifle_history(1000);
    rl_initialize();
    bindEditorKeys();
    rl_prep_terminal(1);
    termios modes{};
    return RL_ISSTATE(RL_STATE_TERMPREPPED) && tcgetattr(STDIN_FILENO, &modes) == 0 &&
           (modes.c_lflag & ICANON) == 0;
}

bool isExitWord(std::string_view typed)
{
    constexpr std::array<std::string_view, 5> words = {"exit", "quit", ".exit", ".quit", "\\q"};
    return std::ranges::find(words, typed) != words.end();
}

void remember(const std::string& typed)
{
    if (std::ranges::all_of(typed, isTokenSpace) || typed.find('\0') != std::string::npos) {
        return;
    }
    const HIST_ENTRY* last = history_get(history_base + history_length - 1);
    if (last == nullptr || typed != last->line) {
        add_history(typed.c_str());
    }
}

}  // namespace

EditorState& editorState() noexcept
{
    return state;
}

LineEditorInBuf::LineEditorInBuf(FdOutBuf& out_) : out(out_)
{
    setg(line.data(), line.data(), line.data());
    if (!terminal_modes::takeOver()) {
        return;  // modes that cannot be read cannot be put back: no editor
    }
    useEditingLocale();
    if (!setUp()) {
        terminal_modes::release();  // whatever Readline did to them
        return;
    }
    const char* pastes = rl_variable_value("enable-bracketed-paste");
    if (pastes != nullptr && std::string_view(pastes) == "on") {
        terminal_modes::markPastes();
    }
    out.keepRow();
    editorReady = true;
}

LineEditorInBuf::~LineEditorInBuf()
{
    restoreTerminal();
    if (rl_outstream != nullptr && rl_outstream != stdout) {
        std::fclose(rl_outstream);  // the stream made for the editor to draw on
        rl_outstream = stdout;
    }
    rl_clear_history();
}

void LineEditorInBuf::tableIs(const SymbolTable* table) noexcept
{
    state.table = table;
}

void LineEditorInBuf::keyPending(bool pending) noexcept
{
    state.keyPending = pending;
}

int LineEditorInBuf::restoreTerminal() noexcept
{
    return terminal_modes::release();
}

void LineEditorInBuf::say(std::string_view text)
{
    out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    out.pubsync();
}

LineEditorInBuf::int_type LineEditorInBuf::refill()
{
    // What the console wrote since the last line stands on the screen, its prompt with it;
    // after a line that gave the console nothing to say, the prompt is drawn again.
    rl_already_prompted = out.pending() ? 1 : 0;
    if (out.pubsync() != 0) {
        return endInput(0);  // nothing more can be shown to whoever is typing
    }
    if (rl_already_prompted != 0) {
        prompt = out.row();
    }
    while (true) {
        if (std::exchange(state.pasteGoesOn, false)) {
            state.replay.insert(0, "\033[200~");  // the rest of the paste, as pasted text again
        }
        char* got = readline(prompt.c_str());
        out.rowEnded();
        // The line as Readline holds it, NULs and all; what it returns ends at the first.
        if (got != nullptr && static_cast<std::size_t>(rl_end) >= std::strlen(got)) {
            line.assign(rl_line_buffer, static_cast<std::size_t>(rl_end));
        } else if (got != nullptr) {
            line = got;
        }
        std::free(got);
        const EditorState::Interrupt interrupt =
            std::exchange(state.interrupt, EditorState::Interrupt::none);
        if (interrupt == EditorState::Interrupt::none && got == nullptr) {
            return endInput(state.ended == EditorState::End::failure ? state.failure : 0);
        }
        if (interrupt == EditorState::Interrupt::none) {
            break;
        }
        say("^C\n");
        rl_already_prompted = 0;
        if (interrupt == EditorState::Interrupt::dropCommand) {
            throw InputDropped();
        }
        if (interrupt == EditorState::Interrupt::warnOfEnd) {
            say("(To end the run, press Ctrl-C again or Ctrl-D)\n");
            state.endWarned = true;
        }
    }
    if (!state.keyPending && isExitWord(line)) {
        say("(to end the run, press Ctrl-D)\n");  // the line is a key like any other
    }
    remember(line);
    line.push_back('\n');  // a line ends a token, however Readline ended it
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(*gptr());
}
