// End-to-end tests of what the editor draws: the program's prompt as its own, long and UTF-8
// lines, and the whole line drawn again after a resize.
#include "editing_session.h"
#include "job_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

class SessionScreen : public EditingTest {};

TEST_F(SessionScreen, ShowsThePendingPromptAsTheEditorsOwn)
{
    // Ctrl-L clears the screen and redraws the line with its prompt; a key on one line and its
    // value on the next still form one command.
    EditingSession session;
    session.child.send("pe\x0c");
    session.child.readUntilContaining("\x1b[2J" + keyPrompt + "pe");
    session.child.send("ar\r");
    session.child.readUntilContaining(valPrompt);
    session.child.awaitRawMode();
    session.child.send("7\x0c");
    session.child.readUntilContaining("\x1b[2J" + valPrompt + "7");
    session.type("\r", "Inserting key:val pear:7\npear:7, \n");
}

TEST_F(SessionScreen, ReadsAHundredThousandByteLineWhole)
{
    EditingSession session;
    const std::string key(100000, 'k');
    session.type(key + " 5\r", valPrompt + "Inserting key:val " + key + ":5\n" + key + ":5, \n");
}

TEST_F(SessionScreen, KeepsUtf8KeysAsTheirBytes)
{
    EditingSession session;
    // Two Backspaces take away two characters, "è" being one of them.
    session.type("crèx" + backspace + backspace + "ème 5\r",
                 valPrompt + "Inserting key:val crème:5\ncrème:5, \n");
}

TEST_F(SessionScreen, UnderTheCAndPosixLocalesUtf8IsShownAsCharacters)
{
    // As python3 does where the locale names no character set; a byte that is not UTF-8 is
    // still kept as itself.
    for (const char* locale : {"C", "POSIX"}) {
        EditingSession session(locale);
        session.child.send("caf\xc3\xa9");
        session.child.readUntilContaining("caf\xc3\xa9");
        session.type("\xe9 1\r", valPrompt + "Inserting key:val caf\xc3\xa9\xe9:1\ncaf\xc3\xa9\xe9:1, \n");
    }
}

TEST_F(SessionScreen, AResizeChangesWhereTheLineWraps)
{
    // Started 40 columns wide, where libedit wraps after 35 characters past the prompt, then
    // made 100 wide: 60 characters then fit on the row.
    EditingSession session("C.UTF-8", {.columns = 40});
    Child& child = session.child;
    child.resize(100);
    // Two keys, each echoed before the next: the wait for the second one sees the resize.
    child.send("x");
    child.readUntilContaining("x");
    child.send("y");
    child.readUntilContaining("y");
    child.send(std::string(60, 'w'));
    // On one row: echoed without a break. At the old width " \b" would stand after 35.
    child.readUntilContaining(std::string(60, 'w'));
    child.send("\x15\x04");  // Ctrl-U empties the line, then Ctrl-D ends the input
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionScreen, AResizeDrawsTheWholeLineAgainFromItsFirstRow)
{
    // At 80 columns "key? " and 150 characters take two rows; re-wrapped at 60 by the
    // terminal, three, the cursor on the third. After the resize the editor goes back to the
    // first row, clears the rest of the screen, and draws the prompt and the line whole.
    EditingSession session("C.UTF-8", {.columns = 80});
    Child& child = session.child;
    child.send("\x0c\x1b[200~" + std::string(150, 'w') + "\x1b[201~");  // Ctrl-L, then a paste
    child.readUntilContaining(std::string(75, 'w'));  // the first row, then the second
    child.readUntilContaining(std::string(75, 'w'));
    child.resize(60);
    child.readUntilContaining("\r\x1b[2A\x1b[J" + keyPrompt + std::string(55, 'w'));
    child.readUntilContaining(std::string(35, 'w'));
    child.send("\x15\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionScreen, AResizeCountsTheRowsUpToTheCursorWithThePromptAtTheNewWidth)
{
    // Each case: the line pasted at 80 columns after Ctrl-L, keys that move the cursor, then
    // each width in turn with the bytes that must take the redraw back to the line's start.
    struct Case {
        const char* name;
        std::size_t length;
        std::string moves;
        std::vector<std::pair<unsigned short, std::string>> resizes;
    };
    const Case cases[] = {
        // 155 columns to the end, but the cursor is on the first row.
        {"ToTheCursor", 150, "\x01", {{60, "\r\x1b[J"}}},
        // "key? " and 56 characters: 61 columns, one row down at 60.
        {"WithThePrompt", 56, "", {{60, "\r\x1b[1A\x1b[J"}}},
        // Two in a row, each at the width the terminal has then.
        {"TwoInARow", 150, "", {{60, "\r\x1b[2A\x1b[J"}, {100, "\r\x1b[1A\x1b[J"}}},
    };
    for (const Case& c : cases) {
        EditingSession session("C.UTF-8", {.columns = 80});
        Child& child = session.child;
        session.typeAndAwaitTaken("\x0c\x1b[200~" + std::string(c.length, 'w') + "\x1b[201~");
        if (!c.moves.empty()) {
            session.typeAndAwaitTaken(c.moves);
        }
        for (const auto& [columns, back] : c.resizes) {
            SCOPED_TRACE(c.name);
            child.resize(columns);
            child.readUntilContaining(back + keyPrompt + std::string(columns - 5u, 'w'));
        }
        child.send("\x15\x05\x15\x04");
        const Finished run = child.wait(std::chrono::seconds(60));
        EXPECT_TRUE(run.exitedWith(0)) << c.name << ": " << run.waitStatus;
    }
}

TEST_F(SessionScreen, ResizesNarrowerAndBackEachGoBackToTheLinesFirstRow)
{
    // 265 characters at the value prompt: at 100 columns on three rows, at 50 on six, at 70
    // on five, as a terminal that re-wraps its lines shows them. Each redraw goes up from the
    // cursor to the first of them, so no row of the old line is left standing above it.
    EditingSession session("C.UTF-8", {.columns = 100});
    Child& child = session.child;
    child.send("k\r");
    child.readUntilContaining(valPrompt);
    child.awaitRawMode();
    child.send("\x1b[200~" + std::string(265, 'w') + "\x1b[201~");
    child.readUntilContaining(std::string(65, 'w'));  // the last row at 100 columns
    child.resize(50);
    child.readUntilContaining("\r\x1b[5A\x1b[J" + valPrompt + std::string(33, 'w'));
    child.readUntilContaining(std::string(32, 'w'));  // the last row at 50
    child.resize(70);
    child.readUntilContaining("\r\x1b[4A\x1b[J" + valPrompt + std::string(53, 'w'));
    child.send("\x15" "1\r");
    child.readUntilContaining("Inserting key:val k:1");
    child.awaitRawMode();
    child.send("\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionScreen, AfterAResizeCtrlZAndFgDrawTheLineOnce)
{
    JobShell job;
    Child& shell = job.shell;
    job.typeSeen("half");
    shell.resize(60);
    shell.readUntilContaining(keyPrompt + "half");  // drawn again whole at the new width
    shell.awaitRawMode();
    job.suspendAndResume(keyPrompt + "half");
    shell.send("Z");  // a letter no prompt holds
    const std::string afterFg = shell.readUntilContaining("Z");
    EXPECT_EQ(afterFg.find("half"), std::string::npos) << "drawn twice: " << afterFg;
    job.typeSeen(" 1");
    shell.send("\r");
    shell.readUntilContaining(onTerminal("Inserting key:val halfZ:1\nhalfZ:1, \n"));
    shell.awaitRawMode();
    const Finished run = job.end();
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionScreen, TheLargestTerminalCostsNoMoreThanTheEditorsBound)
{
    // 65535 by 65535 from the start, then after a resize: the editor lays the screen out as
    // 1024 by 512, so neither start nor resize costs gigabytes.
    EditingSession session("C.UTF-8", {.columns = 65535, .rows = 65535});
    session.typeKeys("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    session.child.resize(80, 24);
    session.typeEachAndAwaitTaken("ab");
    session.child.resize(65535, 65535);
    session.typeKeys("c 1\r", valPrompt + "Inserting key:val abc:1\nabc:1, pear:7, \n");
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    if (!underLauncher()) {
        EXPECT_LT(run.peakResidentKb, 64 * 1024);
    }
}

}  // namespace
