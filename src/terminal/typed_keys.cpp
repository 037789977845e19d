// Readline's keys, read through the program's own wait: the typed bytes handed over a
// character at a time, what a Ctrl-C asks for, and what a signal handler asked.
#include "typed_keys.h"

#include "console.h"
#include "editor_state.h"
#include "fd_in_buf.h"
#include "fd_out_buf.h"
#include "stop_signal.h"
#include "terminal_modes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>

#include <readline/readline.h>

namespace symtab {

namespace {

EditorState& state = editorState;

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
        } else if (state.keys == nullptr || state.keys->empty() || state.endWarned) {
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
            // The question or "--More--" waits on its row, which is drawn again as it was.
            const std::string row = state.out->row();
            state.out->rowEnded();
            show(row);
            return;
        }
        rl_on_new_line();  // on the row the shell left
        rl_redisplay();
    }
}

// Reads more typed bytes after those kept, or records that input has ended (state.ended) or
// what a Ctrl-C asks for (state.interrupt).
void readMore()
{
    std::memmove(state.typed, state.typed + state.typedAt, state.typedEnd - state.typedAt);
    state.typedEnd -= state.typedAt;
    state.typedAt = 0;
    const long got = readOrStop(STDIN_FILENO, state.typed + state.typedEnd,
                                sizeof state.typed - state.typedEnd,
                                &terminal_modes::wakeups().any, catchUp);
    if (got > 0) {
        state.typedEnd += static_cast<std::size_t>(got);
        return;
    }
    if (got == 0 || errno != 0) {
        state.failure = got < 0 ? errno : 0;
        state.ended = got < 0 ? EditorState::End::failure : EditorState::End::input;
        return;
    }
    state.interrupt = takeInterrupt();
    if (state.interrupt == EditorState::Interrupt::none) {
        state.ended = EditorState::End::stop;
        return;
    }
    state.typedAt = state.typedEnd = 0;  // a character begun goes with the line
}

// How the bytes kept begin: with a whole character, with one that is not whole yet, or with
// a byte that begins no character.
enum class Begins { character, part, stray };
Begins howBytesBegin()
{
    std::mbstate_t shift{};
    const std::size_t kept = state.typedEnd - state.typedAt;
    const std::size_t length = std::mbrtowc(nullptr, state.typed + state.typedAt, kept, &shift);
    if (length == static_cast<std::size_t>(-2)) {
        return kept < sizeof state.typed ? Begins::part : Begins::stray;
    }
    return length == static_cast<std::size_t>(-1) ? Begins::stray : Begins::character;
}

}  // namespace

// The bytes of a character go over only once it is whole, so that a Ctrl-C drops a part with
// its line, and a byte that begins no character is told apart: Readline drops such a byte, so
// it goes into the line as it is where a key is read; elsewhere (a search, a quoted key) it is
// handed over. The end of input comes with the line emptied, so that Readline hands the line
// back however deep in a command it is.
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

void show(std::string_view text)
{
    state.out->sputn(text.data(), static_cast<std::streamsize>(text.size()));
    state.out->pubsync();
}

}  // namespace symtab
