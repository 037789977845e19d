// End-to-end tests of Tab at a terminal: completing a key from the table, and the listing of
// the keys that match, with its question above a hundred.
#include "editing_session.h"
#include "job_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/syscall.h>

namespace {

class SessionCompletion : public EditingTest {};

TEST_F(SessionCompletion, TabCompletesKeysFromTheTable)
{
    EditingSession session;
    session.type("apple 1 apricot 2 banana 3\r", "banana:3, apricot:2, apple:1, \n");
    // A unique match is completed whole; a shared prefix as far as the keys agree.
    const std::string listing = "banana:3, apricot:2, apple:1, \n";
    session.type("b\t?\r", valPrompt + "Found key banana with value == 3\n" + listing);
    session.type("a\tr\t?\r", valPrompt + "Found key apricot with value == 2\n" + listing);
    // With nothing more to add, a second Tab lists the candidates, sorted, and the line is
    // drawn again below.
    session.child.awaitRawMode();
    session.child.send("ap\t\t");
    session.child.readUntilContaining(onTerminal("\napple    apricot  \n") + keyPrompt + "ap");
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\n" + listing);
}

TEST_F(SessionCompletion, OnAValueTabRingsAndALaterWordIsAKeyAgain)
{
    EditingSession session;
    session.type("pear 1\r", valPrompt + "Inserting key:val pear:1\npear:1, \n");
    // The second word at the key prompt, and the first at the value prompt, are values.
    session.type("fig pe\t\r", valPrompt + "Inserting key:val fig:0\nfig:0, pear:1, \n");
    session.child.send("kiwi\r");
    session.child.readUntilContaining(valPrompt);
    session.type("pe\t\r", "Inserting key:val kiwi:0\nkiwi:0, fig:0, pear:1, \n");
    // After the value, a key again: it completes.
    session.child.send("lime\r");
    session.child.readUntilContaining(valPrompt);
    session.type("2 pe\t?\r", "Found key pear with value == 1\nlime:2, kiwi:0, fig:0, pear:1, \n");
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_EQ(std::ranges::count(run.err, '\a'), 2) << run.err;
    for (const std::string key : {"fig", "kiwi"}) {
        EXPECT_NE(run.err.find("value \"pe\" is not a whole number: " + key), std::string::npos)
            << run.err;
    }
}

TEST_F(SessionCompletion, TabAsksBeforeListingMoreThanAHundredKeys)
{
    EditingSession session("C.UTF-8", {}, false);
    std::string keys;
    for (int i = 0; i < 150; ++i) {
        keys += "k" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + " 1 ";
    }
    session.type(keys + "\r", "k000:1, \n");
    const std::string question = "\nDisplay all 150 possibilities? (y or n)";
    session.child.send("k\t\t");
    session.child.readUntilContaining(onTerminal(question));
    // No lists nothing, and the line is drawn again; a key that answers nothing rings the bell.
    session.child.send("xn");
    const std::string afterNo = session.child.readUntilContaining(keyPrompt + "k");
    EXPECT_EQ(afterNo.find("k000"), std::string::npos) << afterNo;
    EXPECT_NE(afterNo.find('\a'), std::string::npos) << afterNo;
    session.child.send("\ty");
    session.child.readUntilContaining(onTerminal(question));
    // At 80 columns, 13 columns of 6; each row goes down the sorted keys by 12.
    session.child.readUntilContaining(onTerminal(
        "\nk000  k012  k024  k036  k048  k060  k072  k084  k096  k108  k120  k132  k144\n"));
    session.child.readUntilContaining(onTerminal(
        "k011  k023  k035  k047  k059  k071  k083  k095  k107  k119  k131  k143  \n"));
    session.child.send("149 ?\r");
    session.child.readUntilContaining(onTerminal(valPrompt + "Found key k149 with value == 1\n"));
}

TEST_F(SessionCompletion, ATabListsOnlyStraightAfterOneThatChangedNothing)
{
    // "a", Tab: "ap", as far as the keys agree, and the bell, as more than one key matches.
    // Tab: nothing more to add, the bell. "r" and Backspace leave the line as it was, but came
    // between, so the next Tab rings again, and only the one straight after it lists.
    EditingSession session("C.UTF-8", {}, false);
    session.type("apple 1 apricot 2\r", "apricot:2, apple:1, \n");
    session.typeEachAndAwaitTaken("a\t\tr\x7f\t");
    session.child.send("\t");
    const std::string shown = session.child.readUntilContaining("apple    apricot");
    EXPECT_EQ(std::ranges::count(shown, '\a'), 3) << shown;
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\napricot:2, apple:1, \n");
}

TEST_F(SessionCompletion, AKeyWithAFourByteCharacterCompletesAsThatCharacter)
{
    EditingSession session;
    session.type("x\xf0\x9f\x8d\x8e" "1 1 x\xf0\x9f\x8d\x8e" "2 2\r",
                 "x\xf0\x9f\x8d\x8e" "2:2, x\xf0\x9f\x8d\x8e" "1:1, \n");
    session.type("x\t2 ?\r", valPrompt + "Found key x\xf0\x9f\x8d\x8e" "2 with value == 2\n" +
                                   "x\xf0\x9f\x8d\x8e" "2:2, x\xf0\x9f\x8d\x8e" "1:1, \n");
}


TEST_F(SessionCompletion, NinetyNineKeysListAtOnceAndAHundredAsk)
{
    {
        EditingSession session;
        insertKeys(session, 99);
        session.child.send("k\t\t\t");  // "k0", the bell, the listing
        const std::string listed = session.child.readUntilContaining("k098");
        EXPECT_EQ(listed.find("possibilities"), std::string::npos);
    }
    EditingSession session;
    insertKeys(session, 100);
    session.child.send("k\t\t\t");
    const std::string asked = session.child.readUntilContaining("Display all 100 possibilities? (y or n)");
    EXPECT_EQ(asked.find("k099"), std::string::npos) << "listed before asking";
}

TEST_F(SessionCompletion, AfterNoThePromptComesAgainOnALineBelowTheQuestion)
{
    EditingSession session;
    insertKeys(session, 101);
    session.child.send("k\t\t");
    session.child.readUntilContaining("Display all 101 possibilities? (y or n)");
    session.child.send("n");
    const std::string after = session.child.readUntilContaining(keyPrompt + "k");
    EXPECT_NE(after.find('\n'), std::string::npos) << "the prompt on the question's line";
}

TEST_F(SessionCompletion, TheListingFollowsTheScreensWidth)
{
    // Six keys of 8 bytes take columns of 10: four of them at 40 columns, so two rows.
    EditingSession session("C.UTF-8", {.columns = 40});
    session.type("key00001 1 key00002 2 key00003 3 key00004 4 key00005 5 key00006 6\r",
                 "key00001:1, \n");
    session.child.send("k\t\t\t");  // "key0000", the bell, the listing
    session.child.readUntilContaining(
        onTerminal("\nkey00001  key00003  key00005\nkey00002  key00004  key00006\n"));
}

TEST_F(SessionCompletion, AListingLongerThanTheScreenStopsAtMore)
{
    // Keys of 44 bytes take a row each at 80 columns: 30 rows on a screen of 10 show 9 at a
    // time, with "--More--" on the tenth row.
    EditingSession session("C.UTF-8", {.columns = 80, .rows = 10}, false);
    const std::string tail(40, 'x');
    insertKeys(session, 30, tail);
    const auto row = [&tail](int i) {
        return "k" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + tail + "\r\n";
    };
    const auto screen = [&](int first, int last, const std::string& seen) {
        for (int i = first; i <= last; ++i) {
            EXPECT_NE(seen.find(row(i)), std::string::npos) << "row " << i << " in " << seen;
        }
        EXPECT_EQ(seen.find(row(last + 1)), std::string::npos) << "row " << last + 1;
    };
    const std::string more = "--More--";
    const std::string erased = "\r\x1b[K\r";
    session.child.send("k\t\t\t");
    screen(0, 8, session.child.readUntilContaining(more));
    session.child.send("\r");  // one row more
    screen(9, 9, session.child.readUntilContaining(erased + row(9) + more));
    session.child.send("x");  // answers nothing
    session.child.readUntilContaining("\a");
    session.child.send(" ");  // a screen more
    const std::string next = session.child.readUntilContaining(erased + row(10));
    screen(10, 18, next + session.child.readUntilContaining(more));
    session.child.send(" ");
    session.child.readUntilContaining(more);
    session.child.send(" ");  // the last two rows, and the line again, with no question
    const std::string last = session.child.readUntilContaining(row(29));
    EXPECT_NE(last.find(row(28)), std::string::npos) << last;
    EXPECT_EQ(session.child.readUntilContaining(keyPrompt + "k0").find(more), std::string::npos);
    // Stopped by q, or n or Delete, the listing gives way to the prompt and the line.
    for (const std::string stop : {"q", "n", "\x7f"}) {
        session.child.send("\t");
        session.child.readUntilContaining(more);
        session.child.send(stop);
        const std::string after = session.child.readUntilContaining(keyPrompt + "k0");
        EXPECT_TRUE(after.starts_with(erased)) << after;
        EXPECT_EQ(after.find(row(9)), std::string::npos) << after;
    }
    session.child.send("00" + tail + " ?\r");
    session.child.readUntilContaining(
        onTerminal(valPrompt + "Found key k000" + tail + " with value == 1\n"));
}

TEST_F(SessionCompletion, ASignalAtMoreEndsTheRunWithNoMoreOfTheListing)
{
    EditingSession session("C.UTF-8", {.columns = 80, .rows = 10});
    insertKeys(session, 30, std::string(40, 'x'));  // a row each
    session.child.send("k\t\t\t");
    session.child.readUntilContaining("--More--");
    session.child.awaitBlockedIn(SYS_ppoll);
    session.child.signal(SIGTERM);
    const Finished run = session.child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.killedBy(SIGTERM)) << run.waitStatus;
    EXPECT_EQ(run.out.find("k009" + std::string(40, 'x') + "\r\n"), std::string::npos)
        << "the tenth row";
}

TEST_F(SessionCompletion, AfterCtrlZAndFgTheQuestionAndThePagerAreDrawnAgain)
{
    // Under a shell's job control, as a person has it: the keys then answer what is drawn.
    JobShell job(80, 10);
    Child& shell = job.shell;
    std::string keys;
    for (int i = 0; i < 101; ++i) {
        keys += "k" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) +
                std::string(40, 'x') + " 1 ";
    }
    shell.send("\x1b[200~" + keys + "\r\x1b[201~");
    shell.readUntilContaining(onTerminal("k000" + std::string(40, 'x') + ":1, \n") + keyPrompt);
    shell.awaitRawMode();
    const std::string question = "Display all 101 possibilities? (y or n)";
    job.typeSeen("k");
    shell.send("\t");
    shell.readUntilContaining("\a");  // k000 to k100 share nothing more
    shell.send("\t");
    shell.readUntilContaining(question);
    job.suspendAndResume(question);
    shell.send("y");
    shell.readUntilContaining("--More--");
    job.suspendAndResume("--More--");
    shell.send("q");
    shell.readUntilContaining(keyPrompt + "k");
    shell.awaitRawMode();
    job.typeSeen("000" + std::string(40, 'x') + " ?");
    shell.send("\r");
    shell.readUntilContaining(onTerminal(valPrompt + "Found key k000"));
    shell.awaitRawMode();
    const Finished run = job.end();
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionCompletion, AResizeWhileTheQuestionStandsLeavesItStanding)
{
    EditingSession session;
    insertKeys(session, 101);
    session.child.send("k\t\t");
    session.child.readUntilContaining("Display all 101 possibilities? (y or n)");
    session.child.awaitBlockedIn(SYS_ppoll);
    session.child.resize(60);
    session.child.awaitDelivery(SIGWINCH);
    session.child.send("y");
    const std::string afterResize = session.child.readUntilContaining("k100");
    EXPECT_EQ(afterResize.find("\x1b[J"), std::string::npos) << "the question was cleared";
}

TEST_F(SessionCompletion, ResizesWhileTheListingWaitsForTheTerminalLoseNoneOfIt)
{
    // 120 keys of 250 bytes listed to a terminal nobody reads: the listing, one key a row and
    // longer than the terminal holds, blocks, and the window changes size six times meanwhile.
    // When the terminal is read again, every key is there.
    EditingSession session("C.UTF-8", {.columns = 80, .rows = 500});  // all on one screen
    const std::string tail(246, 'x');
    insertKeys(session, 120, tail);
    session.child.send("k\t\t");
    session.child.readUntilContaining("Display all 120 possibilities? (y or n)");
    session.child.awaitBlockedIn(SYS_ppoll);
    session.child.send("y");
    session.child.awaitBlockedOnOutput();
    for (const int columns : {60, 100, 70, 90, 75, 80}) {
        session.child.resize(static_cast<unsigned short>(columns));
        session.child.awaitDelivery(SIGWINCH);
    }
    const std::string listed = session.child.readUntilContaining(keyPrompt + "k");
    for (int i = 0; i < 120; ++i) {
        const std::string key =
            "k" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + tail;
        ASSERT_NE(listed.find(key + "\r\n"), std::string::npos) << "key " << i << " is missing";
    }
}

}  // namespace
