// A preloaded library that injects faults into the program's own system calls at exact
// moments, so that tests of races and failures are deterministic. Each is off unless its
// environment variable asks for it:
//   SYMTAB_FAULT_SIGNAL_AT_WAIT=N    raise SIGINT on entry to the Nth wait for standard input
//                                    (the Nth ppoll() on it, or the Nth read() of it)
//   SYMTAB_FAULT_READ_FAILS=N        the Nth read() of standard input fails with EIO
//   SYMTAB_FAULT_READ_EMPTY=N        the Nth read() of standard input fails with EAGAIN, as
//                                    when another reader took the bytes that made it ready
//   SYMTAB_FAULT_POLL_READY=N        the Nth ppoll() on standard input says it is ready at
//                                    once, so the read() that follows blocks if nothing came
//   SYMTAB_FAULT_TCGETATTR_FAILS=N   the Nth tcgetattr() of standard input fails with EIO, as
//                                    on a terminal that has gone bad
//   SYMTAB_FAULT_TCSETATTR_FAILS=N   the Nth tcsetattr() of standard input fails with EIO
//   SYMTAB_FAULT_TCSETATTR_COOKED=M  a tcsetattr() of standard input that at once (TCSANOW)
//                                    turns line handling back on (ICANON), as the program's
//                                    own restore does, fails: MODE eio (every such call, with
//                                    EIO) or eintr (the first, with EINTR). Readline sets its
//                                    modes with TCSADRAIN.
//   SYMTAB_FAULT_WRITE=N:MODE        the Nth write() to standard output is cut: MODE eintr
//                                    (fails with EINTR), short (writes half) or zero
//   SYMTAB_FAULT_REALLOC_ABOVE=N     realloc() fails for any size over N bytes, as when memory
//                                    runs out for a buffer that grows by doubling
//   SYMTAB_FAULT_STOP_AFTER_PASTE_OFF=1  SIGTSTP is raised once bracketed paste has been
//                                    turned off on standard output, as when Ctrl-Z is typed
//                                    while the program is on its way out
//   SYMTAB_FAULT_FLUSH_PASTE_OFF=1   the first write of bracketed paste off to standard output
//                                    is thrown away, and SIGTSTP raised, as when Ctrl-Z is
//                                    typed while it is on its way to the terminal, which then
//                                    discards the output it has not handed over yet
//   SYMTAB_FAULT_NEW_AFTER_RAW=N     the Nth operator new after standard input's modes were
//                                    set with ICANON off throws std::bad_alloc, as when memory
//                                    runs out once the editor has taken the terminal over
//   SYMTAB_FAULT_LOG_OUTPUT=PATH     no fault: each write() or writev() to standard output
//                                    appends to PATH where the output stands after it (its
//                                    offset in a file), and each read() of standard input the
//                                    line "read", so that a test can see where writes end
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/uio.h>
#include <termios.h>
#include <unistd.h>

namespace {

long setting(const char* name)
{
    const char* text = std::getenv(name);
    return text == nullptr ? 0 : std::strtol(text, nullptr, 10);
}

// True exactly on the Nth call counted by `calls`, where N comes from `name`.
bool isChosenCall(std::atomic<long>& calls, const char* name)
{
    const long chosen = setting(name);
    return chosen > 0 && ++calls == chosen;
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::atomic<long> readWaits{0};
std::atomic<long> pollWaits{0};
std::atomic<long> reads{0};
std::atomic<long> emptyReads{0};
std::atomic<long> readyPolls{0};
std::atomic<long> writes{0};
std::atomic<long> modeReads{0};
std::atomic<long> newsAfterRaw{0};
std::atomic<bool> rawModesSet{false};
std::atomic<long> modeWrites{0};

// Appends `line` to the output log, when one is asked for.
void logOutput(const std::string& line)
{
    static const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
    static const int log = [] {
        const char* path = std::getenv("SYMTAB_FAULT_LOG_OUTPUT");
        return path == nullptr ? -1 : ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }();
    if (log >= 0) {
        realWrite(log, line.data(), line.size());
    }
}

void logWriteEnd(int fd, ssize_t written)
{
    if (fd == STDOUT_FILENO && written > 0) {
        logOutput(std::to_string(::lseek(fd, 0, SEEK_CUR)) + "\n");
    }
}

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* pieces, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const ssize_t written = real(fd, pieces, count);
    logWriteEnd(fd, written);
    return written;
}

extern "C" ssize_t read(int fd, void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    if (fd == STDIN_FILENO) {
        logOutput("read\n");
        if (isChosenCall(readWaits, "SYMTAB_FAULT_SIGNAL_AT_WAIT")) {
            raise(SIGINT);
        }
        if (isChosenCall(reads, "SYMTAB_FAULT_READ_FAILS")) {
            errno = EIO;
            return -1;
        }
        if (isChosenCall(emptyReads, "SYMTAB_FAULT_READ_EMPTY")) {
            errno = EAGAIN;
            return -1;
        }
    }
    return real(fd, data, size);
}

extern "C" int ppoll(struct pollfd* fds, nfds_t count, const struct timespec* timeout,
                     const sigset_t* mask)
{
    static const auto real =
        next<int (*)(pollfd*, nfds_t, const timespec*, const sigset_t*)>("ppoll");
    bool watchesInput = false;
    for (nfds_t i = 0; i < count; ++i) {
        watchesInput = watchesInput || fds[i].fd == STDIN_FILENO;
    }
    if (watchesInput && isChosenCall(pollWaits, "SYMTAB_FAULT_SIGNAL_AT_WAIT")) {
        raise(SIGINT);
    }
    if (watchesInput && isChosenCall(readyPolls, "SYMTAB_FAULT_POLL_READY")) {
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents = static_cast<short>(fds[i].events & POLLIN);
        }
        return 1;
    }
    return real(fds, count, timeout, mask);
}

extern "C" int tcgetattr(int fd, struct termios* modes)
{
    static const auto real = next<int (*)(int, struct termios*)>("tcgetattr");
    if (fd == STDIN_FILENO && isChosenCall(modeReads, "SYMTAB_FAULT_TCGETATTR_FAILS")) {
        errno = EIO;
        return -1;
    }
    return real(fd, modes);
}

extern "C" int tcsetattr(int fd, int when, const struct termios* modes)
{
    static const auto real = next<int (*)(int, int, const struct termios*)>("tcsetattr");
    if (fd == STDIN_FILENO && isChosenCall(modeWrites, "SYMTAB_FAULT_TCSETATTR_FAILS")) {
        errno = EIO;
        return -1;
    }
    const char* cooked = std::getenv("SYMTAB_FAULT_TCSETATTR_COOKED");
    if (fd == STDIN_FILENO && cooked != nullptr && when == TCSANOW &&
        (modes->c_lflag & ICANON) != 0) {
        static std::atomic<bool> interrupted{false};
        if (std::strcmp(cooked, "eio") == 0) {
            errno = EIO;
            return -1;
        }
        if (std::strcmp(cooked, "eintr") == 0 && !interrupted.exchange(true)) {
            errno = EINTR;
            return -1;
        }
    }
    const int result = real(fd, when, modes);
    if (fd == STDIN_FILENO && result == 0 && (modes->c_lflag & ICANON) == 0) {
        rawModesSet = true;
    }
    return result;
}

void* operator new(std::size_t size)
{
    if (rawModesSet && isChosenCall(newsAfterRaw, "SYMTAB_FAULT_NEW_AFTER_RAW")) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

extern "C" void* realloc(void* block, size_t size)
{
    static const auto real = next<void* (*)(void*, size_t)>("realloc");
    static const long above = setting("SYMTAB_FAULT_REALLOC_ABOVE");
    if (above > 0 && size > static_cast<size_t>(above)) {
        errno = ENOMEM;
        return nullptr;
    }
    return real(block, size);
}

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const char* mode = std::getenv("SYMTAB_FAULT_WRITE");
    constexpr std::string_view pasteOff = "\x1b[?2004l";
    const bool isPasteOff = fd == STDOUT_FILENO &&
                            std::string_view(static_cast<const char*>(data), size) == pasteOff;
    static std::atomic<bool> pasteOffFlushed{false};
    if (isPasteOff && setting("SYMTAB_FAULT_FLUSH_PASTE_OFF") == 1 && !pasteOffFlushed.exchange(true)) {
        raise(SIGTSTP);
        return static_cast<ssize_t>(size);
    }
    if (fd != STDOUT_FILENO || mode == nullptr || !isChosenCall(writes, "SYMTAB_FAULT_WRITE")) {
        const ssize_t written = real(fd, data, size);
        logWriteEnd(fd, written);
        if (isPasteOff && written == static_cast<ssize_t>(pasteOff.size()) &&
            setting("SYMTAB_FAULT_STOP_AFTER_PASTE_OFF") == 1) {
            raise(SIGTSTP);
        }
        return written;
    }
    const char* kind = std::strchr(mode, ':');
    if (kind != nullptr && std::strcmp(kind + 1, "eintr") == 0) {
        errno = EINTR;
        return -1;
    }
    if (kind != nullptr && std::strcmp(kind + 1, "short") == 0 && size > 1) {
        return real(fd, data, size / 2);
    }
    return 0;
}
