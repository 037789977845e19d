// The glue's shared state: reading typed keys, the line libedit holds, and redrawing it.
#include "editor_state.h"

#include "console.h"
#include "editor_library.h"
#include "editor_screen.h"
#include "fd_in_buf.h"
#include "screen_bound.h"
#include "stop_signal.h"
#include "symbol_table.h"
#include "terminal_modes.h"

#include <cerrno>
#include <new>
#include <poll.h>
#include <unistd.h>

EditorState::EditorState()
    : input(
          [this](char* data, std::size_t size, int& reason) -> long {
              while (true) {
                  long got = 0;
                  try {
                      got = readOrStop(STDIN_FILENO, data, size, &terminal_modes::wakeups().any,
                                       [this] { catchUp(); });
                  } catch (const std::bad_alloc&) {
                      // No room for the screen at its new size: the refill ends the run as out
                      // of memory, once libedit has handed back.
                      outOfMemory = true;
                      reason = ENOMEM;
                      return -1;
                  }
                  const bool stopped = got < 0 && errno == 0;
                  const Interrupt taken = stopped ? takeInterrupt() : Interrupt::none;
                  if (taken == Interrupt::none) {
                      reason = got < 0 ? errno : 0;
                      return got;
                  }
                  interrupt = taken;
                  if (taken == Interrupt::standDown) {
                      data[0] = '\x07';  // Ctrl-G: a question, the pager or a search gives up
                      return 1;
                  }
                  reason = TypedInput::interrupted;  // libedit hands the line back
                  return -1;
              }
          },
          [] {
              pollfd request{STDIN_FILENO, POLLIN, 0};
              return ::poll(&request, 1, 0) > 0;
          })
{
}

LinePlace EditorState::place() const
{
    const LineInfoW* info = editorLibrary().el_wline(el);
    return {std::wstring(info->buffer, static_cast<std::size_t>(info->lastchar - info->buffer)),
            static_cast<std::size_t>(info->cursor - info->buffer)};
}

std::vector<std::wstring> EditorState::historyLines() const
{
    std::vector<std::wstring> lines;
    HistEventW event;
    for (int got = editorLibrary().history_w(history, &event, H_FIRST); got == 0;
         got = editorLibrary().history_w(history, &event, H_NEXT)) {
        lines.emplace_back(event.str);
    }
    return lines;
}

std::size_t EditorState::lineLength() const
{
    const LineInfoW* info = editorLibrary().el_wline(el);
    return static_cast<std::size_t>(info->lastchar - info->buffer);
}

bool EditorState::insertText(std::wstring_view text)
{
    // libedit inserts a string that ends at its first NUL, so each NUL goes in as a space
    // that is then made a NUL where it stands: a NUL is a key byte like any other.
    while (!text.empty()) {
        const std::size_t nul = text.find(L'\0');
        std::wstring piece(text.substr(0, nul));
        if (nul != std::wstring_view::npos) {
            piece.push_back(L' ');
        }
        if (editorLibrary().el_winsertstr(el, piece.c_str()) != 0) {
            outOfMemory = true;  // only a line that cannot grow refuses text
            return false;
        }
        if (nul == std::wstring_view::npos) {
            break;
        }
        const_cast<wchar_t*>(editorLibrary().el_wline(el)->cursor)[-1] = L'\0';
        text.remove_prefix(nul + 1);
    }
    return true;
}

bool EditorState::setLine(const std::wstring& text, std::size_t cursor)
{
    const LinePlace now = place();
    editorLibrary().el_cursor(el, static_cast<int>(now.line.size() - now.cursor));
    editorLibrary().el_deletestr(el, static_cast<int>(now.line.size()));
    if (!insertText(text)) {
        return false;
    }
    editorLibrary().el_cursor(el, -static_cast<int>(text.size() - cursor));
    return true;
}

void EditorState::goBackToLineStart() const
{
    // The columns up to the cursor, the prompt's included.
    std::size_t column = 0;
    for (const wchar_t c : prompt) {
        column += columnsOf(c);
    }
    const LinePlace now = place();
    for (std::size_t i = 0; i < now.cursor; ++i) {
        column += columnsOf(now.line[i]);
    }
    show(backToLineStart(column, screenWidth()));
}

EditorState::Interrupt EditorState::takeInterrupt()
{
    Interrupt wanted = Interrupt::dropLine;
    if (!question.empty() || searching) {
        wanted = Interrupt::standDown;
    } else if (lineLength() == 0 && insertCheck.atKeyStart()) {
        if (isValuePrompt(shownPrompt)) {
            wanted = Interrupt::dropCommand;
        } else if (table == nullptr || table->first() == nullptr || endWarned) {
            return Interrupt::none;  // nothing is lost, or the user has been told
        } else {
            wanted = Interrupt::warnOfEnd;
        }
    }
    return takeBackInterrupt() ? wanted : Interrupt::none;
}

void EditorState::catchUp()
{
    terminal_modes::Wakeups& flags = terminal_modes::wakeups();
    flags.any = 0;
    if (flags.resized != 0) {
        flags.resized = 0;
        if (!roomForScreenCopy()) {
            throw std::bad_alloc();  // libedit would crash on its copy of the screen
        }
        // The terminal has re-wrapped the line as it chose, so the line is drawn again
        // whole, from its first row, as readline does. A question stands where the line
        // was: it is only re-measured.
        if (!question.empty()) {
            editorLibrary().el_resize(el);
        } else {
            redrawWhole([this] { editorLibrary().el_resize(el); });
        }
    }
    if (flags.resumed != 0) {
        flags.resumed = 0;
        if (!question.empty()) {
            show(question);  // on the line the shell left, the keys it waits for are its own
        } else {
            editorLibrary().el_wset(el, EL_REFRESH);
        }
    }
}
