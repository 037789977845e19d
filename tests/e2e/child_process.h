// Runs the built program as a child over pipes or a pseudo-terminal, for end-to-end tests.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <termios.h>
#include <vector>

// How the child's standard streams are connected: pipes, or a pseudo-terminal described
// to it as one it cannot drive (TERM=dumb), or as one it can (TERM=xterm).
enum class Channel { pipes, terminal, editing };

struct Finished {
    std::string out;
    std::string err;  // empty on a terminal, where both streams share the line
    int waitStatus = 0;
    long peakResidentKb = 0;  // the child's own peak, as the kernel counts it
    long writeCalls = 0;      // write system calls the child made

    bool exitedWith(int code) const;
    bool killedBy(int signalNumber) const;
};

struct Spawn {
    std::vector<std::string> args;  // after the program's own path
    Channel channel = Channel::pipes;
    std::string stdinFile;          // when set, standard input is this file, not a pipe
    bool underLauncher = true;      // run under $SYMTAB_LAUNCHER (such as valgrind) if set
    std::string program;            // empty for the program under test
    std::vector<std::string> env;   // NAME=VALUE settings added to the child's environment,
                                    // or a NAME alone, taken out of it
    bool errorsApart = false;       // on a terminal: standard error on a pipe of its own
    bool nonBlockingInput = false;  // the standard input pipe is opened O_NONBLOCK
    bool nonBlockingOutput = false; // standard output is made O_NONBLOCK before the program
    bool nonBlockingErrors = false; // standard error is made O_NONBLOCK before the program
    int errorsPipeSize = 0;         // over pipes: standard error's pipe holds this (0: as made)
    std::vector<int> blockedSignals; // blocked in the program's signal mask from the start
    unsigned short columns = 0;     // on a terminal: its width from the start (0: unset)
    unsigned short rows = 24;       // on a terminal with a width: its height
};

// The environment settings that preload the fault-injection library with `faults`.
std::vector<std::string> withFaults(std::vector<std::string> faults);

class Child {
public:
    explicit Child(const Spawn& spawn);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void send(std::string_view bytes);
    void closeInput();
    void closeOutput();
    // Closes the test's end of standard error's own pipe: the reader has gone.
    void closeErrors();
    void signal(int signalNumber);

    // Reads standard output until it ends with `expected`, and returns all that was read since
    // the last call. Fails the test and returns what it has when `limit` passes first.
    std::string readUntil(std::string_view expected,
                          std::chrono::milliseconds limit = std::chrono::seconds(20));
    pid_t id() const noexcept { return pid; }

    // Reads standard output until it contains `expected` since the last call, and returns what
    // came up to the end of it; the rest is kept for the next call. For a terminal that draws
    // its own screen, where what comes around an answer is not exact.
    std::string readUntilContaining(std::string_view expected,
                                    std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The same, where output that ends first is no failure: `ended` tells.
    std::string readUntilContainingOrEnd(std::string_view expected, bool& ended,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The pseudo-terminal's modes as they are now, for a child on a terminal.
    struct termios terminalModes() const;

    // Reads until at least `count` more bytes of standard output have arrived.
    std::string readAtLeast(std::size_t count,
                            std::chrono::milliseconds limit = std::chrono::seconds(20));

    // Reads everything that is left and reaps the child. Close its input first if it reads it.
    // Fails the test and kills the child if it has not finished within `limit`.
    Finished wait(std::chrono::milliseconds limit = std::chrono::minutes(5));

    // Waits until the child has taken delivery of `signalNumber`: it is no longer pending.
    void awaitDelivery(int signalNumber,
                       std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits, reading nothing, until the child has ended; then wait() reaps it.
    void awaitExit(std::chrono::milliseconds limit);
    // Waits, reading nothing, until the child is blocked writing its standard output.
    void awaitBlockedOnOutput(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Waits, reading nothing, until the child is blocked in system call `call` (a SYS_*
    // number from <sys/syscall.h>), on descriptor `fd` when that is not -1.
    void awaitBlockedIn(long call, int fd = -1,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
    // The same, where the child ending first is no failure: true once it is blocked, false
    // once it has ended (it is not reaped until wait()).
    bool awaitBlockedInOrExit(long call, int fd = -1,
                              std::chrono::milliseconds limit = std::chrono::seconds(60));
    // Whether the child is blocked in that system call now.
    bool isBlockedIn(long call, int fd = -1) const;
    // How many read() calls and the like the child has made so far.
    long readCalls() const;
    // Waits until the child has read more than `before` times and waits for input again:
    // it has taken what was typed and acted on it. Its output is read meanwhile and kept.
    void awaitReadPast(long before, std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Types `bytes` and waits until the child has taken them, as awaitReadPast() tells.
    void sendAndAwaitTaken(std::string_view bytes);
    // Whether the child has ended (it is not reaped until wait(), and true once it is).
    bool hasExited() const;
    // Whether the child ignores `signalNumber` now.
    bool ignores(int signalNumber) const;
    // What the child has mapped now, as /proc/<pid>/maps lists it: the program, its
    // libraries, and whatever it loaded since.
    std::string mappedFiles() const;
    // Waits until a child on a terminal has put it in raw mode (ICANON off), as an editor
    // does once it is ready for keys; keys typed earlier meet the terminal's line handling.
    void awaitRawMode(std::chrono::milliseconds limit = std::chrono::seconds(20));
    // Gives the terminal a new width, and a new height unless `newRows` is 0; the kernel tells
    // the program by SIGWINCH.
    void resize(unsigned short columns, unsigned short newRows = 0);
    // Types as much of `bytes` as the terminal or pipe takes without waiting; returns how much.
    std::size_t sendWhatFits(std::string_view bytes);
    // Waits until the terminal or pipe takes more of what is typed, or `limit` has passed.
    bool awaitRoomToSend(std::chrono::milliseconds limit);

private:
    bool pump(std::chrono::steady_clock::time_point deadline);

    pid_t pid = -1;
    int input = -1;
    int output = -1;
    int errors = -1;
    unsigned short rows = 24;
    std::string unread;
    Finished result;
};

// `spawn` with `input` fed to its standard input pipe, its output collected until it exits.
Finished runSpawned(const Spawn& spawn, std::string_view input);

// The program with `input` on a pipe, its output collected until it exits.
Finished runProgram(std::string_view input, const std::vector<std::string>& args = {});

// `script` run by /bin/sh, with $SYMTAB naming the program and `input` on a pipe.
Finished runShell(const std::string& script, std::string_view input = "");

// `spawn` changed to run `script` by /bin/sh, not under a launcher, with $SYMTAB naming the
// program among its settings.
Spawn shellSpawn(const std::string& script, Spawn spawn = {});

// True when the program runs under a launcher such as valgrind ($SYMTAB_LAUNCHER).
bool underLauncher();

// The path of the program under test.
const std::string& programPath();
