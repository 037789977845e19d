// End-to-end tests of how a run ends by a stop signal: at a prompt, inside a token, during
// bulk input and output, and with signals ignored at start.
#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Long enough for a slow machine under valgrind; a run that hangs fails here, not at ctest's
// own time-out.
constexpr auto hangLimit = 60s;

const std::string firstCommand =
    banner + keyPrompt + valPrompt + "Inserting key:val k:1\nk:1, \n" + keyPrompt;

// The editor takes a first SIGINT at an empty line, with entries to lose, as a Ctrl-C that
// only says how to end the run; once it has said so, a second Ctrl-C ends it.
void confirmInterruptAtTheEditor(Child& child, Channel channel)
{
    if (channel != Channel::editing) {
        return;
    }
    child.readUntilContaining("(To end the run, press Ctrl-C again or Ctrl-D)");
    child.awaitBlockedIn(SYS_ppoll);
    child.send("\x03");
}

class WaitTest : public ::testing::TestWithParam<Channel> {};

TEST_P(WaitTest, StopSignalJustBeforeTheWaitEndsTheRunAtOnce)
{
    if (GetParam() == Channel::editing) {
        SKIP_WITHOUT_LINE_EDITING();
    }
    // The signal is raised inside the program just before its second wait for input, after
    // any check of a flag: only a wait that cannot miss it ends the run.
    // Standard error apart: a launcher such as valgrind reports on a run a signal ended, and on
    // a terminal that report would run into the answer awaited.
    Child child(Spawn{.channel = GetParam(),
                      .env = withFaults({"SYMTAB_FAULT_SIGNAL_AT_WAIT=2"}),
                      .errorsApart = true});
    play(child, GetParam(),
         {{"", banner + keyPrompt},
          {"k 1\n", valPrompt + "Inserting key:val k:1\nk:1, \n" + keyPrompt}});
    // Caught by the wait, or the editor would not say how to end the run.
    confirmInterruptAtTheEditor(child, GetParam());
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

TEST_P(WaitTest, InterruptAtAPromptKeepsEverythingShownAndEndsByTheSignal)
{
    if (GetParam() == Channel::editing) {
        SKIP_WITHOUT_LINE_EDITING();
    }
    Child child(Spawn{.channel = GetParam(), .errorsApart = true});  // as above
    play(child, GetParam(),
         {{"", banner + keyPrompt},
          {"k 1\n", valPrompt + "Inserting key:val k:1\nk:1, \n" + keyPrompt}});
    if (GetParam() != Channel::pipes) {
        child.send("\x03");  // the terminal turns Ctrl-C into SIGINT
    } else {
        child.signal(SIGINT);
    }
    confirmInterruptAtTheEditor(child, GetParam());
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
    if (GetParam() == Channel::pipes) {
        EXPECT_EQ(run.out, firstCommand);
    }
    if (GetParam() == Channel::pipes && !underLauncher()) {
        EXPECT_EQ(run.err, "");  // a launcher reports on a process that a signal ended
    }
}

INSTANTIATE_TEST_SUITE_P(Channels, WaitTest,
                         ::testing::Values(Channel::pipes, Channel::terminal, Channel::editing),
                         channelName);

TEST(StopSignal, InsideATokenCarriesNothingOut)
{
    // The value token has begun but not ended when the program has to wait for more input.
    Child child(Spawn{});
    child.readUntil(banner + keyPrompt);
    child.send("apple 5");
    child.readUntil(valPrompt);
    child.signal(SIGINT);
    const Finished run = child.wait(hangLimit);
    EXPECT_EQ(run.out, banner + keyPrompt + valPrompt) << "a cut-short token was carried out";
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

TEST(StopSignal, WhileAValueIsAwaitedEndsTheRunWithNoWarning)
{
    // A key waits for its value when the signal comes: the run ends by the signal, and the
    // warning of a key left without a value, which is for the end of input, is not written.
    // Over pipes by SIGTERM; at a terminal without the editor by Ctrl-C, which it turns into
    // SIGINT.
    for (const Channel channel : {Channel::pipes, Channel::terminal}) {
        SCOPED_TRACE(channel == Channel::pipes ? "pipes" : "terminal");
        Child child(Spawn{.channel = channel, .errorsApart = true});
        play(child, channel,
             {{"", banner + keyPrompt},
              {"apple 1\n", valPrompt + "Inserting key:val apple:1\napple:1, \n" + keyPrompt},
              {"pear\n", valPrompt}});
        child.awaitBlockedIn(SYS_ppoll);
        int signalNumber = SIGTERM;
        if (channel == Channel::terminal) {
            signalNumber = SIGINT;
            child.send("\x03");
        } else {
            child.signal(signalNumber);
        }
        const Finished run = child.wait(hangLimit);
        EXPECT_TRUE(run.killedBy(signalNumber)) << run.waitStatus;
        if (!underLauncher()) {
            EXPECT_EQ(run.err, "");  // a launcher reports on a process that a signal ended
        }
    }
}

TEST(StopSignal, EndsARunBlockedInARead)
{
    // Another reader can take the bytes between the wait and the read, so that the read
    // blocks: the signal must still interrupt it rather than let it resume.
    Child child(Spawn{.env = withFaults({"SYMTAB_FAULT_POLL_READY=1"})});
    child.readUntil(banner + keyPrompt);
    child.awaitBlockedIn(SYS_read, STDIN_FILENO);
    child.signal(SIGINT);
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
    EXPECT_EQ(run.out, banner + keyPrompt);
}

TEST(StopSignal, IgnoredAtStartStaysIgnored)
{
    // As under nohup or a shell's trap: the program must not take the signal over.
    Child child(shellSpawn("trap '' INT HUP; exec \"$SYMTAB\""));
    child.readUntil(banner + keyPrompt);
    child.signal(SIGINT);
    child.signal(SIGHUP);
    child.awaitDelivery(SIGINT);
    child.awaitDelivery(SIGHUP);
    child.send("k 1\n");
    child.readUntil(valPrompt + "Inserting key:val k:1\nk:1, \n" + keyPrompt);
    child.closeInput();
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST(StopSignal, EverySignalIgnoredAtStartStaysIgnored)
{
    // The stop signals, and the suspend and resize signals that the editor handles.
    const int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH};
    Child child(shellSpawn("trap '' INT TERM HUP TSTP WINCH; exec \"$SYMTAB\"",
                           {.channel = Channel::editing}));
    child.readUntilContaining(keyPrompt);  // every handler is in place before the first read
    for (const int signalNumber : handled) {
        EXPECT_TRUE(child.ignores(signalNumber)) << sigabbrev_np(signalNumber);
    }
    child.send("\x04");
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

// Where a run stopped by a signal may end: exactly the full run's output up to the end of a
// command's listing, or up to a prompt that was waiting for its token.
::testing::AssertionResult endsAtACommandBoundary(const std::string& out,
                                                  const std::string& full)
{
    if (out.size() >= full.size()) {
        return ::testing::AssertionFailure() << "the run ended before the signal";
    }
    if (full.compare(0, out.size(), out) != 0) {
        return ::testing::AssertionFailure() << "not a prefix of the full output: bytes lost";
    }
    const std::string_view seen = out;
    const std::string_view rest = std::string_view(full).substr(out.size());
    if ((seen.ends_with('\n') && rest.starts_with(keyPrompt)) || seen.ends_with(keyPrompt) ||
        seen.ends_with(valPrompt)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "ends inside a command: ..." << seen.substr(seen.size() - 60) << "|"
           << rest.substr(0, 60);
}

class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, DuringBulkInputKeepsAllOutputAndEndsByTheSignal)
{
    const std::string input = bulkInput(200000, 40);
    const std::string full = consoleOutput(input);
    ASSERT_EQ(digest(full), bulk200000Digest);
    const TempFile file(input);
    Child child(Spawn{.stdinFile = file.name()});
    child.readAtLeast(256 * 1024);
    child.awaitBlockedOnOutput();  // so that the signal finds the program writing, or about to
    child.signal(GetParam());
    const Finished run = child.wait(hangLimit);

    EXPECT_TRUE(run.killedBy(GetParam())) << run.waitStatus;
    EXPECT_TRUE(endsAtACommandBoundary(run.out, full));
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(sigabbrev_np(p.param));
                         });

struct SignalPair {
    int first;
    int second;
};

class SecondSignalTest : public ::testing::TestWithParam<SignalPair> {};

TEST_P(SecondSignalTest, EndsARunBlockedOnItsOutputAtOnce)
{
    // Nobody reads the output, so the first signal's wait for it to drain never ends.
    const TempFile file(bulkInput(20000, 40));
    Child child(Spawn{.stdinFile = file.name()});
    child.awaitBlockedOnOutput();
    child.signal(GetParam().first);
    child.awaitDelivery(GetParam().first);
    child.signal(GetParam().second);
    child.awaitExit(hangLimit);  // still reading nothing
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.killedBy(GetParam().second)) << run.waitStatus;
}

INSTANTIATE_TEST_SUITE_P(Signals, SecondSignalTest,
                         ::testing::Values(SignalPair{SIGTERM, SIGINT}, SignalPair{SIGHUP, SIGTERM},
                                           SignalPair{SIGINT, SIGINT}),
                         [](const ::testing::TestParamInfo<SignalPair>& p) {
                             return std::string(sigabbrev_np(p.param.first)) + "Then" +
                                    sigabbrev_np(p.param.second);
                         });

TEST(TerminalHangup, EndsTheRunBySighupWithoutAWriteError)
{
    // Bulk output to a terminal that goes away: the output can no longer be written, and the
    // hangup, not the failed write, is why the run ended. The kernel fails the writes before
    // it sends SIGHUP; with SIGHUP blocked from the start, a write always sees that first.
    const TempFile file(bulkInput(20000, 40));
    for (const std::vector<int>& blocked : {std::vector<int>{}, std::vector<int>{SIGHUP}}) {
        Child child(shellSpawn("exec \"$SYMTAB\" <\"$INPUT\"",
                               {.channel = Channel::terminal,
                                .env = {"INPUT=" + file.name()},
                                .errorsApart = true,
                                .blockedSignals = blocked}));
        child.readAtLeast(4096);
        child.closeInput();
        child.closeOutput();
        const Finished run = child.wait(hangLimit);
        EXPECT_TRUE(run.killedBy(SIGHUP)) << blocked.size() << " blocked: " << run.waitStatus;
        EXPECT_EQ(run.err, "") << blocked.size() << " blocked";
    }
}

TEST(TerminalHangup, WithSighupIgnoredAtStartIsAWriteError)
{
    // As under nohup: the signal stays ignored, so the failed write is why the run ended.
    const TempFile file(bulkInput(20000, 40));
    Child child(shellSpawn("trap '' HUP; exec \"$SYMTAB\" <\"$INPUT\"",
                           {.channel = Channel::terminal,
                            .env = {"INPUT=" + file.name()},
                            .errorsApart = true}));
    child.readAtLeast(4096);
    child.closeInput();
    child.closeOutput();
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
    EXPECT_EQ(run.err, "symtab: write error: Input/output error\n");
}

TEST(TerminalHangup, AtTheEditorEndsTheRunWithALineHalfTyped)
{
    // The terminal goes away while the editor waits for keys: ended by SIGHUP, or with SIGHUP
    // ignored, by the read that fails; never waiting on, nor trying again and again.
    SKIP_WITHOUT_LINE_EDITING();
    for (const bool ignored : {false, true}) {
        SCOPED_TRACE(ignored ? "SIGHUP ignored" : "SIGHUP handled");
        Child child(shellSpawn(std::string(ignored ? "trap '' HUP; " : "") + "exec \"$SYMTAB\"",
                               {.channel = Channel::editing,
                                .env = {"LC_ALL=C.UTF-8"},
                                .errorsApart = true}));
        child.readUntilContaining(keyPrompt);
        child.awaitRawMode();
        for (const char* key : {"p", "e"}) {
            child.sendAndAwaitTaken(key);
        }
        child.closeInput();
        child.closeOutput();
        const Finished run = child.wait(hangLimit);
        if (ignored) {
            EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
            EXPECT_TRUE(run.err.starts_with("symtab: terminal error: Input/output error\n")) << run.err;
        } else {
            EXPECT_TRUE(run.killedBy(SIGHUP)) << run.waitStatus;
        }
    }
}

}  // namespace
