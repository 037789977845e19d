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
    // Started 40 columns wide, where the line wraps after 35 characters past the prompt, then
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

TEST_F(SessionScreen, AResizeOnAWrappedLineDrawsItAgainAndLosesNoneOfIt)
{
    // 265 characters, on three rows at 100 columns: at 50 columns, then at 70, the prompt and
    // the line are drawn again, and the line goes on whole.
    EditingSession session("C.UTF-8", {.columns = 100});
    Child& child = session.child;
    const std::string line(265, 'w');
    session.typeAndAwaitTaken("\x1b[200~" + line + "\x1b[201~");
    for (const std::size_t columns : {50u, 70u}) {
        child.resize(static_cast<unsigned short>(columns));
        child.readUntilContaining(keyPrompt + std::string(columns - keyPrompt.size(), 'w'));
        child.awaitBlockedIn(SYS_ppoll);
    }
    session.type(" 1\r", valPrompt + "Inserting key:val " + line + ":1\n" + line + ":1, \n");
    const Finished run = session.typeAheadAndEnd("");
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

TEST_F(SessionScreen, TheLargestTerminalCostsLittle)
{
    // 65535 by 65535 from the start, then after a resize: neither the start nor a resize
    // costs gigabytes.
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
