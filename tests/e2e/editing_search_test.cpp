// End-to-end tests of the history search at a terminal: the keys that edit its pattern, the
// bell, and the line once the search is over.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SessionSearch : public EditingTest {};

const std::string listed = "peach:8, pear:7, \n";

TEST_F(SessionSearch, BackspaceOrCtrlRWithNothingTypedKeepsTheSearchAndItsLine)
{
    // Neither ends the search, nor recalls a line, nor goes into the pattern: Enter takes the
    // line the search began from, and what is typed next still searches.
    EditingSession session;
    enterPearThenPeach(session);
    std::string shown = listed;
    for (const std::string key : {"\x7f", "\x08", "\x12"}) {
        const std::string line = "a" + std::to_string(key[0]);
        session.typeEachAndAwaitTaken(line + "\x12" + key + "\r");
        shown.insert(0, line + ":1, ");
        session.typeKeys("1\r", "Inserting key:val " + line + ":1\n" + shown);
        session.typeKeys("\x12" + key + "pe\r",
                         valPrompt + "Overwrote key peach with value new value = 8\n" + shown);
    }
}

TEST_F(SessionSearch, SpaceAndCtrlHEditThePatternAndAFailedMatchRingsTheBell)
{
    EditingSession session;
    enterPearThenPeach(session);
    session.typeEachAndAwaitTaken("\x12r 7");
    session.child.readUntilContaining("(reverse-i-search)`r 7': pear 7");
    session.child.send("\x08");  // Ctrl-H, as Backspace
    session.child.readUntilContaining("(reverse-i-search)`r ': pear 7");
    session.child.send("x");
    const std::string failed = session.child.readUntilContaining("(failed reverse-i-search)`r x': pear 7");
    EXPECT_NE(failed.find('\a'), std::string::npos) << "no bell: " << failed;
    session.child.send("\x7f");
    const std::string again = session.child.readUntilContaining("(reverse-i-search)`r ': pear 7");
    EXPECT_EQ(again.find('\a'), std::string::npos) << "a bell for a match: " << again;
    session.type("\r", valPrompt + "Overwrote key pear with value new value = 7\n" + listed);
}

TEST_F(SessionSearch, OnceASearchIsOverCtrlCActsAsOnAnyLine)
{
    // Ended by Ctrl-G, by a cursor key and by Enter: Ctrl-C then drops a line with text, and
    // on an empty one warns, as on a line no search was in.
    EditingSession session;
    enterPearThenPeach(session);
    for (const std::string& ending : {std::string("\x07"), right}) {
        session.typeEachAndAwaitTaken("k\x12pe" + ending);
        interrupt(session, "^C" + onTerminal("\n") + keyPrompt);
    }
    session.typeKeys("\x12pe\r", valPrompt + "Overwrote key peach with value new value = 8\n" + listed);
    interrupt(session, "^C" + onTerminal("\n(To end the run, press Ctrl-C again or Ctrl-D)\n") + keyPrompt);
    session.typeKeys("z 1\r", valPrompt + "Inserting key:val z:1\nz:1, " + listed);
}

}  // namespace
