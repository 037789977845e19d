// End-to-end tests of the built program: exact transcripts, prompts that never wait behind a
// read, huge input and the command line.
#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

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

struct Transcript {
    const char* name;
    std::string input;
    std::string output;
    std::string err = {};
};

class TranscriptTest : public ::testing::TestWithParam<Transcript> {};

TEST_P(TranscriptTest, WritesExactlyTheExpectedBytes)
{
    const Finished run = runProgram(GetParam().input);
    EXPECT_TRUE(run.out == GetParam().output) << "got [" << run.out << "]";
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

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
                       "\x01\0\xc3\xa9:2147483647, \n"s + keyPrompt + valPrompt + "\n",
                   "symtab: warning: value \"99999999999999999999\" is beyond 32 bits: "
                   "\x01\0\xc3\xa9 set to 2147483647\n"
                   "symtab: warning: key \"z\" has no value at the end of input: not carried out\n"s},
        // A byte 0xFF first in a read is a byte like any other, not the end of input.
        Transcript{"LeadingByteFF", "\xff 1 \xff ?",
                   banner + keyPrompt + valPrompt + "Inserting key:val \xff:1\n\xff:1, \n" +
                       keyPrompt + valPrompt + "Found key \xff with value == 1\n\xff:1, \n" +
                       keyPrompt + "\n"},
        Transcript{"EmptyInput", "", banner + keyPrompt + "\n"}),
    [](const ::testing::TestParamInfo<Transcript>& p) { return std::string(p.param.name); });

TEST(SessionBulk, BuffersWithoutChangingAByte)
{
    // Far more than one input or output buffer, with tokens crossing every buffer boundary.
    const std::string input = bulkInput(60000, 40);
    const std::string expected = consoleOutput(input);
    ASSERT_EQ(digest(expected), bulk60000Digest);
    const Finished run = runProgram(input);
    EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes differ";
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0));
}

TEST(Bulk, WritesAtMostOncePerSixteenKibibytesThroughAPipe)
{
    if (underLauncher()) {
        GTEST_SKIP() << "a launcher makes write calls of its own";
    }
    const Finished run = runProgram(bulkInput(60000, 40));
    ASSERT_TRUE(run.exitedWith(0));
    EXPECT_GT(run.writeCalls, 0);
    EXPECT_LE(run.writeCalls, static_cast<long>(run.out.size() / (16 * 1024)) + 1)
        << run.out.size() << " bytes";
}

TEST(Bulk, KeyOfTwentyMegabytesNeedsMemoryInProportion)
{
    Child child(Spawn{});  // started before the large strings exist, so it does not count them
    const std::string key(20 * 1024 * 1024, 'k');
    const std::string input = key + " 5\n" + key + " ?\n";
    std::thread feeder([&] {
        child.send(input);
        child.closeInput();
    });
    const Finished run = child.wait();
    feeder.join();
    const std::string expected = banner + keyPrompt + valPrompt + "Inserting key:val " + key +
                                 ":5\n" + key + ":5, \n" + keyPrompt + valPrompt +
                                 "Found key " + key + " with value == 5\n" + key + ":5, \n" +
                                 keyPrompt + "\n";
    EXPECT_TRUE(run.out == expected) << run.out.size() << " bytes";
    EXPECT_TRUE(run.exitedWith(0));
#if !defined(SYMTAB_SANITIZED)
    if (!underLauncher()) {
        // The token buffer and the entry's own copy, plus a little: not a copy per byte read.
        EXPECT_LT(run.peakResidentKb, 4 * 20 * 1024) << "KiB at peak";
    }
#endif
}

class InteractiveTest : public ::testing::TestWithParam<Channel> {
protected:
    void play(Child& child, const std::vector<Step>& steps) { ::play(child, GetParam(), steps); }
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
        child.send("\x04");
    } else {
        child.closeInput();
    }
    // The warning goes to standard error, which on a terminal shares the line with the output.
    const std::string warning =
        "symtab: warning: key \"c\" has no value at the end of input: not carried out\n";
    play(child, {{"", GetParam() == Channel::terminal ? "\n" + warning : "\n"}});
    const Finished run = child.wait();
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    if (GetParam() == Channel::pipes) {
        EXPECT_EQ(run.err, warning);
    }
}

INSTANTIATE_TEST_SUITE_P(SessionChannels, InteractiveTest,
                         ::testing::Values(Channel::pipes, Channel::terminal), channelName);

struct Usage {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

class UsageErrorTest : public ::testing::TestWithParam<Usage> {};

TEST_P(UsageErrorTest, NamesTheArgumentAndExitsTwo)
{
    Child child(Spawn{.args = GetParam().args});
    child.closeInput();
    const Finished run = child.wait();
    EXPECT_EQ(run.err, GetParam().err + "Try 'symtab --help' for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.exitedWith(2)) << run.waitStatus;
#if !defined(SYMTAB_SANITIZED)
    // Counted for the whole process: a launcher's, or the sanitizers' runtime's, writes too
    // (the undefined-behaviour checks probe memory through a pipe of their own).
    if (!underLauncher()) {
        EXPECT_EQ(run.writeCalls, 1) << "the message must not interleave with other writers";
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageErrorTest,
    ::testing::Values(
        Usage{"UnknownLongOption", {"--bogus"}, "symtab: unrecognized option '--bogus'\n"},
        Usage{"UnknownShortOption", {"-v"}, "symtab: unrecognized option '-v'\n"},
        // An argument that is no option is most likely a file of commands: the message shows
        // how to give it, quoted for the shell where it needs to be.
        Usage{"FileName", {"notes.txt"},
              "symtab: unexpected argument 'notes.txt': commands come from standard input, as "
              "in symtab < notes.txt\n"},
        Usage{"FileNameWithSpaceAndQuote", {"my 'notes'"},
              "symtab: unexpected argument 'my 'notes'': commands come from standard input, as "
              "in symtab < 'my '\\''notes'\\'''\n"},
        Usage{"UnknownShortOptionAmongKnownOnes", {"-sv"}, "symtab: unrecognized option '-v'\n"},
        // Long options may be shortened to a prefix that names one of them alone: the empty
        // one names them all.
        Usage{"AmbiguousPrefix", {"--=x"},
              "symtab: ambiguous option '--=x' (could be --help, --strict, --version)\n"},
        Usage{"ValueForAnOptionThatTakesNone", {"--str=1"},
              "symtab: unexpected value in option '--str=1'\n"},
        Usage{"FileNameBesideALoneDash", {"-", "notes.txt"},
              "symtab: unexpected argument 'notes.txt': commands come from standard input, as "
              "in symtab < notes.txt\n"},
        Usage{"ArgumentAfterHelp", {"--help", "extra"},
              "symtab: unexpected argument 'extra': commands come from standard input, as in "
              "symtab < extra\n"},
        Usage{"OptionAfterDoubleDash", {"--", "--help"},
              "symtab: unexpected argument '--help': commands come from standard input, as in "
              "symtab < --help\n"}),

    [](const ::testing::TestParamInfo<Usage>& p) { return std::string(p.param.name); });

TEST(SessionCommandLine, HelpDescribesTheCommandsAndExitsZero)
{
    for (const char* option : {"--help", "-h"}) {
        const Finished run = runProgram("", {option});
        EXPECT_TRUE(run.out.starts_with("Usage: symtab [-s | --strict] [-h | --help | --version]\n"))
            << run.out;
        for (const char* part :
             {"KEY NUMBER", "KEY x", "KEY ?", "end of input", "--strict", "Example:"}) {
            EXPECT_NE(run.out.find(part), std::string::npos) << option << ": " << part;
        }
        EXPECT_EQ(run.err, "") << option;
        EXPECT_TRUE(run.exitedWith(0)) << option;
    }
}

// What --version prints: the version from the project, then the copyright and the licence,
// which is the GPL where the program links GNU Readline.
const std::string versionText =
    "symtab " SYMTAB_PROJECT_VERSION "\nCopyright (C) 2026-2027 the symtab developers\n" +
    std::string(SYMTAB_LINE_EDITING ? "License GPLv3+: GNU GPL version 3 or later" : "License MIT");

TEST(SessionCommandLine, VersionComesFromTheProject)
{
    // Any prefix that names one long option alone will do, as in GNU programs.
    for (const char* option : {"--version", "--vers", "--v"}) {
        const Finished run = runProgram("", {option});
        EXPECT_TRUE(run.out.starts_with(versionText)) << option << ": " << run.out;
        EXPECT_TRUE(run.out.ends_with("There is NO WARRANTY, to the extent permitted by law.\n"));
        EXPECT_TRUE(run.exitedWith(0)) << option;
    }
    const Finished help = runProgram("", {"--he"});
    EXPECT_TRUE(help.out.starts_with("Usage: symtab")) << help.out;
}

TEST(SessionCommandLine, OfTwoOptionsTheFirstDecides)
{
    const Finished versionFirst = runProgram("", {"--version", "--help"});
    EXPECT_TRUE(versionFirst.out.starts_with(versionText)) << versionFirst.out;
    EXPECT_TRUE(versionFirst.exitedWith(0));
    const Finished helpFirst = runProgram("", {"--help", "--version"});
    EXPECT_TRUE(helpFirst.out.starts_with("Usage: symtab")) << helpFirst.out;
    EXPECT_TRUE(helpFirst.exitedWith(0));
}

TEST(SessionCommandLine, DoubleDashOrALoneDashStartsTheUsualRun)
{
    // A lone dash names standard input, where commands come from anyway.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--"}, {"-"}, {"--", "-"}}) {
        const Finished run = runProgram("a 1", args);
        EXPECT_EQ(run.out, banner + keyPrompt + valPrompt + "Inserting key:val a:1\na:1, \n" +
                               keyPrompt + "\n")
            << args.back();
        EXPECT_TRUE(run.exitedWith(0)) << args.back();
    }
}

TEST(SessionCommandLine, StrictEndsTheRunAtTheFirstDoubtWithStatusOne)
{
    // Standard output as far as the doubtful command, which is not carried out; the error on
    // standard error after it, on a line of its own.
    for (const char* option : {"--strict", "-s", "--st"}) {
        const Finished run = runShell(std::string("exec \"$SYMTAB\" ") + option + " 2>&1",
                                      "pear 7\npear ??\npear ?\n");
        EXPECT_EQ(run.out, banner + keyPrompt + valPrompt + "Inserting key:val pear:7\npear:7, \n" +
                               keyPrompt + valPrompt +
                               "\nsymtab: error: value \"??\" is not a whole number: pear not set\n")
            << option;
        EXPECT_TRUE(run.exitedWith(1)) << option << ": " << run.waitStatus;
    }
    const Finished clean = runProgram("pear 7\npear ?\n", {"--strict"});
    EXPECT_EQ(clean.err, "");
    EXPECT_TRUE(clean.exitedWith(0)) << clean.waitStatus;
}

}  // namespace

namespace {

TEST(Warnings, StandAfterTheOutputBeforeThemEachOnALineOfItsOwn)
{
    // Both streams on one pipe: the warning follows the report line it is about, and the one
    // for a key left without a value follows the ended prompt line.
    const Finished run = runShell("exec \"$SYMTAB\" 2>&1", "pear 12abc\nfig -5 pear 007\npear");
    EXPECT_EQ(run.out, banner + keyPrompt + valPrompt + "Inserting key:val pear:12\n" +
                           "symtab: warning: value \"12abc\" is not a whole number: pear set to 12\n" +
                           "pear:12, \n" + keyPrompt + valPrompt + "Inserting key:val fig:-5\n" +
                           "fig:-5, pear:12, \n" + keyPrompt + valPrompt +
                           "Overwrote key pear with value new value = 7\nfig:-5, pear:7, \n" +
                           keyPrompt + valPrompt + "\n" +
                           "symtab: warning: key \"pear\" has no value at the end of input: not "
                           "carried out\n");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

}  // namespace
