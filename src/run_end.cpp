// Turns recorded I/O failures and stop signals into messages and exit statuses.
#include "run_end.h"

#include "fd_stream.h"
#include "stop_signal.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

int reportFailure(const char* what, int errorNumber)
{
    std::cerr << "symtab: " << what << " error: " << std::strerror(errorNumber) << '\n';
    return 1;
}

}  // namespace

int finishOutput(int status, FdOutBuf& out)
{
    out.pubsync();
    if (out.error() == EPIPE) {
        raiseBrokenPipe();
    }
    if (out.error() != 0) {
        return reportFailure("write", out.error());
    }
    return status;
}

int finishRun(int status, FdOutBuf& out, const FdInBuf& in)
{
    const int outputStatus = finishOutput(status, out);
    if (stopRequested()) {
        raiseStopSignal();
    }
    if (out.error() != 0) {
        return outputStatus;  // reported already; a read failing after it adds nothing
    }
    if (in.error() != 0) {
        return reportFailure("read", in.error());
    }
    return status;
}
