// Entry point: hands the real standard streams to the console, or answers an option.
#include "console.h"
#include "fd_stream.h"
#include "options.h"
#include "run_end.h"
#include "stop_signal.h"

#include <iostream>
#include <new>
#include <unistd.h>

namespace {

int reportOutOfMemory()
{
    writeErrorMessage("symtab: out of memory\n");
    return 1;
}

int runOnStandardStreams()
{
    FdOutBuf outBuf(STDOUT_FILENO);
    FdInBuf inBuf(STDIN_FILENO, &outBuf);
    if (!outBuf.ready() || !inBuf.ready()) {
        return reportOutOfMemory();
    }
    std::ostream out(&outBuf);
    std::istream in(&inBuf);
    const int status = runConsole(in, out, std::cerr);
    return finishRun(status, outBuf, inBuf);
}

}  // namespace

int main(int argc, char* argv[])
{
    try {
        if (const auto answered = answerOptions(argc, argv)) {
            return *answered;
        }
        installSignalHandlers();
        return runOnStandardStreams();
    } catch (const std::bad_alloc&) {
        // Only start-up allocates outside the console, which handles its own shortages.
        return reportOutOfMemory();
    }
}
