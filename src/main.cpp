// Entry point: hands the real standard streams to the console, or answers an option.
#include "console.h"
#include "fd_stream.h"
#include "options.h"
#include "run_end.h"
#include "stop_signal.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (const auto answered = answerOptions(argc, argv)) {
        return *answered;
    }
    installSignalHandlers();
    FdOutBuf outBuf(STDOUT_FILENO);
    FdInBuf inBuf(STDIN_FILENO, &outBuf);
    std::ostream out(&outBuf);
    std::istream in(&inBuf);
    const int status = runConsole(in, out, std::cerr);
    return finishRun(status, outBuf, inBuf);
}
