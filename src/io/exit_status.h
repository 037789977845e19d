// How the end of a run becomes the process's exit: flush, report I/O failures, stop signals.
#pragma once

#include <string_view>

namespace symtab {

class InputBuf;
class FdOutBuf;

// Writes "symtab: <what> error: <reason>" for `errorNumber` to standard error; returns 1.
int reportFailure(std::string_view what, int errorNumber) noexcept;

// Flushes `out` and returns the exit status: `status` when all went well, 1 after a write
// failure (reported on standard error). A broken pipe ends the process by SIGPIPE instead,
// unless SIGPIPE was ignored at start.
int finishOutput(int status, FdOutBuf& out);

// Flushes `out`, then ends the process by a pending stop signal whatever became of the
// output; otherwise reports the first I/O failure, a read before a write, as finishOutput.
int finishRun(int status, FdOutBuf& out, const InputBuf& in);

}  // namespace symtab
