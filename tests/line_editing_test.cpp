// End-to-end tests of line editing at a terminal: editing keys, history, key completion, long
// lines, UTF-8 keys and the terminal's modes on the way out. The plain path, where editing is
// off, is the one the other end-to-end tests take on a terminal (TERM=dumb).
#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <thread>

namespace {

const std::string left = "\x1b[D";
const std::string up = "\x1b[A";
const std::string backspace = "\x7f";
const std::string ctrlE = "\x05";

// A session with line editing on, typing only once the editor is waiting for keys.
class EditingSession {
public:
    EditingSession()
    {
        child.readUntilContaining(onTerminal(banner) + keyPrompt);
        child.awaitRawMode();
    }

    // Types `keys` and waits for `answer` and the next key prompt after it. The keys are
    // typed from a thread, as the editor's echo of a long line must be read while it comes.
    void type(const std::string& keys, const std::string& answer)
    {
        child.awaitRawMode();
        std::thread typist([this, &keys] { child.send(keys); });
        child.readUntilContaining(onTerminal(answer) + keyPrompt, std::chrono::seconds(60));
        typist.join();
    }

    // A UTF-8 locale whatever the test's own environment is.
    Child child{Spawn{.channel = Channel::editing, .env = {"LC_ALL=C.UTF-8"}}};
};

class LineEditing : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_LINE_EDITING(); }
};

TEST_F(LineEditing, ArrowKeysMoveTheCursorWithoutBecomingKeyBytes)
{
    EditingSession session;
    session.type("pear" + left + left + "x" + ctrlE + " 7\r",
                 valPrompt + "Inserting key:val pexar:7\npexar:7, \n");
}

TEST_F(LineEditing, UpRecallsThePreviousLineForEditing)
{
    EditingSession session;
    session.type("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    session.type(up + backspace + "9\r",
                 valPrompt + "Overwrote key pear with value new value = 9\npear:9, \n");
}

TEST_F(LineEditing, TabCompletesKeysFromTheTable)
{
    EditingSession session;
    session.type("apple 1 apricot 2 banana 3\r", "banana:3, apricot:2, apple:1, \n");
    // A unique match is completed whole; a shared prefix as far as the keys agree.
    const std::string listing = "banana:3, apricot:2, apple:1, \n";
    session.type("b\t?\r", valPrompt + "Found key banana with value == 3\n" + listing);
    session.type("a\tr\t?\r", valPrompt + "Found key apricot with value == 2\n" + listing);
    // With nothing more to add, a second Tab lists the candidates, newest first.
    session.child.awaitRawMode();
    session.child.send("ap\t\t");
    session.child.readUntilContaining("apricot  apple");
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\n" + listing);
}

TEST_F(LineEditing, ShowsThePendingPromptAsTheEditorsOwn)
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

TEST_F(LineEditing, ReadsAHundredThousandByteLineWhole)
{
    EditingSession session;
    const std::string key(100000, 'k');
    session.type(key + " 5\r", valPrompt + "Inserting key:val " + key + ":5\n" + key + ":5, \n");
}

TEST_F(LineEditing, KeepsUtf8KeysAsTheirBytes)
{
    EditingSession session;
    // Two Backspaces take away two characters, "è" being one of them.
    session.type("crèx" + backspace + backspace + "ème 5\r",
                 valPrompt + "Inserting key:val crème:5\ncrème:5, \n");
}

TEST_F(LineEditing, SuspendsWithTheTerminalInItsNormalModesAndRedrawsOnResuming)
{
    // A shell with job control, as a user has: it stops the program on Ctrl-Z and resumes it.
    // It is one that leaves the terminal's modes alone, as bash would reset them itself.
    Child shell(Spawn{.args = {"-i"},
                      .channel = Channel::editing,
                      .underLauncher = false,
                      .program = "/bin/dash",
                      .env = {"PS1=shell$ ", "SYMTAB=" + programPath(), "LC_ALL=C.UTF-8"}});
    shell.readUntilContaining("shell$ ");
    shell.send("\"$SYMTAB\"\r");
    shell.readUntilContaining(onTerminal(banner) + keyPrompt);
    shell.awaitRawMode();
    shell.send("half");
    shell.readUntilContaining("half");
    shell.send("\x1a");
    shell.readUntilContaining("Stopped");
    shell.readUntilContaining("shell$ ");
    shell.send("stty -a; echo end-of-$((6 * 7))\r");  // the echo of the line does not match
    const std::string modes = shell.readUntilContaining("end-of-42");
    shell.readUntilContaining("shell$ ");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    shell.send("fg\r");
    shell.readUntilContaining(keyPrompt + "half");  // drawn again, ready for more
    shell.awaitRawMode();
    shell.send("way 3\r");
    shell.readUntilContaining(onTerminal("Inserting key:val halfway:3\nhalfway:3, \n"));
    shell.awaitRawMode();
    shell.send("\x04");
    shell.readUntilContaining("shell$ ");
    shell.send("exit\r");
    const Finished run = shell.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(LineEditing, PutsTheTerminalBackOnEveryWayOut)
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

TEST_F(LineEditing, ASecondSignalWhileTheEchoIsBlockedStillPutsTheTerminalBack)
{
    // Keys typed while nobody reads the terminal: the editor's echo of them blocks, so the
    // first signal's wait for the output to drain never ends, and the second one forces.
    EditingSession session;
    Child& child = session.child;
    const std::string keys(4096, 'k');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!child.isBlockedIn("1 0x1 ")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the echo never blocked";
        child.sendWhatFits(keys);
        std::this_thread::yield();
    }
    child.signal(SIGINT);
    child.awaitDelivery(SIGINT);
    child.awaitBlockedOnOutput();  // still draining
    child.signal(SIGINT);
    child.awaitDelivery(SIGINT);  // then reading the terminal cannot let the run end otherwise
    const Finished run = child.wait(std::chrono::seconds(60));
    const termios after = child.terminalModes();  // the master keeps them
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

}  // namespace
