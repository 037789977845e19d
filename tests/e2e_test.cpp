// End-to-end tests of the built program: exact transcripts, prompts that never wait behind a
// read, signals, I/O failures, huge input and the command line.
#include "child_process.h"
#include "console.h"
#include "expected_texts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace std::string_literals;

namespace {


// What the console writes for `input`, computed in this process through string streams: the
// program must write the same bytes through its own descriptors and buffers.
std::string consoleOutput(const std::string& input)
{
    // The child's standard error is not compared with this `err`: the callers that check it look
    // for an empty string, and what the console writes here is dropped.
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    runConsole(in, out, err);
    return out.str();
}

// Commands over `keys` keys: inserts, overwrites, deletes and look-ups, the same every time.
std::string bulkInput(int commands, int keys)
{
    std::string input;
    std::uint32_t state = 12345;
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every platform. The
    // shift drops the low eight bits, which repeat after short periods in a generator of this
    // kind, and leaves a number from 0 to 16777215.
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (int i = 0; i < commands; ++i) {
        const std::uint32_t pick = next();
        // `keys` must be above zero, as it is the divisor; with 40 the names run from key0 to
        // key39.
        input += "key" + std::to_string(pick % static_cast<std::uint32_t>(keys));
        const std::uint32_t kind = next() % 10;
        // Kinds 0 to 4 give a number, 5 and 6 a delete, 7 to 9 a look-up. Only the first group
        // draws a third number, so moving or adding a draw changes every command after it. The
        // value lies between -8000000 and 8777215, which covers both signs without overflow.
        input += kind < 5 ? " " + std::to_string(static_cast<std::int32_t>(next()) - 8000000)
                 : kind < 7 ? " x" : " ?";
        // The separators take turns, newline, tab, space, so that commands and lines do not
        // coincide.
        input += (i % 3 == 0) ? "\n" : (i % 3 == 1) ? "\t" : " ";
    }
    return input;
}

// The caller owns the file and has to unlink the returned path.
std::string writeTempFile(const std::string& bytes)
{
    // This has to be a writable array: mkstemp replaces the X's in place with the name it chose.
    char path[] = "/tmp/symtab-test-XXXXXX";
    const int fd = ::mkstemp(path);
    EXPECT_GE(fd, 0);
    ::close(fd);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file, so a child started afterwards can read all of it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// The texts are std::string because one case has NUL bytes in them. `name` becomes part of the
// test's name, so it may hold only letters, digits and underscores and must be unique in its list.
struct Transcript {
    const char* name;
    std::string input;
    std::string output;
};

class TranscriptTest : public ::testing::TestWithParam<Transcript> {};

TEST_P(TranscriptTest, WritesExactlyTheExpectedBytes)
{
    const Finished run = runProgram(GetParam().input);
    EXPECT_TRUE(run.out == GetParam().output) << "got [" << run.out << "]";
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

// Line ends are separators like any other: in EveryReport the key b takes its value 2 from the
// next line. A new key is listed first, and an overwrite leaves the order alone. Twenty nines
// saturate at 2147483647. The `s` suffix keeps the bytes after a NUL, where a plain literal would
// be cut. A last token with no separator is still taken, so the lone z brings a value prompt
// before the closing newline.
INSTANTIATE_TEST_SUITE_P(
    Sessions, TranscriptTest,
    ::testing::Values(
        Transcript{"ExampleSession", "apple 5\napple ?\n",
                   banner + keyPrompt + valPrompt + "Inserting key:val apple:5\napple:5, \n" +
                       keyPrompt + valPrompt + "Found key apple with value == 5\napple:5, \n" +
                       keyPrompt + "\n"},
        Transcript{"EveryReport", "a 1 b\n2\nb 3 a x a x b ? m -1 m ?",
                   banner + keyPrompt + valPrompt + "Inserting key:val a:1\na:1, \n" +
                       keyPrompt + valPrompt + "Inserting key:val b:2\nb:2, a:1, \n" + keyPrompt +
                       valPrompt + "Overwrote key b with value new value = 3\nb:3, a:1, \n" +
                       keyPrompt + valPrompt + "Delete key a:1\nb:3, \n" + keyPrompt +
                       valPrompt + " key a not found. Abort Delete.\nb:3, \n" + keyPrompt +
                       valPrompt + "Found key b with value == 3\nb:3, \n" + keyPrompt +
                       valPrompt + "Inserting key:val m:-1\nm:-1, b:3, \n" + keyPrompt +
                       valPrompt + "Found key m with value == -1\nm:-1, b:3, \n" + keyPrompt +
                       "\n"},
        Transcript{"OddBytesAndSaturation", "\x01\0\xc3\xa9 99999999999999999999 \x01\0\xc3\xa9 ? z"s,
                   banner + keyPrompt + valPrompt +
                       "Inserting key:val \x01\0\xc3\xa9:2147483647\n\x01\0\xc3\xa9:2147483647, \n"s +
                       keyPrompt + valPrompt +
                       "Found key \x01\0\xc3\xa9 with value == 2147483647\n"s +
                       "\x01\0\xc3\xa9:2147483647, \n"s + keyPrompt + valPrompt + "\n"},
        Transcript{"EmptyInput", "", banner + keyPrompt + "\n"}),
    [](const ::testing::TestParamInfo<Transcript>& p) { return std::string(p.param.name); });

TEST(Bulk, BuffersWithoutChangingAByte)
{
    // Far more than one input or output buffer, with tokens crossing every buffer boundary.
    const std::string input = bulkInput(60000, 40);
    const Finished run = runProgram(input);
    // Comparing inside EXPECT_TRUE makes a failure print a size instead of megabytes of text.
    EXPECT_TRUE(run.out == consoleOutput(input)) << run.out.size() << " bytes differ";
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0));
}

TEST(Bulk, WritesAtMostOncePerSixteenKibibytesThroughAPipe)
{
    if (std::getenv("SYMTAB_LAUNCHER") != nullptr) {
        GTEST_SKIP() << "a launcher makes write calls of its own";
    }
    const Finished run = runProgram(bulkInput(60000, 40));
    ASSERT_TRUE(run.exitedWith(0));
    // A count of zero would satisfy the upper bound below without showing anything.
    EXPECT_GT(run.writeCalls, 0);
    // The extra one allows for a last, partly filled buffer: 40000 bytes of output give 40000 /
    // 16384 = 2, so three calls are allowed.
    EXPECT_LE(run.writeCalls, static_cast<long>(run.out.size() / (16 * 1024)) + 1)
        << run.out.size() << " bytes";
}

TEST(Bulk, KeyOfTwentyMegabytesNeedsMemoryInProportion)
{
    Child child(Spawn{});  // started before the large strings exist, so it does not count them
    const std::string key(20 * 1024 * 1024, 'k');
    const std::string input = key + " 5\n" + key + " ?\n";
    // Sending and reading must overlap. The report on the first command repeats the huge key and
    // overfills a pipe while the second command is still being sent; with one thread, the program
    // would block on its output and this process on the input. The thread uses `input` and `child`
    // by reference, so it is joined before they go out of scope.
    std::thread feeder([&] {
        child.send(input);
        child.closeInput();
    });
    const Finished run = child.wait();
    feeder.join();
    EXPECT_TRUE(run.out == consoleOutput(input)) << run.out.size() << " bytes";
    EXPECT_TRUE(run.exitedWith(0));
#if !defined(SYMTAB_SANITIZED)
    // The limit is 4 * 20480 = 81920 KiB, four times the key's size. The two copies named below
    // take 40960 KiB, which leaves as much again for everything else.
    if (std::getenv("SYMTAB_LAUNCHER") == nullptr) {
        // The token buffer and the entry's own copy, plus a little: not a copy per byte read.
        EXPECT_LT(run.peakResidentKb, 4 * 20 * 1024) << "KiB at peak";
    }
#endif
}

// One step of a session: what is typed, and exactly what the program answers.
struct Step {
    // When empty, nothing is sent and the step only waits for the answer.
    std::string typed;
    std::string answer;
};

std::string onTerminal(std::string text)
{
    // The search resumes two characters on, past the pair just written; otherwise it would find
    // the same newline again and never end. In "a\nb" the newline at 1 becomes a pair, and the
    // next search starts at 3.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
        text.replace(at, 1, "\r\n");
    }
    return text;
}

class InteractiveTest : public ::testing::TestWithParam<Channel> {
protected:
    // Types each step and waits, with a time limit, for its whole answer. An answer held
    // back in a buffer never arrives, so the step fails.
    void play(Child& child, const std::vector<Step>& steps)
    {
        const bool terminal = GetParam() == Channel::terminal;
        for (const Step& step : steps) {
            if (!step.typed.empty()) {
                child.send(step.typed);
            }
            // A terminal echoes what is typed ahead of the program's answer; a pipe echoes
            // nothing.
            const std::string echo = terminal ? onTerminal(step.typed) : "";
            const std::string answer = terminal ? onTerminal(step.answer) : step.answer;
            // The whole text read is compared, not just its end, so stray bytes ahead of the
            // answer fail the step too.
            EXPECT_EQ(child.readUntil(answer), echo + answer) << "after typing " << step.typed;
        }
    }
};

TEST_P(InteractiveTest, EveryPromptAndReportShowsBeforeTheProgramWaits)
{
    Child child(Spawn{.channel = GetParam()});
    play(child, {
        {"", banner + keyPrompt},
        {"apple\n", valPrompt},
        {"5\n", "Inserting key:val apple:5\napple:5, \n" + keyPrompt},
        {"apple ?\n", valPrompt + "Found key apple with value == 5\napple:5, \n" + keyPrompt},
        {"a 1 b 2\n", valPrompt + "Inserting key:val a:1\na:1, apple:5, \n" + keyPrompt +
                          valPrompt + "Inserting key:val b:2\nb:2, a:1, apple:5, \n" + keyPrompt},
        {"apple x\n", valPrompt + "Delete key apple:5\nb:2, a:1, \n" + keyPrompt},
        {"c\n", valPrompt},
    });
    // End of input at the value prompt: the pending line is ended and the key dropped.
    if (GetParam() == Channel::terminal) {
        // Ctrl-D means end of input only on an empty line. The last step ended with a newline, so
        // nothing is pending and the program's read returns zero bytes.
        child.send("\x04");
    } else {
        child.closeInput();
    }
    play(child, {{"", "\n"}});
    const Finished run = child.wait();
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    EXPECT_EQ(run.err, "");
}

TEST_P(InteractiveTest, InterruptAtAPromptEndsTheRunAtOnce)
{
    Child child(Spawn{.channel = GetParam()});
    play(child, {{"", banner + keyPrompt}, {"k 1\n", valPrompt + "Inserting key:val k:1\nk:1, \n" + keyPrompt}});
    if (GetParam() == Channel::terminal) {
        child.send("\x03");  // the terminal turns Ctrl-C into SIGINT
    } else {
        child.signal(SIGINT);
    }
    const Finished run = child.wait();
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

TEST(StopSignal, InsideATokenCarriesNothingOut)
{
    // The value token has begun but not ended when the program has to wait for more input.
    Child child(Spawn{});
    child.readUntil(banner + keyPrompt);
    child.send("apple 5");
    // The space after apple ends the key and so brings this prompt. The 5 has no separator after
    // it and could still be the start of 50.
    child.readUntil(valPrompt);
    child.signal(SIGINT);
    const Finished run = child.wait();
    EXPECT_EQ(run.out, banner + keyPrompt + valPrompt) << "a cut-short token was carried out";
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

INSTANTIATE_TEST_SUITE_P(Channels, InteractiveTest,
                         ::testing::Values(Channel::pipes, Channel::terminal),
                         [](const ::testing::TestParamInfo<Channel>& p) {
                             return p.param == Channel::pipes ? "Pipes" : "Terminal";
                         });

class StopSignalTest : public ::testing::TestWithParam<int> {};

TEST_P(StopSignalTest, DuringBulkInputKeepsAllOutputAndEndsByTheSignal)
{
    const std::string input = bulkInput(200000, 40);
    const std::string expected = consoleOutput(input);
    const std::string path = writeTempFile(input);
    Child child(Spawn{.stdinFile = path});
    // The full output is many megabytes, far more than a pipe holds, so after this much has been
    // read the program still has output left to write when the signal is sent.
    child.readAtLeast(256 * 1024);
    child.signal(GetParam());
    const Finished run = child.wait();
    ::unlink(path.c_str());

    EXPECT_TRUE(run.killedBy(GetParam())) << run.waitStatus;
    ASSERT_LT(run.out.size(), expected.size()) << "the run ended before the signal";
    EXPECT_TRUE(expected.compare(0, run.out.size(), run.out) == 0) << "not a prefix";
    const std::string_view out = run.out;
    // Prompts end without a newline, so they are accepted separately; a report cut off in the
    // middle of a line matches none of the three.
    EXPECT_TRUE(out.ends_with('\n') || out.ends_with(keyPrompt) || out.ends_with(valPrompt))
        << "ends inside a line: " << out.substr(out.size() - 40);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return p.param == SIGINT ? "Interrupt" : "Terminate";
                         });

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

// Each script uses `exec`, so the program replaces the shell and the status is its own. /dev/full
// refuses every write, `>&-` and `<&-` start the program with that descriptor closed, and a
// directory can be opened as input but not read.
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

TEST(IoFailure, ReadErrorStillEndsThePromptLine)
{
    const Finished run = runShell("exec \"$SYMTAB\" </");
    EXPECT_EQ(run.out, banner + keyPrompt + "\n");
}

TEST(IoFailure, VanishedReaderEndsTheRunQuietlyBySigpipe)
{
    // This test process ignores SIGPIPE, and the child inherits that: the program must
    // restore the default action itself.
    const std::string path = writeTempFile(bulkInput(100000, 40));
    Child child(Spawn{.stdinFile = path});
    // The first line shows that output has begun. Much more than a pipe can hold is still to come,
    // so a write after the close below is certain.
    child.readUntil("\n");
    child.closeOutput();
    const Finished run = child.wait();
    ::unlink(path.c_str());
    EXPECT_TRUE(run.killedBy(SIGPIPE)) << run.waitStatus;
    EXPECT_EQ(run.err, "");
}

#if !defined(SYMTAB_SANITIZED)
TEST(IoFailure, TokenTooLargeForMemoryEndsTheRunWithStatusOne)
{
    if (std::getenv("SYMTAB_LAUNCHER") != nullptr) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher";
    }
    // The zeros become one token of 250000000 bytes, while `ulimit -v` counts in KiB and allows
    // about 102 million bytes. The subshell confines the limit to the program. Complaints from
    // head and tr when their reader disappears are discarded, because standard error is compared
    // exactly.
    const Finished run = runShell(
        "{ head -c 250000000 /dev/zero | tr '\\0' k; } 2>/dev/null |"
        " (ulimit -v 100000; exec \"$SYMTAB\")");
    EXPECT_EQ(run.err, "symtab: out of memory\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
}
#endif

struct Usage {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

class UsageErrorTest : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageErrorTest, NamesTheArgumentAndExitsTwo)
{
    Child child(Spawn{.args = GetParam().args});
    // A program that started a normal run by mistake would meet the end of input here instead of
    // waiting for ever.
    child.closeInput();
    const Finished run = child.wait();
    EXPECT_EQ(run.err, GetParam().err + "Try 'symtab --help' for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.exitedWith(2)) << run.waitStatus;
}

// An argument error wins over a valid --help before it, and after `--` even --help counts as a
// plain argument.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    ::testing::Values(
        Usage{"UnknownLongOption", {"--bogus"}, "symtab: unrecognized option '--bogus'\n"},
        Usage{"UnknownShortOption", {"-h"}, "symtab: unrecognized option '-h'\n"},
        Usage{"FileName", {"file.txt"}, "symtab: unexpected argument 'file.txt'\n"},
        Usage{"LoneDash", {"-"}, "symtab: unexpected argument '-'\n"},
        Usage{"ArgumentAfterHelp", {"--help", "extra"}, "symtab: unexpected argument 'extra'\n"},
        Usage{"OptionAfterDoubleDash", {"--", "--help"},
              "symtab: unexpected argument '--help'\n"}),
    [](const ::testing::TestParamInfo<Usage>& p) { return std::string(p.param.name); });

TEST(CommandLine, HelpDescribesTheCommandsAndExitsZero)
{
    const Finished run = runProgram("", {"--help"});
    EXPECT_TRUE(run.out.starts_with("Usage: symtab [--help | --version]\n")) << run.out;
    // Only key phrases are looked for, so the rest of the help can be reworded freely.
    for (const char* part : {"KEY NUMBER", "KEY x", "KEY ?", "end of input", "Example:"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0));
}

TEST(CommandLine, VersionComesFromTheProject)
{
    const Finished run = runProgram("", {"--version"});
    EXPECT_EQ(run.out, "symtab " SYMTAB_PROJECT_VERSION "\n");
    EXPECT_TRUE(run.exitedWith(0));
}

TEST(CommandLine, DoubleDashAloneStartsTheUsualRun)
{
    const Finished run = runProgram("a 1", {"--"});
    // The 1 has no separator after it: end of input completes a token, whereas a stop signal
    // discards it.
    EXPECT_EQ(run.out, consoleOutput("a 1"));
    EXPECT_TRUE(run.exitedWith(0));
}

}  // namespace
