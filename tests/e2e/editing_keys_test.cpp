// End-to-end tests of the editing keys at a terminal: the cursor and deletion keys, history
// and its search, function keys, and random keys.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <sys/syscall.h>
#include <termios.h>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

class SessionKeys : public EditingTest {};

TEST_F(SessionKeys, ArrowKeysMoveTheCursorWithoutBecomingKeyBytes)
{
    EditingSession session;
    session.type("pear" + left + left + "x" + ctrlE + " 7\r",
                 valPrompt + "Inserting key:val pexar:7\npexar:7, \n");
}

TEST_F(SessionKeys, CtrlUDeletesBackToTheStartAndKeepsTheRest)
{
    EditingSession session;
    session.type("abc def" + left + left + left + "\x15" + ctrlE + " 1\r",
                 valPrompt + "Inserting key:val def:1\ndef:1, \n");
}

TEST_F(SessionKeys, EnterOnABlankLineShowsThePendingPromptAgain)
{
    EditingSession session;
    session.type("\r", "\n");
    session.type("   \r", "\n");
    session.child.send("pear\r");
    session.child.readUntilContaining(onTerminal("pear\n") + valPrompt);
    session.child.send("\r");
    session.child.readUntilContaining(onTerminal("\n") + valPrompt);
    session.type("7\r", "Inserting key:val pear:7\npear:7, \n");
}

TEST_F(SessionKeys, AWordThatEndsRunsElsewhereIsAKeyAndShowsHowToEnd)
{
    // As in python3: the word stays what the console makes of it, a key, and one line says
    // how the run ends. At the value prompt it is a value, and nothing is said.
    const std::string hint = "(to end the run, press Ctrl-D)";
    EditingSession session;
    std::string listing = "\n";
    for (const std::string word : {"exit", "quit", ".exit", ".quit", "\\q"}) {
        session.child.send(word + "\r");
        session.child.readUntilContaining(onTerminal(word + "\n" + hint + "\n") + valPrompt);
        listing.insert(0, word + ":1, ");
        session.type("1\r", "Inserting key:val " + word + ":1\n" + listing);
    }
    session.child.send("pear\r");
    session.child.readUntilContaining(valPrompt);
    session.type("quit\r", "Inserting key:val pear:0\npear:0, " + listing);
    session.type("exit ?\r", valPrompt + "Found key exit with value == 1\npear:0, " + listing);
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_EQ(run.out.find(hint + "\r\n" + valPrompt + "Inserting key:val pear"), std::string::npos);
    std::size_t hints = 0;
    for (std::size_t at = run.out.find(hint); at != std::string::npos; at = run.out.find(hint, at + 1)) {
        ++hints;
    }
    EXPECT_EQ(hints, 5u) << "one for each word that is a whole line at the key prompt";
}

TEST_F(SessionKeys, UpRecallsThePreviousLineForEditing)
{
    EditingSession session;
    session.type("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    session.type(up + backspace + "9\r",
                 valPrompt + "Overwrote key pear with value new value = 9\npear:9, \n");
}

TEST_F(SessionKeys, CtrlRSearchesOlderLinesAndCtrlGPutsTheLineBack)
{
    EditingSession session;
    enterPearThenPeach(session);
    // A search for a pattern that matches nothing, and Ctrl-G: the line as it was.
    session.typeEachAndAwaitTaken("abc\x12pqq\x07");
    session.typeKeys("Z 1\r", valPrompt + "Inserting key:val abcZ:1\nabcZ:1, peach:8, pear:7, \n");
    // A second Ctrl-R finds the next older match; a cursor key ends the search, whole.
    session.typeKeys("\x12pe\x12" + left + right + "x" + ctrlE + "\r",
                     valPrompt + "Inserting key:val pxear:7\npxear:7, abcZ:1, peach:8, pear:7, \n");
}

TEST_F(SessionKeys, EveryFunctionKeyIsIgnoredWhole)
{
    // Each key terminals send for F1 to F12, Insert, Page Up and Down, and the arrows, Home
    // and End with every modifier: none may leave a byte in the key.
    std::string keys = "k";
    const std::string csi = "\x1b[";
    for (const int code : {2, 5, 6, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24}) {
        keys += csi + std::to_string(code) + "~";
    }
    for (const int code : {2, 3, 5, 6, 15, 24}) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            keys += csi + std::to_string(code) + ";" + std::to_string(modifier) + "~";
        }
    }
    for (const char key : std::string("ABCDHFPQRS")) {
        for (int modifier = 2; modifier <= 8; ++modifier) {
            // Ctrl and Alt with Left and Right move by words.
            if ((modifier != 5 && modifier != 3) || (key != 'C' && key != 'D')) {
                keys += csi + "1;" + std::to_string(modifier) + key;
            }
        }
    }
    keys += "\x1bOP\x1bOQ\x1bOR\x1bOS";
    // Other terminals' ways of sending them: the Linux console's F1 to F5, rxvt's F13 and
    // up, Menu and Shift or Ctrl keys, Escape and an arrow for Alt, and F1 with a modifier.
    keys += "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E\x1b[25~\x1b[29~\x1b[2^\x1b[5@";
    keys += "\x1b\x1b[A\x1b\x1b[D\x1bO2P\x1bO5S\x1b[Z\x1b[a";
    EditingSession session;
    session.type(keys + "ey 1\r", valPrompt + "Inserting key:val key:1\nkey:1, \n");
}

TEST_F(SessionKeys, F4AsSs3IsBoundAndRingsNoBell)
{
    // On the Linux console, whose own F4 is ESC [ [ D, so that this is xterm's way alone.
    EditingSession session("C.UTF-8", {.env = {"TERM=linux"}});
    session.child.send("ab\x1bOS");
    session.child.send("c");
    const std::string shown = session.child.readUntilContaining("c");
    EXPECT_EQ(shown.find('\a'), std::string::npos) << "F4 rang the bell";
    session.type(" 1\r", valPrompt + "Inserting key:val abc:1\nabc:1, \n");
}

TEST_F(SessionKeys, TheTerminalDatabasesKeysForThisTerminalAreIgnoredWhole)
{
    // A Sun console's F1, F2, Insert and Page Up and Down, which no other terminal sends.
    EditingSession session("C.UTF-8", {.env = {"TERM=sun"}});
    session.type("k\x1b[224z\x1b[225z\x1b[247z\x1b[222z\x1b[216zey 1\r",
                 valPrompt + "Inserting key:val key:1\nkey:1, \n");
}

TEST_F(SessionKeys, CtrlSSearchesNewerLinesWhenFlowControlIsOff)
{
    EditingSession session("C.UTF-8", shellSpawn("stty -ixon; exec \"$SYMTAB\""));
    enterPearThenPeach(session);
    // The first Ctrl-S turns the search forward, from the match it stands at; the second finds.
    session.typeKeys("\x12pe\x12\x13\x13" + right + "\r",
                     valPrompt + "Overwrote key peach with value new value = 8\npeach:8, pear:7, \n");
}

TEST_F(SessionKeys, RandomKeysNeverEndTheRunFalselyNorLeaveTheTerminalChanged)
{
    // Sessions of keys drawn from those people press, a fixed seed making them the same every
    // time; each key is typed once the editor has taken the one before. None may end the run,
    // none may be taken for memory running out, and the terminal must come back as it was.
    const std::vector<std::string> keys = {
        "a", "k", "7", " ", "\r", "\t", left, right, up, "\x1b[B", "\x1b[H", "\x1b[F",
        "\x01", "\x05", "\x0b", "\x15", "\x17", "\x19", backspace, "\x1b[3~", "\x12", "\x07",
        "\x1b" "b", "\x1b" "f", "\x1b" "3", "\x1b" "0", "\x1b", "\x16", "\x18", std::string(1, '\0'),
        "\x1b[200~p\tq 1\r\x1b[201~", "\x1b[200~"s + '\0' + "z\x1b\x1b[201~", "\xc3\xa9",
        "\xd0\x9f", "\xff", "\xf0\x9f\x8d\x8e", "\x1b[1;5D", "\x1b[[A", "\x1b[25~", "\x1bO2P"};
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> pick(0, keys.size() - 1);
    for (int number = 0; number < 8; ++number) {
        EditingSession session(number % 2 == 0 ? "C.UTF-8" : "C");
        std::string typed;
        for (int count = 0; count < 40; ++count) {
            const std::string& key = keys[pick(random)];
            typed += ::testing::PrintToString(key) + " ";
            session.typeAndAwaitTaken(key);
            ASSERT_FALSE(HasFatalFailure()) << "session " << number << ": " << typed;
        }
        // Out of a search, a question, a quote or a key begun, then an empty line, then the end.
        for (const char* ending : {"\x07", "\x07", "\x05", "\x15"}) {
            session.typeAndAwaitTaken(ending);
        }
        session.child.send("\x04");
        const Finished run = session.child.wait(std::chrono::seconds(60));
        EXPECT_TRUE(run.exitedWith(0)) << "session " << number << ": " << run.waitStatus << "\n" << typed;
        EXPECT_TRUE(onlyWarnings(run.err)) << "session " << number << ": " << typed << run.err;
        const termios after = session.child.terminalModes();
        EXPECT_NE(after.c_lflag & ICANON, 0u) << "session " << number;
        EXPECT_NE(after.c_lflag & ECHO, 0u) << "session " << number;
        EXPECT_NE(after.c_lflag & ISIG, 0u) << "session " << number;
        EXPECT_NE(after.c_iflag & ICRNL, 0u) << "session " << number;
    }
}

TEST_F(SessionKeys, ABurstTypedAheadEndingInCtrlDIsReadWholeAndEndsTheRun)
{
    // Typed or pasted while the program is busy between lines, so that it would meet the
    // terminal's own line handling if the editor's modes did not hold: Ctrl-D typed ahead,
    // and a line longer than the terminal's own line limit.
    std::string burst;
    for (int i = 0; i < 3000; ++i) {
        burst += "k" + std::to_string(i % 10) + " " + std::to_string(i) + "\r";
    }
    const std::string longKey(10000, 'k');
    burst += longKey + " 5\r";
    for (int attempt = 0; attempt < 3; ++attempt) {
        EditingSession session;
        const Finished run = session.typeAheadAndEnd(burst);
        EXPECT_TRUE(run.exitedWith(0)) << "attempt " << attempt << ": " << run.waitStatus;
        EXPECT_NE(run.out.find(onTerminal("Inserting key:val " + longKey + ":5\n")), std::string::npos)
            << "attempt " << attempt << ": the long line was cut";
        EXPECT_NE(run.out.find(onTerminal("k9:2999, k8:2998, ")), std::string::npos)
            << "attempt " << attempt;
    }
}

TEST_F(SessionKeys, TheEditorsModesHoldBetweenLines)
{
    // A listing too long for the terminal to take while nobody reads it keeps the program
    // busy between two lines: keys typed then must not meet the terminal's own line handling.
    EditingSession session;
    const std::string key(300000, 'k');
    session.type("\x1b[200~" + key + " 1\r\x1b[201~", ":1, \n");
    session.child.send("z ?\r");
    session.child.awaitBlockedOnOutput();
    const termios between = session.child.terminalModes();
    EXPECT_EQ(between.c_lflag & ICANON, 0u);
    EXPECT_EQ(between.c_lflag & ECHO, 0u);
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

}  // namespace
