// End-to-end tests of signals at the line editor that end the run: the terminal put back, and
// bracketed paste off as the last thing written, whatever comes in between.
#include "editing_session.h"
#include "job_shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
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
    for (const int signalNumber :
         {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGSEGV, SIGBUS,
          SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGPWR, SIGIO, SIGPIPE, SIGSTKFLT, SIGRTMIN,
          SIGRTMIN + 5, SIGRTMAX}) {
        if (underLauncher() && (signalNumber == SIGSTKFLT || signalNumber == SIGRTMAX)) {
            continue;  // valgrind keeps these for itself
        }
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

TEST_F(SessionSignals, AWarningToAStandardErrorWhoseReaderHasGoneEndsByBrokenPipeWithTheTerminalBack)
{
    EditingSession session;
    session.child.closeErrors();
    session.typeKeys("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    session.child.send("fig 12abc\r");  // its warning meets the broken pipe
    const Finished run = session.child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.killedBy(SIGPIPE)) << run.waitStatus;
    const termios after = session.child.terminalModes();
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_TRUE(endsWithPasteOff(run.out));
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
    // A paste while nobody reads the terminal: the editor's echo of it blocks, so the first
    // signal's wait for the output to drain never ends, and the second one forces. The
    // first is SIGTERM: a first SIGINT would be a Ctrl-C, which the editor takes back when
    // it next waits for keys with text on the line, and whether it still has keys to read
    // then is not something the test can see.
    EditingSession session;
    Child& child = session.child;
    // Keys typed one after another are drawn only once no more wait, so the echo is of a
    // paste: more than the terminal holds, drawn at once.
    const std::string keys = "\x1b[200~" + std::string(300000, 'k') + "\x1b[201~";
    std::string_view unsent = keys;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!child.isBlockedIn(SYS_write, STDOUT_FILENO)) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the echo never blocked";
        unsent.remove_prefix(child.sendWhatFits(unsent));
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
    // Under a shell's job control, Ctrl-Z (as SIGTSTP) arrives just after the way out has
    // turned paste off: the suspension must not run in the middle of it and turn paste on
    // again. Or it arrives while paste off is on its way, and the terminal throws paste off
    // away: the way out must send it again. Each way out: a deadly signal, a stop signal, the
    // end of input. Where the run stops, fg lets it end, as a person would type it.
    struct Way {
        const char* name;
        int signalNumber;  // 0: Ctrl-D typed
        int status;        // as the shell gives it
    };
    for (const char* fault : {"SYMTAB_FAULT_STOP_AFTER_PASTE_OFF=1",
                              "SYMTAB_FAULT_FLUSH_PASTE_OFF=1"})
    for (const Way& way : {Way{"SIGUSR1", SIGUSR1, 128 + SIGUSR1},
                           Way{"SIGTERM", SIGTERM, 128 + SIGTERM}, Way{"Ctrl-D", 0, 0}}) {
        SCOPED_TRACE(std::string(way.name) + ", " + fault);
        JobShell job(0, 24, withFaults({fault}));
        Child& shell = job.shell;
        if (way.signalNumber != 0) {
            job.typeSeen("pe");
            ASSERT_EQ(::kill(job.programId(), way.signalNumber), 0);
        } else {
            shell.send("\x04");
        }
        std::string shown = shell.readUntilContaining("shell$ ");
        if (shown.find("Stopped") != std::string::npos) {
            shell.send("fg\r");
            shown += shell.readUntilContaining("shell$ ");
        }
        EXPECT_TRUE(endsWithPasteOff(shown)) << ::testing::PrintToString(shown);
        shell.send("echo status-$?; stty -a; echo end-of-$((6 * 7))\r");
        const std::string after = shell.readUntilContaining("end-of-42");
        EXPECT_NE(after.find("status-" + std::to_string(way.status)), std::string::npos) << after;
        EXPECT_NE(after.find(" icanon"), std::string::npos) << after;
        EXPECT_NE(after.find(" echo "), std::string::npos) << after;
        shell.readUntilContaining("shell$ ");
        shell.send("exit\r");
        EXPECT_TRUE(shell.wait(std::chrono::seconds(60)).exitedWith(0));
    }
}

}  // namespace
