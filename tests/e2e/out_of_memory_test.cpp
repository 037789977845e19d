// End-to-end tests of memory running out: at start-up, for a token, for an entry and for a
// wider value, under address-space limits and with faults injected at exact allocations.
#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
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
// Under a limit just large enough to map the program's libraries, the dynamic loader itself
// can fail an allocation of its own and crash before the program starts. The script for a run
// under `limitKb` that logs the loader's statistics, which it writes once it is done, into
// `folder`, emptied first.
std::string underLimit(int limitKb, const std::filesystem::path& folder)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return "ulimit -v " + std::to_string(limitKb) + "; LD_DEBUG=statistics LD_DEBUG_OUTPUT='" +
           (folder / "loader").string() + "' exec \"$SYMTAB\"";
}

// Whether the loader finished starting the run that `underLimit` logged into `folder`.
bool loaderFinished(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream log(entry.path());
        const std::string text{std::istreambuf_iterator<char>(log), {}};
        if (text.find("total startup time") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Readline ends the process itself when its own memory runs out (status 2 and its message),
// and so does the terminal library as it reads the terminal's entry (status 1 and its own).
bool librariesRanOut(const Finished& run)
{
    return (run.exitedWith(2) && run.err.ends_with(": out of virtual memory\n")) ||
           (run.exitedWith(1) && run.err.ends_with(": Out of memory\n"));
}

const std::filesystem::path loaderLogs =
    std::filesystem::temp_directory_path() / ("symtab-loader-" + std::to_string(::getpid()));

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
    // A 60 MiB key, whose token takes a 64 MiB buffer (and 96 MiB while it doubles to it).
    // Under the first limit its entry's own copy does not fit; under the second the copy fits
    // and the entry's text in the listing line does not. With both streams on one pipe, the
    // message stands after the insert's report line, and the run goes on with the table as it
    // was; its status then says that an entry was lost.
    const std::string key(60 * 1024 * 1024, 'k');
    const std::string input = key + " 1\nz 2\n" + key + " ?\n";
    const std::string expected = banner + keyPrompt + valPrompt + "Inserting key:val " + key +
                                 ":1\nsymtab: out of memory: entry not inserted\n\n" + keyPrompt +
                                 valPrompt + "Inserting key:val z:2\nz:2, \n" + keyPrompt +
                                 valPrompt + "Key " + key + " was not found.\nz:2, \n" +
                                 keyPrompt + "\n";
    for (const char* limitKb : {"120000", "160000"}) {
        const Finished run =
            runShell("ulimit -v " + std::string(limitKb) + "; exec \"$SYMTAB\" 2>&1", input);
        EXPECT_TRUE(run.exitedWith(1)) << limitKb << ": " << run.waitStatus;
        EXPECT_TRUE(run.out == expected)
            << limitKb << ": " << run.out.size() << " bytes, not " << expected.size();
    }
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
        const Finished run = runShell(underLimit(limitKb, loaderLogs) + " </dev/null");
        if (run.exitedWith(127) || !loaderFinished(loaderLogs)) {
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
        Child child(shellSpawn(underLimit(limitKb, loaderLogs),
                               {.channel = Channel::editing, .errorsApart = true}));
        child.awaitBlockedInOrExit(SYS_ppoll, -1, hangLimit);  // waiting for input, or ended
        child.send("\x04");
        const Finished run = child.wait(hangLimit);
        if (run.exitedWith(127) || !loaderFinished(loaderLogs)) {
            continue;  // the loader could not map the program's libraries
        }
        sawEditor = sawEditor || run.out.find("\x1b[?2004h") != std::string::npos;
        const bool ended = run.exitedWith(0) || librariesRanOut(run) ||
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
// its own, and so does the sanitizers' runtime, so these run in the default build only.
TEST(OutOfMemory, WhileTheEditorIsSetUpEndsTheRunByTheLibrariesRuleWithTheTerminalPutBack)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "a launcher takes over realloc(), or no editor";
    }
    // At every limit the run works, or Readline or the terminal library ends it as out of
    // memory, the terminal's modes as they were found either way.
    bool sawShortage = false;
    for (const int limit : {512, 2048, 4000, 8192, 65536, 300000}) {
        const std::string fault = "SYMTAB_FAULT_REALLOC_ABOVE=" + std::to_string(limit);
        Child child(Spawn{.channel = Channel::editing, .env = withFaults({fault}), .errorsApart = true});
        if (child.awaitBlockedInOrExit(SYS_ppoll, -1, hangLimit)) {
            child.send("k 1\r");
            bool ended = false;
            child.readUntilContainingOrEnd("Inserting key:val k:1", ended);
            child.awaitBlockedInOrExit(SYS_ppoll, -1, hangLimit);
            child.send("\x04");
        }
        const Finished run = child.wait(hangLimit);
        sawShortage = sawShortage || librariesRanOut(run);
        EXPECT_TRUE((run.exitedWith(0) && run.err.empty()) || librariesRanOut(run))
            << fault << ": " << run.waitStatus << " " << run.err;
        const termios after = child.terminalModes();
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO | IEXTEN), tcflag_t{ICANON | ECHO | IEXTEN}) << fault;
    }
    EXPECT_TRUE(sawShortage) << "no limit reached the libraries' allocations";
}

TEST(OutOfMemory, InALineEndsTheRunByReadlinesRuleWithTheTerminalPutBack)
{
    if (underLauncher() || !lineEditingBuiltIn()) {
        GTEST_SKIP() << "a launcher takes over realloc(), or no editor";
    }
    // Readline's line cannot grow past 64 KiB here: typed or pasted, a longer one ends the run
    // as Readline does, and the terminal is as it was found, bracketed paste off.
    const std::string key(100000, 'w');
    for (const std::string& keys : {key + " 5\r", "\x1b[200~" + key + " 5\x1b[201~\r"}) {
        Child child(Spawn{.channel = Channel::editing,
                          .env = withFaults({"SYMTAB_FAULT_REALLOC_ABOVE=65536"}),
                          .errorsApart = true});
        child.readUntilContaining(keyPrompt);
        child.awaitRawMode();
        // Typed while the echo is read, until the run is over; its own flag, as the child's
        // state is the main thread's to read once it waits.
        std::atomic<bool> over{false};
        std::thread typist([&child, &keys, &over] {
            std::string_view unsent = keys;
            while (!unsent.empty() && !over) {
                if (child.awaitRoomToSend(std::chrono::milliseconds(100))) {
                    unsent.remove_prefix(child.sendWhatFits(unsent));
                }
            }
        });
        const Finished run = child.wait(hangLimit);
        over = true;
        typist.join();
        EXPECT_TRUE(librariesRanOut(run)) << run.waitStatus << " " << run.err;
        // Keys that arrive once the terminal is put back, and before the program is gone, the
        // terminal echoes itself, ringing the bell once its line is full.
        constexpr std::string_view pasteOff = "\x1b[?2004l";
        const std::size_t off = run.out.rfind(pasteOff);
        ASSERT_NE(off, std::string::npos) << (keys[0] == 'w' ? "typed" : "pasted");
        EXPECT_TRUE(std::ranges::all_of(run.out.substr(off + pasteOff.size()),
                                        [](char c) { return c == 'w' || c == '\a'; }))
            << "after paste off: " << run.out.substr(off, 80);
        const termios after = child.terminalModes();
        EXPECT_EQ(after.c_lflag & (ICANON | ECHO), tcflag_t{ICANON | ECHO});
    }
}
#endif

}  // namespace
