// End-to-end tests of memory running out: at start-up, for a token, for an entry and for a
// wider value, under address-space limits and with faults injected at exact allocations.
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
    // goes on; its status then says that an entry was lost.
    const std::string key(60 * 1024 * 1024, 'k');
    const std::string input = key + " 1\nz 2\n";
    const Finished run = runShell("ulimit -v 145000; exec \"$SYMTAB\" 2>&1", input);
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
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
    for (int limitKb = 5600; limitKb <= 9600; limitKb += 4) {
        SCOPED_TRACE(std::to_string(limitKb) + " KiB");
        Child child(shellSpawn("ulimit -v " + std::to_string(limitKb) + "; exec \"$SYMTAB\"",
                               {.channel = Channel::editing, .errorsApart = true}));
        child.awaitBlockedInOrExit(SYS_ppoll, -1, hangLimit);  // waiting for input, or ended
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
        // However far the editor got, the terminal is as it was found.
        const termios after = child.terminalModes();
        ASSERT_EQ(after.c_lflag & (ICANON | ECHO | IEXTEN), tcflag_t{ICANON | ECHO | IEXTEN})
            << "at " << limitKb << " KiB: " << run.err.substr(0, 200);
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

// What resizes to the largest screen did under limits from `fromKb` up: whether one went on,
// whether one ended as out of memory, and the lowest limit at which the editor started. Each
// run must do one or the other, with the terminal as it was found, and never crash. `busy`:
// made while the program writes a listing, after which libedit takes the new size for itself
// as the next line starts; otherwise while the editor waits for keys.
struct ResizeOutcomes {
    bool sawFit = false;
    bool sawShortage = false;
    int editorFromKb = 0;
};
ResizeOutcomes resizeUnderLimits(bool busy, int fromKb)
{
    ResizeOutcomes seen;
    for (int limitKb = fromKb; limitKb <= 24000; limitKb += 250) {
        SCOPED_TRACE(std::to_string(limitKb) + " KiB");
        Child child(shellSpawn("ulimit -v " + std::to_string(limitKb) + "; exec \"$SYMTAB\"",
                               {.channel = Channel::editing, .errorsApart = true, .columns = 80}));
        // Where the libraries land varies from run to run, and with it what fits near a limit:
        // a run too short of memory to start, or to take the long key, is left out.
        bool ended = false;
        child.readUntilContainingOrEnd(keyPrompt, ended);
        if (!ended) {
            child.awaitBlockedIn(SYS_ppoll);
        }
        if (ended || (child.terminalModes().c_lflag & ICANON) != 0) {
            child.send("\x04");  // too little memory for the editor at all
            child.wait(hangLimit);
            continue;
        }
        seen.editorFromKb = seen.editorFromKb == 0 ? limitKb : seen.editorFromKb;
        const long before = child.readCalls();
        // A key whose report and listing are longer than the terminal holds while nobody reads
        // it, besides what the test had read when it saw the report begin.
        const std::string key = busy ? std::string(100000, 'k') : "ab";
        child.send(busy ? "\x1b[200~" + key + " 1\r\x1b[201~" : key);
        if (busy) {
            child.readUntilContainingOrEnd("Inserting key:val k", ended);
            ended = ended || !child.awaitBlockedInOrExit(SYS_write, STDOUT_FILENO, hangLimit);
            if (ended) {
                child.wait(hangLimit);
                continue;
            }
        } else {
            child.awaitReadPast(before);
        }
        child.resize(65535, 65535);
        if (!busy) {
            child.awaitBlockedInOrExit(SYS_ppoll, -1, hangLimit);
        }
        child.send(busy ? "\x04" : "c 1\r\x04");  // read as the next line, or the end
        const Finished run = child.wait(hangLimit);
        const bool fits = run.exitedWith(0) &&
                          run.out.find(busy ? key + ":1, " : "Inserting key:val abc:1") != std::string::npos;
        // The long key itself may not have fitted ("entry not inserted"), the run going on.
        const bool shortage = run.exitedWith(1) && run.err.ends_with("symtab: out of memory\n");
        EXPECT_TRUE(fits || shortage) << run.waitStatus << ": " << run.err;
        seen.sawFit = seen.sawFit || fits;
        seen.sawShortage = seen.sawShortage || shortage;
        const termios after = child.terminalModes();
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO | IEXTEN), tcflag_t{ICANON | ECHO | IEXTEN});
    }
    return seen;
}

TEST(OutOfMemory, AResizeThatMemoryCannotHoldEndsTheRunAsOutOfMemory)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "address-space limits do not apply under a launcher, or no editor";
    }
    const ResizeOutcomes waiting = resizeUnderLimits(false, 8000);
    EXPECT_TRUE(waiting.sawShortage) << "no limit was too small for the resize";
    EXPECT_TRUE(waiting.sawFit) << "no limit was large enough for it";
    // The listing's long key needs two megabytes more than the editor's start.
    const ResizeOutcomes writing = resizeUnderLimits(true, waiting.editorFromKb + 2000);
    EXPECT_TRUE(writing.sawShortage) << "no limit was too small for the resize";
    EXPECT_TRUE(writing.sawFit) << "no limit was large enough for it";
}

TEST(OutOfMemory, OnceTheEditorHasTheTerminalPutsItsModesBack)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "a launcher takes over operator new, or no editor";
    }
    // Memory runs out at an allocation from the moment the editor's modes are set, further on
    // each time, until the set-up's allocations (some 1,700) are all past: the terminal's own
    // line handling then reads instead, and the terminal is as it was found.
    bool sawFallback = false;
    for (int count = 1; count < 100000; count += count / 4 + 1) {
        SCOPED_TRACE("allocation " + std::to_string(count));
        const std::string fault = "SYMTAB_FAULT_NEW_AFTER_RAW=" + std::to_string(count);
        Child child(Spawn{.channel = Channel::editing, .env = withFaults({fault}), .errorsApart = true});
        child.awaitBlockedInOrExit(SYS_ppoll, -1, hangLimit);  // waiting for input, or ended
        child.send("\x04");
        const Finished run = child.wait(hangLimit);
        const bool editor = run.out.find("\x1b[?2004h") != std::string::npos;
        sawFallback = sawFallback || (!editor && run.exitedWith(0));
        EXPECT_TRUE(run.exitedWith(0) || (run.exitedWith(1) && run.err == "symtab: out of memory\n"))
            << run.waitStatus << ": " << run.err;
        const termios after = child.terminalModes();
        ASSERT_EQ(after.c_lflag & (ICANON | ECHO | IEXTEN), tcflag_t{ICANON | ECHO | IEXTEN});
        if (editor && run.exitedWith(0)) {
            break;  // past the set-up: later shortages are the console's own
        }
    }
    EXPECT_TRUE(sawFallback) << "no shortage fell inside the editor's set-up";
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
