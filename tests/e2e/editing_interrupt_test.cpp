// End-to-end tests of Ctrl-C at the line editor: it takes back what it can, a line, a search,
// a question, the pager, a key begun or a pending key, and ends the run only with nothing to
// lose, or when asked twice.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>
#include <sys/syscall.h>

namespace {

class SessionInterrupt : public EditingTest {};

const std::string hint = "(To end the run, press Ctrl-C again or Ctrl-D)";

TEST_F(SessionInterrupt, DropsALineWithTextAndAtTheValuePromptThePendingKey)
{
    EditingSession session;
    session.typeAndAwaitTaken("pe");
    interrupt(session, "pe^C" + onTerminal("\n") + keyPrompt);
    session.child.send("k\r");
    session.child.readUntilContaining(onTerminal("k\n") + valPrompt);
    session.typeAndAwaitTaken("ab");
    interrupt(session, "ab^C" + onTerminal("\n") + valPrompt);  // the key stays pending
    // On the empty value line the key goes: the next command starts afresh.
    interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
    session.type("fig 1\r", valPrompt + "Inserting key:val fig:1\nfig:1, \n");
    session.type("k ?\r", valPrompt + "Key k was not found.\nfig:1, \n");
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    EXPECT_EQ(run.out.find(hint), std::string::npos) << "no warning where nothing would end";
}

TEST_F(SessionInterrupt, AtAValuePromptOnTheKeyPromptsRowDropsThePendingKey)
{
    // "pear 7 fig", and "fig", Enter, then "fig 3" at the value prompt: the next key waits
    // for its value at a prompt on the key prompt's row. Ctrl-C drops that key, and a second
    // Ctrl-C, on the empty key line with entries in the table, only warns.
    struct Case {
        std::vector<std::string> lines;
        std::string pending;
        std::string listing;
    };
    const Case cases[] = {{{"pear 7 fig\r"}, "fig", "pear:7, \n"},
                          {{"fig\r", "fig 3\r"}, "3", "fig:0, \n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        EditingSession session;
        for (const std::string& line : c.lines) {
            session.child.awaitRawMode();
            session.typeEachAndAwaitTaken(line);
        }
        session.child.readUntilContaining(onTerminal(c.listing) + keyPrompt + valPrompt);
        interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
        interrupt(session, "^C" + onTerminal("\n" + hint + "\n") + keyPrompt);
        session.type(c.pending + " ?\r",
                     valPrompt + "Key " + c.pending + " was not found.\n" + c.listing);
        const Finished run = session.typeAheadAndEnd("");
        EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    }
}

TEST_F(SessionInterrupt, RedrawsThePromptWholeWhereTheOutputBuffersEdgeCutIt)
{
    // Before "key? " the output holds 2 * length + 43 bytes: at these lengths the 64 KiB
    // buffer's edge falls after its "key" and after its "k".
    for (const std::size_t length : {65513u, 65514u}) {
        SCOPED_TRACE(length);
        EditingSession session;
        const std::string key(length, 'k');
        session.type("\x1b[200~" + key + " 1\r\x1b[201~", key + ":1, \n");
        session.typeAndAwaitTaken("ab");
        interrupt(session, "ab^C" + onTerminal("\n") + keyPrompt);
        session.type("z ?\r", valPrompt + "Key z was not found.\n" + key + ":1, \n");
    }
}

TEST_F(SessionInterrupt, DropsTheBytesOfACharacterNotWholeYet)
{
    // 0xE9 begins a character of three bytes in UTF-8: held back for the rest, it goes with
    // the line.
    EditingSession session;
    session.typeAndAwaitTaken("caf\xe9");
    interrupt(session, "caf^C" + onTerminal("\n") + keyPrompt);
    session.type("ok 1\r", valPrompt + "Inserting key:val ok:1\nok:1, \n");
}

TEST_F(SessionInterrupt, OnAnEmptyKeyLineEndsTheRunAtOnceOnlyWhenTheTableIsEmpty)
{
    {
        EditingSession session;
        session.child.awaitBlockedIn(SYS_ppoll);
        session.child.send("\x03");
        const Finished run = session.child.wait(std::chrono::seconds(30));
        EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
        EXPECT_EQ(run.out.find(hint), std::string::npos);
    }
    EditingSession session;
    session.type("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
    interrupt(session, "^C" + onTerminal("\n" + hint + "\n") + keyPrompt);
    // Any other key in between starts the count again.
    session.typeAndAwaitTaken("x\x7f");
    interrupt(session, "^C" + onTerminal("\n" + hint + "\n") + keyPrompt);
    session.child.awaitBlockedIn(SYS_ppoll);
    session.child.send("\x03");
    const Finished run = session.child.wait(std::chrono::seconds(30));
    EXPECT_TRUE(run.killedBy(SIGINT)) << run.waitStatus;
}

TEST_F(SessionInterrupt, DropsWhateverAKeyBegan)
{
    // Each key is typed alone and taken before Ctrl-C: typed together, the terminal would
    // raise the signal before the editor had read the key at all. What the key began, a
    // sequence, a count or a search, goes with the line: the next keys are typed afresh.
    // (Ctrl-V quotes the next key, Ctrl-C too, as in bash: Readline takes it as a character.)
    struct Before {
        const char* name;
        std::string keys;
        bool begins;  // leaves Readline waiting for more, or in a search, even on an empty line
    };
    const Before keys[] = {
        {"Escape", "\x1b", true},        {"Escape [", "\x1b[", true},
        {"Escape O", "\x1bO", true},     {"Ctrl-X", "\x18", true},
        {"a count", "\x1b" "5", true},
        {"Ctrl-R", "\x12", true},        {"Ctrl-@", std::string(1, '\0'), false},
    };
    for (const Before& before : keys) {
        for (const std::string line : {"ab", ""}) {
            if (line.empty() && !before.begins) {
                continue;  // on an empty line, Ctrl-C after it warns as after no key
            }
            SCOPED_TRACE(std::string(before.name) + " after [" + line + "]");
            EditingSession session;
            session.type("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
            if (!line.empty()) {
                session.typeAndAwaitTaken(line);
            }
            session.typeAndAwaitTaken(before.keys);
            interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
            session.type("ok 1\r", valPrompt + "Inserting key:val ok:1\nok:1, pear:7, \n");
            const Finished run = session.typeAheadAndEnd("");
            EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
            EXPECT_EQ(run.out.find(hint), std::string::npos) << "a key begun is something to drop";
        }
    }
}

TEST_F(SessionInterrupt, OnlyCtrlCIsTakenBackTheOtherStopSignalsEndTheRun)
{
    for (const int signalNumber : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sigabbrev_np(signalNumber));
        EditingSession session;
        session.typeKeys("pear 7\r", valPrompt + "Inserting key:val pear:7\npear:7, \n");
        session.typeEachAndAwaitTaken("pe");
        session.child.signal(signalNumber);
        const Finished run = session.child.wait(std::chrono::seconds(30));
        EXPECT_TRUE(run.killedBy(signalNumber)) << run.waitStatus;
        EXPECT_EQ(run.out.find("^C"), std::string::npos);
    }
}

TEST_F(SessionInterrupt, InASearchAQuestionOrThePagerDropsTheLine)
{
    struct Where {
        const char* name;
        std::string keys;
        std::string shown;
    };
    const Where places[] = {
        // Readline redraws only what changed, so the search shows in pieces: it is awaited
        // as keys taken instead.
        {"a search", "\x12k00", ""},
        {"the question", "k\t\t", "Display all 101 possibilities? (y or n)"},
        {"the pager", "k\t\ty", "--More--"},
    };
    for (const Where& where : places) {
        SCOPED_TRACE(where.name);
        // 101 keys of 44 bytes: a question first, then a row each, past a screen of ten.
        const std::string tail(40, 'x');
        EditingSession session("C.UTF-8", {.columns = 80, .rows = 10});
        const std::string listing = insertKeys(session, 101, tail);
        session.typeAndAwaitTaken(where.keys);
        if (!where.shown.empty()) {
            session.child.readUntilContaining(where.shown);
        }
        interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
        session.type("ok 1\r", valPrompt + "Inserting key:val ok:1\nok:1, " + listing);
        const Finished run = session.typeAheadAndEnd("");
        EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    }
}

TEST_F(SessionInterrupt, OnceTheQuestionOrThePagerIsAnsweredActsAsOnAnyLine)
{
    // Ctrl-C then drops the line with text it came back to, and on an empty line warns.
    for (const char* answer : {"k\t\tn", "k\t\tyq"}) {
        SCOPED_TRACE(answer);
        EditingSession session("C.UTF-8", {.columns = 80, .rows = 10});
        const std::string listing = insertKeys(session, 101, std::string(40, 'x'));
        session.typeEachAndAwaitTaken(answer);
        interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
        interrupt(session, "^C" + onTerminal("\n" + hint + "\n") + keyPrompt);
        session.type("ok 1\r", valPrompt + "Inserting key:val ok:1\nok:1, " + listing);
    }
}

TEST_F(SessionInterrupt, ForgetsWhatTheKeysBeforeItDid)
{
    // A yank before the Ctrl-C: Alt-y straight after it has nothing to replace, and rings.
    EditingSession session;
    session.typeEachAndAwaitTaken("zz\x15" "ab\x15\x19");
    interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
    session.typeKeys("\x1byk 1\r", valPrompt + "Inserting key:val k:1\nk:1, \n");
}

}  // namespace
