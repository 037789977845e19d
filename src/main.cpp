// Entry point: hands the real standard streams to the console, or answers an option.
#include "console.h"
#include "exit_status.h"
#include "fd_in_buf.h"
#include "fd_out_buf.h"
#include "fd_write.h"
#include "options.h"
#include "stop_signal.h"
#if SYMTAB_LINE_EDITING
#include "editing_wanted.h"
#include "line_editor.h"
#endif

#include <istream>
#include <ostream>
#include <new>
#include <unistd.h>

namespace symtab {
namespace {

int reportOutOfMemory()
{
    standardError() << "symtab: out of memory\n";
    return 1;
}

int runPlain(FdOutBuf& outBuf, Doubts doubts)
{
    FdInBuf inBuf(STDIN_FILENO, &outBuf);
    if (!inBuf.ready()) {
        return reportOutOfMemory();
    }
    std::ostream out(&outBuf);
    std::istream in(&inBuf);
    const int status = runConsole(in, out, standardError(), doubts);
    return finishRun(status, outBuf, inBuf);
}

#if SYMTAB_LINE_EDITING
int runEdited(FdOutBuf& outBuf, Doubts doubts)
{
    LineEditorInBuf inBuf(outBuf);
    if (!inBuf.ready()) {
        return runPlain(outBuf, doubts);  // the terminal still works without an editor
    }
    std::ostream out(&outBuf);
    std::istream in(&inBuf);
    const int status = runConsole(in, out, standardError(), doubts, &inBuf);
    // Before a stop signal ends the process. A terminal left in the editor's modes would
    // not echo what is typed next, so that is a failure too.
    const int terminalFailure = inBuf.restoreTerminal();
    if (terminalFailure != 0 && !stopRequested()) {
        outBuf.pubsync();
        reportFailure("terminal", terminalFailure);
        finishRun(status, outBuf, inBuf);
        return 1;
    }
    return finishRun(status, outBuf, inBuf);
}
#endif

int runOnStandardStreams(Doubts doubts)
{
    FdOutBuf outBuf(STDOUT_FILENO, FdOutBuf::capacityFor(STDOUT_FILENO));
    if (!outBuf.ready()) {
        return reportOutOfMemory();
    }
#if SYMTAB_LINE_EDITING
    if (lineEditingWanted()) {
        return runEdited(outBuf, doubts);
    }
#endif
    return runPlain(outBuf, doubts);
}

}  // namespace
}  // namespace symtab

int main(int argc, char* argv[])
{
    using namespace symtab;
    try {
        Doubts doubts = Doubts::warn;
        if (const auto answered = answerOptions(argc, argv, doubts)) {
            return *answered;
        }
        installSignalHandlers();
        return runOnStandardStreams(doubts);
    } catch (const std::bad_alloc&) {
        // Only start-up allocates outside the console, which handles its own shortages.
        return reportOutOfMemory();
    }
}
