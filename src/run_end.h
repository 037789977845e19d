// How the end of a run becomes the process's exit: flush, report I/O failures, stop signals.
#pragma once

class FdInBuf;
class FdOutBuf;

// Flushes `out` and returns the exit status: `status` when all went well, 1 after a write
// failure (reported on standard error). A broken pipe ends the process by SIGPIPE instead.
int finishOutput(int status, FdOutBuf& out);

// As finishOutput, then ends the process by a pending stop signal, and turns a read failure
// on `in` into status 1 with a report on standard error.
int finishRun(int status, FdOutBuf& out, const FdInBuf& in);
