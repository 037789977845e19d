// Child processes over pipes or a pseudo-terminal, read with poll and a deadline.
#include "child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// A child that stops reading must fail the test's write, not kill the test.
const bool sigpipeIgnored = std::signal(SIGPIPE, SIG_IGN) != SIG_ERR;

std::vector<std::string> launcherWords()
{
    std::vector<std::string> words;
    const char* launcher = std::getenv("SYMTAB_LAUNCHER");
    std::istringstream split(launcher == nullptr ? "" : launcher);
    for (std::string word; split >> word;) {
        words.push_back(word);
    }
    return words;
}

void closeFd(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

[[noreturn]] void execOrDie(std::vector<char*>& argv)
{
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// What the program inherits beyond its environment: a signal mask, an output's flags. SIGPIPE
// is ignored here, for the test's own sake, and has its default action back in the child, as
// a shell gives it to the commands of a pipeline.
void prepareInheritance(const Spawn& spawn)
{
    // A test process that dies without its destructors (a crash, a time-out's SIGKILL) takes
    // its children with it, so that none is left behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_DFL);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signalNumber : spawn.blockedSignals) {
        sigaddset(&blocked, signalNumber);
    }
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    for (const auto& [fd, wanted] : {std::pair{STDOUT_FILENO, spawn.nonBlockingOutput},
                                     std::pair{STDERR_FILENO, spawn.nonBlockingErrors}}) {
        if (wanted) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
}

// The suite's own editor settings, so that the machine's /etc/inputrc and the user's own
// change no result; then `settings`.
void setEnvironment(const std::vector<std::string>& settings)
{
    ::setenv("INPUTRC", SYMTAB_TEST_INPUTRC, 1);
    for (const std::string& setting : settings) {
        const std::size_t equals = setting.find('=');
        if (equals == std::string::npos) {
            ::unsetenv(setting.c_str());  // a name alone: not set at all
            continue;
        }
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
}


}  // namespace

bool Finished::exitedWith(int code) const
{
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == code;
}

bool Finished::killedBy(int signalNumber) const
{
    return WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == signalNumber;
}

Child::Child(const Spawn& spawn)
{
    std::vector<std::string> words = spawn.underLauncher ? launcherWords()
                                                         : std::vector<std::string>{};
    words.push_back(spawn.program.empty() ? programPath() : spawn.program);
    words.insert(words.end(), spawn.args.begin(), spawn.args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    if (spawn.channel != Channel::pipes) {
        int err[2] = {-1, -1};
        if (spawn.errorsApart) {
            EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        }
        int terminal = -1;
        rows = spawn.rows;
        winsize size{rows, spawn.columns, 0, 0};
        pid = ::forkpty(&terminal, nullptr, nullptr, spawn.columns != 0 ? &size : nullptr);
        EXPECT_GE(pid, 0);
        if (pid == 0) {
            if (spawn.errorsApart) {
                ::dup2(err[1], STDERR_FILENO);
            }
            ::setenv("TERM", spawn.channel == Channel::editing ? "xterm" : "dumb", 1);
            setEnvironment(spawn.env);
            prepareInheritance(spawn);
            execOrDie(argv);
        }
        // Not inherited by the children spawned after this one: each terminal goes away
        // with the test's own hold on it.
        ::fcntl(terminal, F_SETFD, FD_CLOEXEC);
        input = terminal;
        output = ::fcntl(terminal, F_DUPFD_CLOEXEC, 0);
        if (spawn.errorsApart) {
            ::close(err[1]);
            errors = err[0];
        }
        return;
    }

    int stdinFile = -1;
    if (!spawn.stdinFile.empty()) {
        stdinFile = ::open(spawn.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(stdinFile, 0) << spawn.stdinFile;
    }
    int in[2], out[2], err[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC | (spawn.nonBlockingInput ? O_NONBLOCK : 0)), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
    if (spawn.errorsPipeSize != 0) {
        EXPECT_EQ(::fcntl(err[0], F_SETPIPE_SZ, spawn.errorsPipeSize), spawn.errorsPipeSize);
    }
    pid = ::fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(stdinFile >= 0 ? stdinFile : in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        setEnvironment(spawn.env);
        prepareInheritance(spawn);
        execOrDie(argv);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input = in[1];
    output = out[0];
    errors = err[0];
    closeFd(stdinFile);
    if (!spawn.stdinFile.empty()) {
        closeFd(input);
    }
}

Child::~Child()
{
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    closeFd(input);
    closeFd(output);
    closeFd(errors);
}

void Child::send(std::string_view bytes)
{
    ASSERT_GE(input, 0);
    while (!bytes.empty()) {
        const ssize_t written = ::write(input, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno == EPIPE) {
            return;  // the child stopped reading: its output and status tell the test why
        }
        ASSERT_GT(written, 0) << "writing to the child failed";
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void Child::sendAndAwaitTaken(std::string_view bytes)
{
    const long before = readCalls();
    send(bytes);
    awaitReadPast(before);
}

void Child::resize(unsigned short columns, unsigned short newRows)
{
    rows = newRows != 0 ? newRows : rows;
    const winsize size{rows, columns, 0, 0};
    ASSERT_EQ(::ioctl(input, TIOCSWINSZ, &size), 0);
}

bool Child::awaitRoomToSend(std::chrono::milliseconds limit)
{
    pollfd room{input, POLLOUT, 0};
    return ::poll(&room, 1, static_cast<int>(limit.count())) > 0;
}

std::size_t Child::sendWhatFits(std::string_view bytes)
{
    const int flags = ::fcntl(input, F_GETFL);
    ::fcntl(input, F_SETFL, flags | O_NONBLOCK);
    const ssize_t written = ::write(input, bytes.data(), bytes.size());
    ::fcntl(input, F_SETFL, flags);
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

void Child::closeInput()
{
    closeFd(input);
}

void Child::closeOutput()
{
    closeFd(output);
}

void Child::closeErrors()
{
    closeFd(errors);
}

void Child::signal(int signalNumber)
{
    ASSERT_EQ(::kill(pid, signalNumber), 0);
}

// Moves whatever is ready into `unread` and `result.err`; false once both have ended or the
// deadline has passed.
bool Child::pump(std::chrono::steady_clock::time_point deadline)
{
    pollfd fds[2] = {{output, POLLIN, 0}, {errors, POLLIN, 0}};
    if (output < 0 && errors < 0) {
        return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        return false;
    }
    const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) {
        return true;
    }
    if (ready <= 0) {
        return false;
    }
    char chunk[65536];
    int* const ends[2] = {&output, &errors};
    std::string* const sinks[2] = {&unread, &result.err};
    for (int i = 0; i < 2; ++i) {
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t got = ::read(*ends[i], chunk, sizeof chunk);
        if (got > 0) {
            sinks[i]->append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            closeFd(*ends[i]);  // a terminal reports its end as EIO
        }
    }
    return true;
}

Finished Child::wait(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pump(deadline)) {
    }
    if (output >= 0 || errors >= 0) {
        ADD_FAILURE() << "the child did not finish; killing it";
        ::kill(pid, SIGKILL);
    }
    result.out += std::exchange(unread, {});
    // Waited for first without reaping, so that the kernel's counts can still be read.
    siginfo_t info{};
    EXPECT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    std::ifstream counts("/proc/" + std::to_string(pid) + "/io");
    for (std::string name; counts >> name >> result.writeCalls && name != "syscw:";) {
    }
    rusage usage{};
    EXPECT_EQ(::wait4(pid, &result.waitStatus, 0, &usage), pid);
    result.peakResidentKb = usage.ru_maxrss;
    pid = -1;
    return result;
}
