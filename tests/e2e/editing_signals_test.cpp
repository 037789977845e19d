// End-to-end tests of signals at the line editor that end the run: the terminal put back, and
// bracketed paste off as the last thing written, whatever comes in between.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

class SessionSignals : public EditingTest {};

// Whether the last paste mark in `out` turns bracketed paste off.
bool endsWithPasteOff(const std::string& out)
{
    const std::string off = "\x1b[?2004l";
    const std::size_t lastMark = out.rfind("\x1b[?2004");
    return lastMark != std::string::npos && out.compare(lastMark, off.size(), off) == 0;
}

TEST_F(SessionSignals, ADeadlySignalPutsTheTerminalBackAndThenEndsTheRunByItself)
{
    // Each signal whose default action ends the process, sent while the editor waits for
    // keys: the modes come back and the last mark written turns bracketed paste off.
    for (const int signalNumber : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                   SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        const char* name = sigabbrev_np(signalNumber);
        EditingSession session;
        session.typeAndAwaitTaken("pe");
        session.child.signal(signalNumber);
        const Finished run = session.child.wait(std::chrono::seconds(60));
        EXPECT_TRUE(run.killedBy(signalNumber)) << name << ": " << run.waitStatus;
        const termios after = session.child.terminalModes();
        EXPECT_NE(after.c_lflag & ICANON, 0u) << name;
        EXPECT_NE(after.c_lflag & ECHO, 0u) << name;
        EXPECT_TRUE(endsWithPasteOff(run.out)) << name;
    }
}

TEST_F(SessionSignals, ADeadlySignalIgnoredAtStartStaysIgnored)
{
    Child child(shellSpawn("trap '' USR1 QUIT; exec \"$SYMTAB\"",
                           {.channel = Channel::editing, .env = {"LC_ALL=C.UTF-8"}}));
    child.readUntilContaining(keyPrompt);
    child.awaitRawMode();
    EXPECT_TRUE(child.ignores(SIGUSR1));
    EXPECT_TRUE(child.ignores(SIGQUIT));
    child.signal(SIGUSR1);
    child.awaitDelivery(SIGUSR1);
    child.send("k 1\r");
    child.readUntilContaining(onTerminal("Inserting key:val k:1\n"));
    child.awaitRawMode();
    child.send("\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionSignals, ASecondSignalWhileTheEchoIsBlockedStillPutsTheTerminalBack)
{
    // Keys typed while nobody reads the terminal: the editor's echo of them blocks, so the
    // first signal's wait for the output to drain never ends, and the second one forces. The
    // first is SIGTERM: a first SIGINT would be a Ctrl-C, which the editor takes back when
    // it next waits for keys with text on the line, and whether it still has keys to read
    // then is not something the test can see.
    EditingSession session;
    Child& child = session.child;
    const std::string keys(4096, 'k');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!child.isBlockedIn(SYS_write, STDOUT_FILENO)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the echo never blocked";
        child.sendWhatFits(keys);
        std::this_thread::yield();
    }
    child.signal(SIGTERM);
    child.awaitDelivery(SIGTERM);
    child.awaitBlockedOnOutput();  // still draining
    child.signal(SIGINT);
    child.awaitDelivery(SIGINT);  // then reading the terminal cannot let the run end otherwise
    const Finished run = child.wait(std::chrono::seconds(60));
    const termios after = child.terminalModes();  // the master keeps them
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
    // The echo nobody read is dropped, so that the last mark, paste off, is not.
    EXPECT_TRUE(endsWithPasteOff(run.out));
}

TEST_F(SessionSignals, ACtrlZOnTheWayOutWaitsForTheEnd)
{
    // Ctrl-Z, as SIGTSTP, arrives just after the way out has turned paste off: the suspension
    // must not run in the middle of it and turn paste on again. Each way out: a deadly
    // signal, a stop signal, the end of input.
    struct Way {
        const char* name;
        int signalNumber;  // 0: Ctrl-D typed
        bool byItself;     // ended by that signal, or else exited with 0
    };
    for (const Way& way : {Way{"SIGUSR1", SIGUSR1, true}, Way{"SIGTERM", SIGTERM, true},
                           Way{"Ctrl-D", 0, false}}) {
        SCOPED_TRACE(way.name);
        EditingSession session("C.UTF-8", {.env = withFaults({"SYMTAB_FAULT_STOP_AFTER_PASTE_OFF=1"})});
        if (way.signalNumber != 0) {
            session.typeAndAwaitTaken("pe");
            session.child.signal(way.signalNumber);
        } else {
            session.child.send("\x04");
        }
        // Continued whenever it stops, as fg would, so that the run can end at all; its
        // output is read meanwhile.
        std::atomic<bool> ended{false};
        std::thread resumer([&] {
            while (!ended) {
                if (session.child.isStopped()) {
                    ::kill(session.child.id(), SIGCONT);
                }
                std::this_thread::yield();
            }
        });
        const Finished run = session.child.wait(std::chrono::seconds(60));
        ended = true;
        resumer.join();
        EXPECT_TRUE(way.byItself ? run.killedBy(way.signalNumber) : run.exitedWith(0)) << run.waitStatus;
        const termios after = session.child.terminalModes();
        EXPECT_NE(after.c_lflag & ICANON, 0u);
        EXPECT_NE(after.c_lflag & ECHO, 0u);
        EXPECT_TRUE(endsWithPasteOff(run.out)) << ::testing::PrintToString(run.out);
    }
}

}  // namespace
