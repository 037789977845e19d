// End-to-end tests of how a run ends: stop signals at every moment, the end of input, read
// and write failures, and memory running out, with faults injected at exact moments.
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

TEST(EndOfInput, IsFinalAtATerminal)
{
    // A terminal can hand out more bytes after an end of file; the program must not ask.
    struct Case {
        std::string typed;
        std::string answer;
    };
    const std::vector<Case> cases = {
        // The first Ctrl-D ends the unfinished line, the second is the end of input.
        {"pear 7\x04\x04", valPrompt + "Inserting key:val pear:7\npear:7, \n" + keyPrompt + "\n"},
        {"abc\x04\x04", valPrompt + "\n"},
    };
    for (const Case& c : cases) {
        Child child(Spawn{.channel = Channel::terminal});
        child.readUntil(onTerminal(banner + keyPrompt));
        child.send(c.typed);
        const std::string typed = c.typed.substr(0, c.typed.find('\x04'));
        child.readUntil(onTerminal(c.answer));
        const Finished run = child.wait(hangLimit);
        EXPECT_TRUE(run.exitedWith(0)) << c.typed << ": " << run.waitStatus;
        EXPECT_EQ(run.out, onTerminal(banner + keyPrompt) + typed + onTerminal(c.answer));
    }
}

TEST(ReadFailure, IsFinalAndCarriesOutNothingItCutShort)
{
    // The value token 12 has begun when the next read fails: it may have been 123.
    Child child(Spawn{.env = withFaults({"SYMTAB_FAULT_READ_FAILS=2"})});
    child.readUntil(banner + keyPrompt);
    child.send("apple 12");
    child.readUntil(valPrompt);
    child.send("3\nfig 4\n");
    child.closeInput();
    const Finished run = child.wait(hangLimit);
    EXPECT_EQ(run.out, banner + keyPrompt + valPrompt + "\n");
    EXPECT_EQ(run.err, "symtab: read error: Input/output error\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
}

TEST(ReadFailure, IsReportedBeforeAWriteFailureThatFollowsIt)
{
    // Write 1 shows the banner, write 2 the value prompt; read 2 fails, then write 3 of the
    // line's end fails too. The first failure is the one the user needs to hear about.
    Child child(Spawn{.env = withFaults({"SYMTAB_FAULT_READ_FAILS=2", "SYMTAB_FAULT_WRITE=3:zero"})});
    child.readUntil(banner + keyPrompt);
    child.send("apple 12");
    child.readUntil(valPrompt);
    child.send("3\n");
    const Finished run = child.wait(hangLimit);
    EXPECT_EQ(run.err, "symtab: read error: Input/output error\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
}

TEST(NonBlockingInput, IsWaitedOnLikeAnyOther)
{
    // A descriptor left non-blocking by another program has nothing wrong with it.
    Child child(Spawn{.nonBlockingInput = true});
    child.readUntil(banner + keyPrompt);
    child.send("apple 12");
    child.readUntil(valPrompt);
    child.send("3\n");
    child.readUntil("Inserting key:val apple:123\napple:123, \n" + keyPrompt);
    child.closeInput();
    const Finished run = child.wait(hangLimit);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST(NonBlockingInput, ReadyButEmptyIsWaitedOnAgain)
{
    // As when another reader of the same pipe took the bytes that made it ready.
    const Finished run = runSpawned(Spawn{.env = withFaults({"SYMTAB_FAULT_READ_EMPTY=1"})}, "k 1\n");
    EXPECT_EQ(run.out, firstCommand + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST(NonBlockingOutput, IsWaitedOnAndLosesNothing)
{
    // Output left non-blocking by another program, over a pipe and over a terminal, is read
    // only once the program has had to wait for it: a full pipe or terminal.
    const std::string input = bulkInput(20000, 40);
    const std::string full = consoleOutput(input);
    ASSERT_EQ(digest(full), bulk20000Digest);
    const TempFile file(input);
    for (const Channel channel : {Channel::pipes, Channel::terminal}) {
        Child child(shellSpawn("exec \"$SYMTAB\" <\"$INPUT\"",
                               {.channel = channel,
                                .env = {"INPUT=" + file.name()},
                                .errorsApart = true,
                                .nonBlockingOutput = true}));
        child.awaitBlockedIn(SYS_poll);  // waiting for room
        const Finished run = child.wait(hangLimit);
        const std::string expected = channel == Channel::terminal ? onTerminal(full) : full;
        EXPECT_TRUE(run.out == expected) << run.out.size() << " of " << expected.size() << " bytes";
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    }
}

struct WriteFault {
    const char* name;
    std::string fault;
    bool fails;
};

class WriteFaultTest : public ::testing::TestWithParam<WriteFault> {};

TEST_P(WriteFaultTest, IsRetriedOrReported)
{
    // Write 1 shows the banner; write 2 carries the output of the first commands.
    const std::string input = bulkInput(5000, 40);
    const std::string expected = consoleOutput(input);
    ASSERT_EQ(digest(expected), bulk5000Digest);
    const Finished run =
        runSpawned(Spawn{.env = withFaults({"SYMTAB_FAULT_WRITE=2:" + GetParam().fault})}, input);
    if (GetParam().fails) {
        EXPECT_EQ(run.err, "symtab: write error: Input/output error\n");
        EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
        return;
    }
    EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes, not the full run's";
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, WriteFaultTest,
    ::testing::Values(WriteFault{"InterruptedBeforeWriting", "eintr", false},
                      WriteFault{"ShortWrite", "short", false},
                      WriteFault{"NothingWritten", "zero", true}),
    [](const ::testing::TestParamInfo<WriteFault>& p) { return std::string(p.param.name); });

struct Failure {
    const char* name;
    std::string script;
    std::string err;
};

class IoFailureTest : public ::testing::TestWithParam<Failure> {};

TEST_P(IoFailureTest, IsReportedWithStatusOne)
{
    const Finished run = runShell(GetParam().script, "a 1\nb 2\n");
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, IoFailureTest,
    ::testing::Values(
        Failure{"FullDisk", "exec \"$SYMTAB\" >/dev/full",
                "symtab: write error: No space left on device\n"},
        Failure{"ClosedOutput", "exec \"$SYMTAB\" >&-", "symtab: write error: Bad file descriptor\n"},
        Failure{"DirectoryAsInput", "exec \"$SYMTAB\" </", "symtab: read error: Is a directory\n"},
        Failure{"ClosedInput", "exec \"$SYMTAB\" <&-", "symtab: read error: Bad file descriptor\n"},
        Failure{"HelpToFullDisk", "exec \"$SYMTAB\" --help >/dev/full",
                "symtab: write error: No space left on device\n"},
        Failure{"VersionToFullDisk", "exec \"$SYMTAB\" --version >/dev/full",
                "symtab: write error: No space left on device\n"}),
    [](const ::testing::TestParamInfo<Failure>& p) { return std::string(p.param.name); });

TEST(IoFailure, OutputThatFailsEndsTheRunWhileInputStaysOpen)
{
    // Nothing more can be shown to whoever types, so the run must not wait for more input.
    Child child(shellSpawn("exec \"$SYMTAB\" >/dev/full"));
    const Finished run = child.wait(hangLimit);
    EXPECT_EQ(run.err, "symtab: write error: No space left on device\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
}

TEST(IoFailure, ReadErrorStillEndsThePromptLine)
{
    const Finished run = runShell("exec \"$SYMTAB\" </");
    EXPECT_EQ(run.out, banner + keyPrompt + "\n");
}

TEST(IoFailure, VanishedReaderEndsTheRunQuietlyBySigpipe)
{
    // A blocked SIGPIPE is inherited as a mask, and then the failed write reports EPIPE
    // while the signal waits: the run still ends by it.
    const TempFile file(bulkInput(100000, 40));
    for (const std::vector<int>& blocked : {std::vector<int>{}, std::vector<int>{SIGPIPE}}) {
        Child child(Spawn{.stdinFile = file.name(), .blockedSignals = blocked});
        child.readUntil("\n");
        child.closeOutput();
        const Finished run = child.wait(hangLimit);
        EXPECT_TRUE(run.killedBy(SIGPIPE)) << blocked.size() << " blocked: " << run.waitStatus;
        EXPECT_EQ(run.err, "") << blocked.size() << " blocked";
    }
}

TEST(IoFailure, AVanishedReaderWithSigpipeIgnoredAtStartIsAWriteError)
{
    // As coreutils do: the signal stays ignored, and the failed write is reported.
    const TempFile file(bulkInput(100000, 40));
    const Finished run = runShell("( trap '' PIPE; \"$SYMTAB\" <\"" + file.name() +
                                  "\"; echo \"ended $?\" >&2 ) | head -c 1");
    EXPECT_EQ(run.out, "S");
    EXPECT_EQ(run.err, "symtab: write error: Broken pipe\nended 1\n");
}

#if !defined(SYMTAB_SANITIZED)
TEST(OutOfMemory, TokenTooLargeEndsTheRunWithStatusOne)
{
    if (underLauncher()) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher";
    }
    const std::string script = "{ head -c 250000000 /dev/zero | tr '\\0' k; } 2>/dev/null |"
                               " (ulimit -v 100000; exec \"$SYMTAB\")";
    const Finished run = runShell(script);
    EXPECT_EQ(run.out, banner + keyPrompt + "\n") << "the prompt line is ended first";
    EXPECT_EQ(run.err, "symtab: out of memory\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
    // Both streams on one pipe: the message stands on a line of its own.
    const Finished shared = runShell(script + " 2>&1");
    EXPECT_EQ(shared.out, banner + keyPrompt + "\nsymtab: out of memory\n");
}

TEST(OutOfMemory, AnEntryThatDoesNotFitIsReportedAfterTheOutputBeforeIt)
{
    if (underLauncher()) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher";
    }
    // A 60 MiB key: its token fits under the limit, and its entry's own copy does not. With
    // both streams on one pipe, the message stands after the insert's report line, and the run
    // goes on.
    const std::string key(60 * 1024 * 1024, 'k');
    const std::string input = key + " 1\nz 2\n";
    const Finished run = runShell("ulimit -v 145000; exec \"$SYMTAB\" 2>&1", input);
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    const std::string expected = banner + keyPrompt + valPrompt + "Inserting key:val " + key +
                                 ":1\nsymtab: out of memory: entry not inserted\n\n" + keyPrompt +
                                 valPrompt + "Inserting key:val z:2\nz:2, \n" + keyPrompt + "\n";
    EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes, not " << expected.size();
}

TEST(OutOfMemory, AWiderValueThatDoesNotFitEndsTheRunWithTableAndListingAsTheyWere)
{
    if (underLauncher()) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher";
    }
    // One entry whose listing, newline included, fills 16 MiB of whole pages exactly: a value
    // nine digits wider then needs the line's pages doubled, another 16 MiB, which the limit
    // leaves no room for, while the key's token, its entry and the line itself fit.
    const std::string key(16 * 1024 * 1024 - 5, 'k');
    const std::string input = key + " 1\n" + key + " 1000000000\n" + key + " ?\n";
    const std::string script = "ulimit -v 73000; exec \"$SYMTAB\"";
    const std::string expected = banner + keyPrompt + valPrompt + "Inserting key:val " + key +
                                 ":1\n" + key + ":1, \n" + keyPrompt + valPrompt +
                                 "Overwrote key " + key + " with value new value = 1000000000\n";
    const Finished run = runShell(script, input);
    EXPECT_EQ(run.err, "symtab: out of memory\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
    EXPECT_TRUE(run.out == expected) << "the run went on, or its output before is not whole";
    // Both streams on one pipe: the message comes after everything written before it.
    const Finished shared = runShell(script + " 2>&1", input);
    EXPECT_TRUE(shared.out == expected + "symtab: out of memory\n");
}

TEST(OutOfMemory, AtStartUpIsReportedAtEveryLimit)
{
    if (underLauncher()) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher";
    }
    // From too little memory to load the program at all, up to plenty: at every limit in
    // between the run either works or says it ran out, and never aborts.
    bool sawShortage = false;
    bool sawRun = false;
    for (int limitKb = 3000; limitKb <= 12000 && !sawRun; limitKb += 20) {
        const Finished run =
            runShell("ulimit -v " + std::to_string(limitKb) + "; exec \"$SYMTAB\" </dev/null");
        if (run.exitedWith(127)) {
            continue;  // the loader could not map the program's libraries
        }
        if (run.exitedWith(1) && run.out.empty() && run.err == "symtab: out of memory\n") {
            sawShortage = true;
            continue;
        }
        sawRun = run.exitedWith(0) && run.out == banner + keyPrompt + "\n";
        EXPECT_TRUE(sawRun) << "at " << limitKb << " KiB: status " << run.waitStatus << ", "
                            << run.err.substr(0, 200);
        if (!sawRun) {
            return;
        }
    }
    EXPECT_TRUE(sawShortage) << "no limit reached the program's own allocations";
    EXPECT_TRUE(sawRun);
}

TEST(OutOfMemory, AtStartUpAtATerminalNeverCrashes)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher, or no editor";
    }
    // The same sweep with the line editor to set up, in steps small enough to land inside
    // each of its allocations. Ctrl-D is typed once the program has ended or waits for input,
    // with the editor or without it: either way it ends the input.
    bool sawEditor = false;
    for (int limitKb = 5600; limitKb <= 7600; limitKb += 4) {
        Child child(shellSpawn("ulimit -v " + std::to_string(limitKb) + "; exec \"$SYMTAB\"",
                               {.channel = Channel::editing, .errorsApart = true}));
        const auto deadline = std::chrono::steady_clock::now() + hangLimit;
        while (!child.hasExited() && !child.isBlockedIn(SYS_ppoll)) {  // waiting for input
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "at " << limitKb << " KiB";
            std::this_thread::yield();
        }
        child.send("\x04");
        const Finished run = child.wait(hangLimit);
        if (run.exitedWith(127)) {
            continue;  // the loader could not map the program's libraries
        }
        sawEditor = sawEditor || run.out.find("\x1b[?2004h") != std::string::npos;
        const bool ended = run.exitedWith(0) ||
                           (run.exitedWith(1) && run.err == "symtab: out of memory\n");
        ASSERT_TRUE(ended) << "at " << limitKb << " KiB: status " << run.waitStatus << ", "
                           << run.err.substr(0, 200);
    }
    EXPECT_TRUE(sawEditor) << "no limit let the editor start";
}

#endif

#if !defined(SYMTAB_SANITIZED)
// Faults injected through the shim's realloc(). A launcher such as valgrind replaces it with
// its own, and so does the sanitizers' runtime: there libedit's reallocs never reach the shim
// (a 20,000-character line goes in whole under a 64 KiB limit), so these run in the default
// build only.
TEST(OutOfMemory, WhileTheEditorWouldBeSetUpTheTerminalsOwnLineHandlingReads)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "a launcher takes over realloc(), or no editor";
    }
    // Below a few kilobytes, libedit's set-up crashed and the terminal library wrote its own
    // message and exited. At every limit the run now works, with the editor or without it.
    for (const int limit : {512, 2048, 3930, 4000, 4123, 8192, 65536, 300000}) {
        const std::string fault = "SYMTAB_FAULT_REALLOC_ABOVE=" + std::to_string(limit);
        Child child(Spawn{.channel = Channel::editing, .env = withFaults({fault}), .errorsApart = true});
        child.readUntilContaining(keyPrompt);
        child.awaitBlockedIn(SYS_ppoll);  // waiting for keys, with the editor or without
        child.send("k 1\r");
        child.readUntilContaining("Inserting key:val k:1");
        child.awaitBlockedIn(SYS_ppoll);
        child.send("\x04");
        const Finished run = child.wait(hangLimit);
        EXPECT_TRUE(run.exitedWith(0)) << fault << ": " << run.waitStatus;
        EXPECT_EQ(run.err, "") << fault;
    }
}

TEST(OutOfMemory, InALineAtTheEditorIsReported)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "a launcher takes over realloc(), or no editor";
    }
    // The editor's line buffer doubles as it grows; here it cannot grow past 64 KiB, about
    // 16,000 characters. libedit itself would only ring the bell for each key after that.
    const std::string key(20000, 'w');
    for (const std::string& keys : {key + " 5\r", "\x1b[200~" + key + " 5\x1b[201~\r"}) {
        Child child(Spawn{.channel = Channel::editing,
                          .env = withFaults({"SYMTAB_FAULT_REALLOC_ABOVE=65536"}),
                          .errorsApart = true});
        child.readUntilContaining(keyPrompt);
        child.awaitRawMode();
        std::thread typist([&child, &keys] { child.send(keys); });  // the echo is read meanwhile
        const Finished run = child.wait(hangLimit);
        typist.join();
        EXPECT_EQ(run.err, "symtab: out of memory\n") << (keys[0] == 'w' ? "typed" : "pasted");
        EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
    }
}
#endif

}  // namespace
