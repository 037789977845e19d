// What a child is doing, read from /proc and from waitid: signals pending or ignored, the
// system call it is blocked in, its read count, what it has mapped, its terminal's modes,
// whether it has ended; and what it writes, read until a text or a count arrives.
#include "child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// The signals in a mask line of /proc/<pid>/status, such as "SigPnd:\t0000000000000002".
bool maskHas(const std::string& line, int signalNumber)
{
    // Signal n is bit n - 1 of the mask: for signal 2, a mask of 2 shifted right by one leaves 1.
    // The tab after the colon is skipped by stoull.
    const unsigned long long mask = std::stoull(line.substr(line.find(':') + 1), nullptr, 16);
    return ((mask >> (signalNumber - 1)) & 1u) != 0;
}

}  // namespace

void Child::awaitDelivery(int signalNumber, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        bool pending = false;
        // Stays true unless a State line is read. A process already reaped has no status file to
        // read, and that counts as delivered.
        bool gone = true;
        for (std::string line; std::getline(status, line);) {
            gone = gone && !line.starts_with("State:");
            if (line.starts_with("State:") && line.find("zombie") != std::string::npos) {
                return;  // it has ended, so whatever was sent has been delivered
            }
            // SigPnd holds what is pending for the thread, ShdPnd what is pending for the whole
            // process, where kill() puts a signal. Either one keeps the wait going.
            if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) {
                pending = pending || maskHas(line, signalNumber);
            }
        }
        if (gone || !pending) {
            return;
        }
        std::this_thread::yield();
    }
    ADD_FAILURE() << "signal " << signalNumber << " still pending after " << limit.count()
                  << " ms";
}

void Child::awaitExit(std::chrono::milliseconds limit)
{
    // A pidfd turns readable when its process ends, so poll() can sleep until then. Nothing is
    // reaped here, so the exit status is still there to collect.
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ASSERT_GE(handle, 0) << "pidfd_open";
    pollfd ended{handle, POLLIN, 0};
    const int ready = ::poll(&ended, 1, static_cast<int>(limit.count()));
    ::close(handle);
    EXPECT_EQ(ready, 1) << "the child did not end within " << limit.count() << " ms";
}

void Child::awaitBlockedOnOutput(std::chrono::milliseconds limit)
{
    awaitBlockedIn(SYS_write, STDOUT_FILENO, limit);
}

bool Child::isBlockedIn(long call, int fd) const
{
    // The kernel names the system call a process is blocked in, then its arguments in hex.
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    // For a process that is not blocked the line is "running", and it stays empty if the file
    // cannot be read. Neither matches a call number.
    std::string now;
    std::getline(syscall, now);
    std::ostringstream expected;
    // The space after each number keeps call 1 from matching 10, and descriptor 0x1 from matching
    // 0x10. A negative fd leaves the descriptor out, so the call matches whatever its first
    // argument.
    expected << call << ' ';
    if (fd >= 0) {
        expected << "0x" << std::hex << fd << ' ';
    }
    return now.starts_with(expected.str());
}

void Child::awaitBlockedIn(long call, int fd, std::chrono::milliseconds limit)
{
    // A time-out is reported by the wait itself.
    if (!awaitBlockedInOrExit(call, fd, limit) && hasExited()) {
        ADD_FAILURE() << "ended before it blocked in system call " << call << " on " << fd;
    }
}

// True means blocked in the call. False means either that the child ended, which is left to the
// caller to judge, or that time ran out, which is already recorded as a failure.
bool Child::awaitBlockedInOrExit(long call, int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!isBlockedIn(call, fd)) {
        if (hasExited()) {
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "neither blocked in system call " << call << " on " << fd
                          << " nor ended";
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

long Child::readCalls() const
{
    std::ifstream counts("/proc/" + std::to_string(pid) + "/io");
    long calls = 0;
    // The number is read before its name is compared, so the loop stops with the count that
    // belongs to syscr. If the file cannot be read, the result is 0.
    for (std::string name; counts >> name >> calls && name != "syscr:";) {
    }
    return calls;
}

// Take `before` from readCalls() ahead of typing. Both conditions are needed: a child seen in
// ppoll may not have woken for the input yet, and one whose read count has risen may still be
// working on it.
void Child::awaitReadPast(long before, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (readCalls() <= before || !isBlockedIn(SYS_ppoll)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "what was typed was not taken";
        // What the child writes meanwhile is read, so that it never blocks on a full terminal
        // (a deadline under a whole millisecond away would read nothing).
        pump(std::chrono::steady_clock::now() + std::chrono::milliseconds(2));
    }
}

bool Child::hasExited() const
{
    if (pid < 0) {
        return true;  // reaped by wait()
    }
    siginfo_t info{};
    // WNOWAIT leaves the ended child to be reaped later, so this can be asked repeatedly. With
    // WNOHANG, waitid also returns 0 for a child still running; si_pid, zeroed above, then stays 0
    // and tells the two apart.
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

bool Child::ignores(int signalNumber) const
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigIgn:")) {
            return maskHas(line, signalNumber);
        }
    }
    ADD_FAILURE() << "no SigIgn line for " << pid;
    return false;
}

std::string Child::mappedFiles() const
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str();
}

void Child::awaitRawMode(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // ICANON is the flag for input handed over a line at a time; its clearing is taken as the
    // switch to raw mode.
    while ((terminalModes().c_lflag & ICANON) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the terminal stayed cooked";
        std::this_thread::yield();
    }
}

termios Child::terminalModes() const
{
    // If tcgetattr fails, the zeroed modes have ICANON clear, so awaitRawMode() stops waiting,
    // with the failure recorded here.
    termios modes{};
    EXPECT_EQ(::tcgetattr(input, &modes), 0) << "the master side reads the terminal's modes";
    return modes;
}

// The text must be the very last thing received: if more output follows it in the same read, the
// wait goes on. Output left over from an earlier call counts too, so this may return without
// reading.
std::string Child::readUntil(std::string_view expected, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!std::string_view(unread).ends_with(expected)) {
        if (!pump(deadline)) {
            ADD_FAILURE() << "no output ending in [" << expected << "] within " << limit.count()
                          << " ms; got [" << unread << "]";
            break;
        }
    }
    // Output moves into result.out as it is handed to the caller, after a time-out as well, so
    // each byte is recorded there once.
    result.out += unread;
    return std::exchange(unread, {});
}

std::string Child::readUntilContaining(std::string_view expected, std::chrono::milliseconds limit)
{
    bool ended = false;
    std::string seen = readUntilContainingOrEnd(expected, ended, limit);
    // Here an early end is a failure; callers that expect one use readUntilContainingOrEnd().
    if (ended) {
        ADD_FAILURE() << "the output ended before [" << expected.substr(0, 200) << "]; got ["
                      << seen.substr(0, 2000) << "]";
    }
    return seen;
}

std::string Child::readUntilContainingOrEnd(std::string_view expected, bool& ended,
                                            std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::size_t found = unread.find(expected);
    ended = false;
    while (found == std::string::npos) {
        if (!pump(deadline)) {
            // pump() returns false both at the deadline and at the end of the output; time left on
            // the clock means the output ended.
            ended = std::chrono::steady_clock::now() < deadline;
            EXPECT_TRUE(ended) << "no output containing [" << expected.substr(0, 200) << "] within "
                               << limit.count() << " ms; got [" << unread.substr(0, 2000) << "]";
            break;
        }
        // Searches only the tail, so that long output is not scanned from the start after every
        // read. The overlap of expected.size() finds a text split between two reads, provided one
        // pump() adds at most 65536 bytes. With 100000 bytes unread and 5 expected, the search
        // starts at 34459.
        found = unread.find(expected, unread.size() - std::min(unread.size(), expected.size() + 65536));
    }
    // What follows the match stays for the next call: with "abcdef" unread and "cd" expected,
    // "abcd" is returned and "ef" kept.
    const std::size_t taken = found == std::string::npos ? unread.size() : found + expected.size();
    std::string seen = unread.substr(0, taken);
    unread.erase(0, taken);
    result.out += seen;
    return seen;
}

// Hands over everything that has arrived, which may be more than count.
std::string Child::readAtLeast(std::size_t count, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (unread.size() < count) {
        if (!pump(deadline)) {
            ADD_FAILURE() << "only " << unread.size() << " of " << count << " bytes arrived";
            break;
        }
    }
    result.out += unread;
    return std::exchange(unread, {});
}
