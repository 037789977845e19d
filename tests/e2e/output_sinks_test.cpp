// End-to-end tests of where output goes: regular files wherever they stand, pipes,
// descriptors left non-blocking, and standard error cut short by a signal.
#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Long enough for a slow machine under valgrind; a run that hangs fails here, not at ctest's
// own time-out.
constexpr auto hangLimit = 60s;

std::string readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

struct FileSink {
    const char* name;
    std::string script;  // runs PROGRAM on $INPUT, its output in the file $OUT
    std::string before;  // what the script puts in the file first
};

// `script` with PROGRAM standing for the program with `settings` in its environment alone.
std::string withProgram(std::string script, const std::vector<std::string>& settings)
{
    std::string program = "env";
    for (const std::string& setting : settings) {
        program += " '" + setting + "'";
    }
    program += " \"$SYMTAB\"";
    return script.replace(script.find("PROGRAM"), 7, program);
}

class FileSinkTest : public ::testing::TestWithParam<FileSink> {};

TEST_P(FileSinkTest, GetsEveryByteInWritesThatEndOnTheFilesBoundaries)
{
    // Every write to a regular file ends on a 64 KiB boundary of the file, counted from where
    // the file stood, but the flush just before a read and the last one; the bytes are the
    // same as anywhere else.
    constexpr long boundary = 64 * 1024;
    const std::string input = bulkInput(5000, 40);
    const std::string output = consoleOutput(input);
    ASSERT_EQ(digest(output), bulk5000Digest);
    const TempFile in(input);
    const TempFile out("");
    const TempFile log("");
    const std::string script =
        withProgram(GetParam().script, withFaults({"SYMTAB_FAULT_LOG_OUTPUT=" + log.name()}));
    Child child(shellSpawn(script, {.env = {"INPUT=" + in.name(), "OUT=" + out.name()}}));
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus << run.err;
    const std::string written = readFile(out.name());
    EXPECT_TRUE(written == GetParam().before + output)
        << written.size() << " bytes, not " << GetParam().before.size() + output.size();
    // Where each write ended; a read after a write lets that one stop short.
    std::istringstream entries(readFile(log.name()));
    std::vector<std::string> lines;
    for (std::string line; std::getline(entries, line);) {
        lines.push_back(line);
    }
    std::size_t aligned = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == "read" || lines[i + 1] == "read") {
            continue;
        }
        EXPECT_EQ(std::stol(lines[i]) % boundary, 0) << "write " << i << " ends at " << lines[i];
        ++aligned;
    }
    EXPECT_GT(aligned, 20U) << "the writes were not logged";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileSinkTest,
    ::testing::Values(
        FileSink{"New", "exec PROGRAM <\"$INPUT\" >\"$OUT\"", ""},
        FileSink{"AfterAnEcho", "{ echo hi; exec PROGRAM <\"$INPUT\"; } >\"$OUT\"", "hi\n"},
        FileSink{"Appended", "echo hello >\"$OUT\"; exec PROGRAM <\"$INPUT\" >>\"$OUT\"",
                 "hello\n"}),
    [](const ::testing::TestParamInfo<FileSink>& p) { return std::string(p.param.name); });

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

// The warning for `key` inserted with the value token 12abc.
std::string notAWholeNumber(const std::string& key)
{
    return "symtab: warning: value \"12abc\" is not a whole number: " + key + " set to 12\n";
}

TEST(NonBlockingErrors, AreWaitedOnAndLoseNoWarning)
{
    // Standard error left non-blocking by another program, and read only once the program has
    // had to wait for room: every warning arrives, as every byte of standard output does.
    std::string input;
    std::string warnings;
    for (int i = 0; i < 3000; ++i) {
        const std::string key = "k" + std::to_string(i);
        input += key + " 12abc\n";
        warnings += notAWholeNumber(key);
    }
    const TempFile file(input);
    Child child(shellSpawn("exec \"$SYMTAB\" <\"$INPUT\" >/dev/null",
                           {.env = {"INPUT=" + file.name()}, .nonBlockingErrors = true}));
    child.awaitBlockedInOrExit(SYS_poll);  // waiting for room, unless it gave up
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.err == warnings) << std::count(run.err.begin(), run.err.end(), '\n')
                                     << " of 3000 warnings";
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

struct CutWarnings {
    const char* name;
    int commands;
    std::size_t keyLength;  // of every key after the first
};

class CutWarningTest : public ::testing::TestWithParam<CutWarnings> {};

TEST_P(CutWarningTest, IsWrittenWholeAndOnceAfterTheOnesBefore)
{
    // Standard error is a pipe of one page that nobody reads, so that a warning blocks: before
    // any of it went (a pipe takes a short write whole or not at all) or halfway (a warning
    // longer than the pipe). Then SIGTERM, and the pipe is read: the run finishes its command
    // and ends by the signal, with the warning in flight written once, whole, after the others.
    std::string input;
    std::vector<std::string> warnings;
    for (int i = 0; i < GetParam().commands; ++i) {
        const std::string number = std::to_string(i);
        const std::string key =
            i == 0 ? "k" : std::string(GetParam().keyLength - number.size(), 'k') + number;
        input += key + " 12abc\n";
        warnings.push_back(notAWholeNumber(key));
    }
    const TempFile file(input);
    Child child(Spawn{.stdinFile = file.name(), .errorsPipeSize = 4096});
    child.awaitBlockedIn(SYS_write, STDERR_FILENO);
    child.signal(SIGTERM);
    child.awaitDelivery(SIGTERM);
    const Finished run = child.wait(hangLimit);
    EXPECT_TRUE(run.killedBy(SIGTERM)) << run.waitStatus;
    // The commands carried out are those whose report lines came out.
    std::size_t carriedOut = 0;
    for (std::size_t at = 0; (at = run.out.find("Inserting key:val ", at)) != std::string::npos;
         ++at) {
        ++carriedOut;
    }
    ASSERT_GE(carriedOut, 2u) << "the signal came before the pipe was full";
    ASSERT_LT(carriedOut, warnings.size()) << "the run did not stop at the signal";
    std::string expected;
    for (std::size_t i = 0; i < carriedOut; ++i) {
        expected += warnings[i];
    }
    EXPECT_TRUE(run.err == expected) << run.err.size() << " bytes of warnings, not "
                                     << expected.size();
}

INSTANTIATE_TEST_SUITE_P(
    Warnings, CutWarningTest,
    ::testing::Values(CutWarnings{"ShortOnes", 400, 8}, CutWarnings{"LongerThanThePipe", 3, 10000}),
    [](const ::testing::TestParamInfo<CutWarnings>& p) { return std::string(p.param.name); });


}  // namespace
