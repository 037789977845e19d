// End-to-end tests of how a run ends without a stop signal: the end of input, read and write
// failures, and memory running out, with faults injected at exact moments.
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
        {"abc\x04\x04", valPrompt + "\nsymtab: warning: key \"abc\" has no value at the end of input: "
                                    "not carried out\n"},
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

}  // namespace
