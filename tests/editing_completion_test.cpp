// End-to-end tests of Tab at a terminal: completing a key from the table, and the listing of
// the keys that match, with its question above a hundred.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <string>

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
    // With nothing more to add, a second Tab lists the candidates, sorted.
    session.child.awaitRawMode();
    session.child.send("ap\t\t");
    session.child.readUntilContaining(onTerminal("\napple    apricot\n"));
    session.child.readUntilContaining(keyPrompt + "ap");  // the line drawn again below
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\n" + listing);
}

TEST_F(SessionCompletion, TabAsksBeforeListingMoreThanAHundredKeys)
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

TEST_F(SessionCompletion, ATabAfterAPartialCompletionListsAtOnce)
{
    EditingSession session;
    session.type("apple 1 apricot 2\r", "apricot:2, apple:1, \n");
    session.child.send("a\t");
    session.child.readUntilContaining("p");  // drawn after the "a", however the editor moves there
    session.child.send("\t");
    session.child.readUntilContaining("apple    apricot");
    session.type("ple ?\r", valPrompt + "Found key apple with value == 1\napricot:2, apple:1, \n");
}

}  // namespace
