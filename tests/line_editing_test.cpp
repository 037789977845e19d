// End-to-end tests of line editing at a terminal: editing keys, history, key completion, long
// lines, UTF-8 keys and the terminal's modes on the way out. The plain path, where editing is
// off, is the one the other end-to-end tests take on a terminal (TERM=dumb).
#include "child_process.h"
#include "expected_texts.h"
#include "sessions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>
#include <termios.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

const std::string left = "\x1b[D";
const std::string up = "\x1b[A";
const std::string backspace = "\x7f";
const std::string ctrlE = "\x05";

// A session with line editing on, typing only once the editor is waiting for keys.
class EditingSession {
public:
    // A UTF-8 locale unless `locale` names another, whatever the test's own environment is.
    explicit EditingSession(const std::string& locale = "C.UTF-8")
        : child(Spawn{.channel = Channel::editing, .env = {"LC_ALL=" + locale}, .errorsApart = true})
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

    // Types `keys` all at once, with Ctrl-D after them, and waits for the run to end.
    Finished typeAheadAndEnd(const std::string& keys)
    {
        std::thread typist([this, keys] { child.send(keys + "\x04"); });
        Finished run = child.wait(std::chrono::seconds(120));
        typist.join();
        return run;
    }

    Child child;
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

TEST_F(LineEditing, CtrlUDeletesBackToTheStartAndKeepsTheRest)
{
    EditingSession session;
    session.type("abc def" + left + left + left + "\x15" + ctrlE + " 1\r",
                 valPrompt + "Inserting key:val def:1\ndef:1, \n");
}

TEST_F(LineEditing, EnterOnABlankLineShowsThePendingPromptAgain)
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
    // With nothing more to add, a second Tab lists the candidates, sorted.
    session.child.awaitRawMode();
    session.child.send("ap\t\t");
    session.child.readUntilContaining(onTerminal("\napple    apricot\n"));
    session.child.readUntilContaining(keyPrompt + "ap");  // the line drawn again below
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\n" + listing);
}

TEST_F(LineEditing, TabAsksBeforeListingMoreThanAHundredKeys)
{
    EditingSession session;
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
        "k011  k023  k035  k047  k059  k071  k083  k095  k107  k119  k131  k143\n"));
    session.child.send("149 ?\r");
    session.child.readUntilContaining(onTerminal(valPrompt + "Found key k149 with value == 1\n"));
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
    // Twice, so that the handler is seen to be in place again after the first time.
    const auto suspendAndResume = [&shell](const std::string& typed) {
        shell.send("\x1a");
        shell.readUntilContaining("Stopped");
        shell.readUntilContaining("shell$ ");
        shell.send("stty -a; echo end-of-$((6 * 7))\r");  // the echo of the line does not match
        const std::string modes = shell.readUntilContaining("end-of-42");
        shell.readUntilContaining("shell$ ");
        EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
        EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
        shell.send("fg\r");
        shell.readUntilContaining(keyPrompt + typed);  // drawn again, ready for more
        shell.awaitRawMode();
    };
    shell.send("half");
    shell.readUntilContaining("half");
    suspendAndResume("half");
    // The editor's own modes are back: Left moves the cursor rather than being typed.
    shell.send(left + "y");
    shell.readUntilContaining("y");
    suspendAndResume("halyf");
    shell.send(ctrlE + "way 3\r");
    shell.readUntilContaining(onTerminal("Inserting key:val halyfway:3\nhalyfway:3, \n"));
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

// What each line of a session stores, typed as a person would at the editor.
struct Typed {
    const char* name;
    std::string locale;
    std::vector<std::pair<std::string, std::string>> lines;  // keys typed, answer awaited
};

class TypedBytesTest : public ::testing::TestWithParam<Typed> {
protected:
    void SetUp() override { SKIP_WITHOUT_LINE_EDITING(); }
};

TEST_P(TypedBytesTest, ReachTheKeyExactly)
{
    EditingSession session(GetParam().locale);
    for (const auto& [keys, answer] : GetParam().lines) {
        session.type(keys, answer);
    }
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    EXPECT_EQ(run.err, "") << "libedit must not speak for itself";
}

const std::string right = "\x1b[C";
const std::string searched = "pear 7\r";
const std::string overwritten = valPrompt + "Overwrote key pear with value new value = 7\npear:7, \n";

INSTANTIATE_TEST_SUITE_P(
    Editing, TypedBytesTest,
    ::testing::Values(
        // Bytes that are no character in the locale are kept, and so is the byte after them.
        Typed{"AccentInTheCLocale", "C", {{"caf\xc3\xa9 1\r", valPrompt + "Inserting key:val caf\xc3\xa9:1\ncaf\xc3\xa9:1, \n"}}},
        Typed{"Latin1ByteInUtf8", "C.UTF-8",
              {{"caf\xe9 5\r", valPrompt + "Inserting key:val caf\xe9:5\ncaf\xe9:5, \n"}}},
        Typed{"C1ByteInUtf8", "C.UTF-8", {{"a\x85 2\r", valPrompt + "Inserting key:val a\x85:2\na\x85:2, \n"}}},
        // Letters whose code points libedit's emacs map gives to Meta keys in an 8-bit locale.
        Typed{"LettersBeyondAscii", "C.UTF-8",
              {{"p\xc3\xa2r\xc3\xb8 1\r", valPrompt + "Inserting key:val p\xc3\xa2r\xc3\xb8:1\np\xc3\xa2r\xc3\xb8:1, \n"}}},
        // Esc x would open libedit's command line and throw the line away; Ctrl-@ would quote.
        Typed{"EscapeXIsIgnored", "C.UTF-8", {{"pe\x1bx\x1bXar 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n"}}},
        // Escape 0 is a count of 0, and the key after it does nothing: the line does not grow,
        // and that must not be taken for memory running out.
        Typed{"CountOfZeroInsertsNothing", "C.UTF-8",
              {{"pe\x1b" "0xar 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n"}}},
        // After Ctrl-R, a cursor key ends the search and moves the cursor; none of its bytes
        // reach the line.
        Typed{"SearchThenRight", "C.UTF-8", {{searched, ""}, {"\x12pe" + right + "\r", overwritten}}},
        Typed{"SearchThenLeft", "C.UTF-8", {{searched, ""}, {"\x12pe" + left + "\r", overwritten}}},
        Typed{"SearchThenHome", "C.UTF-8", {{searched, ""}, {"\x12pe\x1b[1~\r", overwritten}}},
        Typed{"SearchThenEnd", "C.UTF-8", {{searched, ""}, {"\x12pe\x1b[4~\r", overwritten}}},
        Typed{"SearchThenCtrlLeft", "C.UTF-8", {{searched, ""}, {"\x12pe\x1b[1;5D\r", overwritten}}},
        // A pasted Tab separates tokens, and each pasted line is a line.
        Typed{"PastedTabsSeparate", "C.UTF-8",
              {{"\x1b[200~apple\t5\rbanana\t6\r\x1b[201~",
                valPrompt + "Inserting key:val banana:6\nbanana:6, apple:5, \n"}}},
        // Ctrl-D inside a line deletes; only on an empty line does it end the input.
        Typed{"CtrlDAtTheEndOfALineEndsNothing", "C.UTF-8",
              {{"pear 7\x04\r", valPrompt + "Inserting key:val pear:7\npear:7, \n"}}}),
    [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

TEST_F(LineEditing, EveryFunctionKeyIsIgnoredWhole)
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
            if (modifier != 5 || (key != 'C' && key != 'D')) {
                keys += csi + "1;" + std::to_string(modifier) + key;
            }
        }
    }
    keys += "\x1bOP\x1bOQ\x1bOR\x1bOS";
    EditingSession session;
    session.type(keys + "ey 1\r", valPrompt + "Inserting key:val key:1\nkey:1, \n");
}

TEST_F(LineEditing, ABurstTypedAheadEndingInCtrlDIsReadWholeAndEndsTheRun)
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

TEST_F(LineEditing, TheEditorsModesHoldBetweenLines)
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
    EXPECT_EQ(between.c_lflag & IEXTEN, 0u);
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(LineEditing, BracketedPasteIsOnWhileTheEditorReadsAndOffOnTheWayOut)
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

TEST_F(LineEditing, AnUnknownTerminalTypeGetsThePlainInputAndNoLibraryMessage)
{
    Child child(Spawn{.channel = Channel::editing,
                      .env = {"TERM=nonexistent-terminal"},
                      .errorsApart = true});
    child.readUntilContaining(onTerminal(banner) + keyPrompt);
    child.send("pear 7\n");
    child.readUntilContaining(onTerminal(valPrompt + "Inserting key:val pear:7\npear:7, \n") + keyPrompt);
    EXPECT_NE(child.terminalModes().c_lflag & ICANON, 0u) << "no editor on the terminal";
    child.send("\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(LineEditing, ATabAfterAPartialCompletionListsAtOnce)
{
    EditingSession session;
    session.type("apple 1 apricot 2\r", "apricot:2, apple:1, \n");
    session.child.send("a\t");
    session.child.readUntilContaining("p");  // drawn after the "a", however the editor moves there
    session.child.send("\t");
    session.child.readUntilContaining("apple    apricot");
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\napricot:2, apple:1, \n");
}

TEST_F(LineEditing, IsNotUsedWhenOnlyInputIsATerminal)
{
    // symtab >file at a terminal: the prompts belong in the file, and the terminal's own line
    // handling reads what is typed, its Ctrl-D included.
    const TempFile output("");
    Child child(Spawn{.args = {"-c", "exec \"$SYMTAB\" >\"$OUTPUT\""},
                      .channel = Channel::editing,
                      .underLauncher = false,
                      .program = "/bin/sh",
                      .env = {"SYMTAB=" + programPath(), "OUTPUT=" + output.name()}});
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

TEST_F(LineEditing, AReadFailureIsReportedAsOne)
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

TEST_F(LineEditing, ATerminalWhoseModesCannotBeReadOrSetGetsThePlainInput)
{
    // The first reading of the modes is the program's own, to put them back at the end; the
    // second is libedit's, to set itself up, and so is the first setting of them.
    for (const char* fault : {"SYMTAB_FAULT_TCGETATTR_FAILS=1", "SYMTAB_FAULT_TCGETATTR_FAILS=2",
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

TEST_F(LineEditing, AResizeChangesWhereTheLineWraps)
{
    // Started 40 columns wide, where libedit wraps after 35 characters past the prompt, then
    // made 100 wide: 60 characters then fit on the row.
    Child child(Spawn{.channel = Channel::editing, .env = {"LC_ALL=C.UTF-8"}, .columns = 40});
    child.readUntilContaining(keyPrompt);
    child.awaitRawMode();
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

TEST_F(LineEditing, AResizeDrawsTheWholeLineAgainFromItsFirstRow)
{
    // At 80 columns "key? " and 150 characters take two rows, the cursor on the second. After
    // the resize the editor goes back to the first row at the old width, clears the rest of
    // the screen, and draws the prompt and the line whole, wrapped at 60.
    Child child(Spawn{.channel = Channel::editing, .env = {"LC_ALL=C.UTF-8"}, .columns = 80});
    child.readUntilContaining(keyPrompt);
    child.awaitRawMode();
    child.send("\x0c\x1b[200~" + std::string(150, 'w') + "\x1b[201~");  // Ctrl-L, then a paste
    child.readUntilContaining(std::string(75, 'w'));  // the first row, then the second
    child.readUntilContaining(std::string(75, 'w'));
    child.resize(60);
    child.readUntilContaining("\r\x1b[1A\x1b[J" + keyPrompt + std::string(55, 'w'));
    child.readUntilContaining(std::string(35, 'w'));
    child.send("\x15\x04");
    const Finished run = child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
}

TEST_F(LineEditing, CtrlAtThenCtrlCStillInterrupts)
{
    EditingSession session;
    session.child.send(std::string("pe\0\x03", 4));
    const Finished run = session.child.wait(std::chrono::seconds(60));
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

}  // namespace
