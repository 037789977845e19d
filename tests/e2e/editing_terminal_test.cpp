// End-to-end tests of the editor and the terminal: its modes on every way out, suspension,
// bracketed paste, and the terminals and faults for which there is no editor.
#include "editing_session.h"
#include "job_shell.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/syscall.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

class SessionTerminal : public EditingTest {};

TEST_F(SessionTerminal, SuspendsWithTheTerminalInItsNormalModesAndRedrawsOnResuming)
{
    JobShell job;
    Child& shell = job.shell;
    shell.send("half");
    shell.readUntilContaining("half");
    // Twice, so that the handler is seen to be in place again after the first time.
    job.suspendAndResume(keyPrompt + "half");
    // The editor's own modes are back: Left moves the cursor rather than being typed.
    shell.send(left + "y");
    shell.readUntilContaining("y");
    job.suspendAndResume(keyPrompt + "halyf");
    shell.send(ctrlE + "way 3\r");
    shell.readUntilContaining(onTerminal("Inserting key:val halyfway:3\nhalyfway:3, \n"));
    shell.awaitRawMode();
    const Finished run = job.end();
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionTerminal, ASuspendedSearchIsDrawnAgainWholeAndGoesOn)
{
    JobShell job;
    Child& shell = job.shell;
    shell.send("pear 7\r");
    shell.readUntilContaining(onTerminal("pear:7, \n") + keyPrompt);
    shell.awaitRawMode();
    shell.send("k\x12p");
    shell.readUntilContaining("ear 7");  // drawn in pieces as the pattern grows
    job.suspendAndResume("(reverse-i-search)`p': pear 7");
    shell.send("e\x07");  // Ctrl-G: the line as it was before the search
    shell.readUntilContaining(keyPrompt + "k");
    shell.send("ey 1\r");
    shell.readUntilContaining(onTerminal("Inserting key:val key:1\nkey:1, pear:7, \n"));
    shell.awaitRawMode();
    const Finished run = job.end();
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    const std::size_t lastOn = run.out.rfind("\x1b[?2004h");
    EXPECT_NE(lastOn, std::string::npos);
    EXPECT_GT(lastOn, run.out.find("fg")) << "bracketed paste is on again after fg";
}

TEST_F(SessionTerminal, PutsTheTerminalBackOnEveryWayOut)
{
    struct Way {
        const char* name;
        std::string keys;
        bool byInterrupt;
    };
    for (const Way& way : {Way{"Ctrl-D", "\x04", false}, Way{"Ctrl-C", "\x03", true}}) {
        EditingSession session;
        const termios editing = session.child.terminalModes();
        EXPECT_EQ(editing.c_lflag & ICANON, 0u) << way.name << ": the editor is not waiting";
        session.child.send(way.keys);
        const Finished run = session.child.wait(std::chrono::seconds(60));
        const termios after = session.child.terminalModes();  // the master keeps them
        EXPECT_NE(after.c_lflag & ICANON, 0u) << way.name;
        EXPECT_NE(after.c_lflag & ECHO, 0u) << way.name;
        EXPECT_TRUE(way.byInterrupt ? run.killedBy(SIGINT) : run.exitedWith(0))
            << way.name << ": " << run.waitStatus;
    }
}

TEST_F(SessionTerminal, BracketedPasteGoesOffOnceTheTerminalTakesOutputAgain)
{
    // Ctrl-S holds the terminal's output, so paste off cannot go out as the run ends: it waits
    // for Ctrl-Q, as the rest of the output does, also after a Ctrl-C that asks the run to end.
    for (const bool interrupted : {false, true}) {
        EditingSession session;
        Child& child = session.child;
        child.send("\x13");  // taken by the terminal itself, before any key after it
        child.send("\x04");
        child.awaitBlockedOnOutput();
        if (interrupted) {
            child.signal(SIGINT);
            child.awaitDelivery(SIGINT);
            child.awaitBlockedOnOutput();
        }
        child.send("\x11");
        const Finished run = child.wait(std::chrono::seconds(60));
        EXPECT_TRUE(interrupted ? run.killedBy(SIGINT) : run.exitedWith(0))
            << interrupted << ": " << run.waitStatus;
        const std::size_t lastMark = run.out.rfind("\x1b[?2004");
        ASSERT_NE(lastMark, std::string::npos) << interrupted;
        EXPECT_EQ(run.out.substr(lastMark), "\x1b[?2004l\r\n") << interrupted;  // then the end
    }
}

TEST_F(SessionTerminal, AFailureToPutTheModesBackAtTheEndIsReported)
{
    // Setting the modes back fails: once with EINTR, which is tried again, or for good.
    struct Fault {
        const char* mode;
        int status;
        const char* err;
    };
    for (const Fault& fault : {Fault{"eintr", 0, ""},
                               Fault{"eio", 1, "symtab: terminal error: Input/output error\n"}}) {
        EditingSession session(
            "C.UTF-8", {.env = withFaults({std::string("SYMTAB_FAULT_TCSETATTR_COOKED=") + fault.mode})});
        const Finished run = session.typeAheadAndEnd("");
        EXPECT_TRUE(run.exitedWith(fault.status)) << fault.mode << ": " << run.waitStatus;
        EXPECT_EQ(run.err, fault.err) << fault.mode;
        const bool lineHandling = (session.child.terminalModes().c_lflag & ICANON) != 0;
        EXPECT_EQ(lineHandling, fault.status == 0) << fault.mode;
    }
}

TEST_F(SessionTerminal, BracketedPasteIsOnWhileTheEditorReadsAndOffOnTheWayOut)
{
    EditingSession session;
    const Finished run = session.typeAheadAndEnd("");
    const std::size_t on = run.out.find("\x1b[?2004h");
    const std::size_t off = run.out.rfind("\x1b[?2004l");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(on, run.out.find(keyPrompt));
    EXPECT_GT(off, run.out.find(keyPrompt));
}

TEST_F(SessionTerminal, AnUnknownTerminalTypeIsEditedAsAStandardOneWithNoMessage)
{
    // Types this machine's terminal database does not know, as over ssh from those terminals.
    for (const char* term : {"xterm-kitty", "alacritty", "foot", "wezterm", "no-such-terminal"}) {
        EditingSession session("C.UTF-8", {.env = {std::string("TERM=") + term}});
        session.type("per" + left + "a" + ctrlE + " 7\r",
                     valPrompt + "Inserting key:val pear:7\npear:7, \n");
        const Finished run = session.typeAheadAndEnd("");
        EXPECT_EQ(run.err, "") << term;
        EXPECT_TRUE(run.exitedWith(0)) << term << ": " << run.waitStatus;
    }
}

TEST_F(SessionTerminal, WithTermUnsetEditsAndWithTermDumbLeavesTheTerminalsOwnLineHandling)
{
    {
        // As bash and python3 do: Readline's dumb terminal, with editing keys.
        EditingSession session("C.UTF-8", {.env = {"TERM"}});
        session.type("per" + left + "a" + ctrlE + " 7\r", "Inserting key:val pear:7\npear:7, \n");
        const Finished run = session.typeAheadAndEnd("");
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    }
    // As shells inside editors expect: what is typed reaches the key as it is.
    Child child(Spawn{.channel = Channel::editing, .env = {"TERM=dumb"}, .errorsApart = true});
    child.readUntilContaining(onTerminal(banner) + keyPrompt);
    child.send("per" + left + "a 7\n");
    child.readUntilContaining("Inserting key:val per\x1b[Da:7");
    child.send("\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(SessionTerminal, IsNotUsedWhenOnlyInputIsATerminal)
{
    // symtab >file at a terminal: the prompts belong in the file, and the terminal's own line
    // handling reads what is typed, its Ctrl-D included.
    const TempFile output("");
    Child child(shellSpawn("exec \"$SYMTAB\" >\"$OUTPUT\"",
                           {.channel = Channel::editing, .env = {"OUTPUT=" + output.name()}}));
    child.send("pear 7\n");
    child.readUntilContaining("pear 7");
    child.send("\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    std::ifstream written(output.name(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), {}};
    EXPECT_EQ(bytes, banner + keyPrompt + valPrompt + "Inserting key:val pear:7\npear:7, \n" +
                         keyPrompt + "\n");
}

TEST_F(SessionTerminal, AReadFailureIsReportedAsOne)
{
    // The editor reads through the same wait as the plain input: its first read fails.
    Child child(Spawn{.channel = Channel::editing,
                      .env = withFaults({"SYMTAB_FAULT_READ_FAILS=1"}),
                      .errorsApart = true});
    child.readUntilContaining(keyPrompt);
    child.awaitRawMode();
    child.send("k");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_EQ(run.err, "symtab: read error: Input/output error\n");
    EXPECT_TRUE(run.exitedWith(1)) << run.waitStatus;
}

TEST_F(SessionTerminal, ATerminalWhoseModesCannotBeReadOrSetGetsThePlainInput)
{
    // The first reading of the modes is the program's own, to put them back at the end; the
    // second is Readline's, for the terminal's editing keys, which it goes on without; the
    // third is Readline's, to take the terminal, and so is the first setting of them.
    for (const char* fault : {"SYMTAB_FAULT_TCGETATTR_FAILS=1", "SYMTAB_FAULT_TCGETATTR_FAILS=3",
                              "SYMTAB_FAULT_TCSETATTR_FAILS=1"}) {
        Child child(Spawn{.channel = Channel::editing, .env = withFaults({fault}), .errorsApart = true});
        const termios before = child.terminalModes();
        child.readUntilContaining(onTerminal(banner) + keyPrompt);
        child.send("pear 7\n");
        child.readUntilContaining(onTerminal(valPrompt + "Inserting key:val pear:7\npear:7, \n") + keyPrompt);
        child.send("\x04");
        const Finished run = child.wait(std::chrono::seconds(60));
        EXPECT_TRUE(run.exitedWith(0)) << fault << ": " << run.waitStatus;
        // Byte for byte the plain path: the terminal's echo, and no paste marks.
        EXPECT_EQ(run.out, onTerminal(banner + keyPrompt + "pear 7\n" + valPrompt +
                                      "Inserting key:val pear:7\npear:7, \n" + keyPrompt + "\n"))
            << fault;
        const termios after = child.terminalModes();
        EXPECT_EQ(after.c_lflag, before.c_lflag) << fault;
        EXPECT_EQ(after.c_iflag, before.c_iflag) << fault;
        EXPECT_EQ(after.c_oflag, before.c_oflag) << fault;
    }
}

}  // namespace
