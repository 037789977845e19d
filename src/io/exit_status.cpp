// Turns recorded I/O failures and stop signals into messages and exit statuses.
#include "exit_status.h"

#include "fd_in_buf.h"
#include "fd_out_buf.h"
#include "fd_write.h"
#include "stop_signal.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace symtab {

int reportFailure(std::string_view what, int errorNumber) noexcept
{
    char line[256];
    const std::string_view parts[] = {"symtab: ", what, " error: ", std::strerror(errorNumber)};
    std::size_t used = 0;
    for (const std::string_view part : parts) {
        const std::size_t taken = std::min(part.size(), sizeof line - 1 - used);
        std::memcpy(line + used, part.data(), taken);
        used += taken;
    }
    line[used++] = '\n';
    standardError().write(line, static_cast<std::streamsize>(used));
    return 1;
}

int finishOutput(int status, FdOutBuf& out)
{
    out.pubsync();
    if (out.error() == EPIPE) {
        raiseBrokenPipe();
    }
    if (out.hungUp() && handlesSignal(SIGHUP)) {
        raiseHangup();  // the SIGHUP that follows may not have arrived yet: it is why
    }
    if (out.error() != 0) {
        return reportFailure("write", out.error());
    }
    return status;
}

int finishRun(int status, FdOutBuf& out, const InputBuf& in)
{
    out.pubsync();
    if (stopRequested()) {
        raiseStopSignal();  // the output has gone where it could; the signal says why it ended
    }
    // Input is only read while output still works, so a read failure came first.
    if (in.error() != 0) {
        return reportFailure("read", in.error());
    }
    return finishOutput(status, out);
}

}  // namespace symtab
