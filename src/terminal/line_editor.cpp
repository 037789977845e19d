// The Readline glue: setting it up, and the refill that hands the console one edited line at
// a time, with what a Ctrl-C took back.
#include "line_editor.h"

#include "editor_commands.h"
#include "editor_state.h"
#include "terminal_modes.h"
#include "token_rule.h"
#include "typed_keys.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <termios.h>
#include <string_view>
#include <unistd.h>
#include <utility>

#include <readline/history.h>
#include <readline/readline.h>

namespace symtab {

namespace {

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

// The stream Readline draws on: the program's own output, so that what reaches the terminal
// goes one way, in order, and its last row is kept in one place.
std::FILE* drawingStream(FdOutBuf& out)
{
    cookie_io_functions_t calls{};
    calls.write = [](void* cookie, const char* data, std::size_t size) -> ssize_t {
        auto& drawn = *static_cast<FdOutBuf*>(cookie);
        drawn.sputn(data, static_cast<std::streamsize>(size));
        return drawn.pubsync() == 0 ? static_cast<ssize_t>(size) : -1;
    };
    std::FILE* stream = fopencookie(&out, "w", calls);
    if (stream == nullptr) {
        throw std::bad_alloc();
    }
    return stream;
}

// Sets Readline up and lets it take the terminal: false when the terminal's modes would not
// become its own, as a terminal whose modes cannot be set cannot be edited on.
bool setUp(FdOutBuf& out)
{
    rl_readline_name = "symtab";
    rl_change_environment = 0;  // neither LINES and COLUMNS nor the locale from the environment
    rl_catch_signals = 0;       // the program's own handlers, and its own wait
    rl_catch_sigwinch = 0;
    rl_getc_function = typedKey;
    rl_input_available_hook = keyWaiting;
    rl_prep_term_function = keepPrepared;
    rl_deprep_term_function = keepPrepared;
    rl_outstream = drawingStream(out);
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

// A line with a token goes into the history, unless it repeats the line before.
void remember(const std::string& typed)
{
    if (std::ranges::all_of(typed, isTokenSpace)) {
        return;
    }
    const HIST_ENTRY* last = history_get(history_base + history_length - 1);
    if (last == nullptr || typed != last->line) {
        add_history(typed.c_str());
    }
}

}  // namespace

LineEditorInBuf::LineEditorInBuf(FdOutBuf& out_) : out(out_)
{
    setg(line.data(), line.data(), line.data());
    if (!terminal_modes::takeOver()) {
        return;  // modes that cannot be read cannot be put back: no editor
    }
    useEditingLocale();
    if (!setUp(out)) {
        terminal_modes::release();  // whatever Readline did to them
        return;
    }
    terminal_modes::markPastes();
    out.keepRow();
    editorState.out = &out;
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

void LineEditorInBuf::reading(bool keyPending, const TableKeys& keys) noexcept
{
    editorState.keyPending = keyPending;
    editorState.keys = &keys;
}

bool LineEditorInBuf::tookBackCommand() noexcept
{
    return std::exchange(commandTakenBack, false);
}

int LineEditorInBuf::restoreTerminal() noexcept
{
    return terminal_modes::release();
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
    EditorState& state = editorState;
    while (true) {
        if (std::exchange(state.pasteGoesOn, false)) {
            state.replay.insert(0, "\033[200~");  // the rest of the paste, as pasted text again
        }
        char* got = readline(prompt.c_str());
        out.rowEnded();
        const bool inputOver = got == nullptr;
        if (!inputOver) {
            line = got;
            std::free(got);
        }
        const EditorState::Interrupt interrupt =
            std::exchange(state.interrupt, EditorState::Interrupt::none);
        if (interrupt == EditorState::Interrupt::none && inputOver) {
            return endInput(state.ended == EditorState::End::failure ? state.failure : 0);
        }
        if (interrupt == EditorState::Interrupt::none) {
            break;
        }
        show("^C\n");
        rl_already_prompted = 0;
        if (interrupt == EditorState::Interrupt::dropCommand) {
            commandTakenBack = true;
            return traits_type::eof();  // no token, and input goes on
        }
        if (interrupt == EditorState::Interrupt::warnOfEnd) {
            show("(To end the run, press Ctrl-C again or Ctrl-D)\n");
            state.endWarned = true;
        }
    }
    if (!state.keyPending && isExitWord(line)) {
        show("(to end the run, press Ctrl-D)\n");  // the line is a key like any other
    }
    remember(line);
    line.push_back('\n');  // a line ends a token, however Readline ended it
    setg(line.data(), line.data(), line.data() + line.size());
    return traits_type::to_int_type(*gptr());
}

}  // namespace symtab
