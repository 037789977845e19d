// End-to-end tests of the history search at a terminal: the keys that edit its pattern, the
// bell, and the line once the search is over.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SessionSearch : public EditingTest {};

const std::string listed = "peach:8, pear:7, \n";

TEST_F(SessionSearch, SpaceAndCtrlHEditThePatternAndAFailedMatchRingsTheBell)
{
    // "r 7" finds pear's line, Ctrl-H takes the 7 back, "x" matches nothing and rings, and
    // Backspace takes it back: Enter takes pear's line.
    EditingSession session;
    enterPearThenPeach(session);
    session.typeEachAndAwaitTaken("\x12r 7\x08x\x7f");
    session.type("\r", valPrompt + "Overwrote key pear with value new value = 7\n" + listed);
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_NE(run.err.find('\a'), std::string::npos) << run.err;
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
