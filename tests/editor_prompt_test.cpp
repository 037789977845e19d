// The rule for the prompt shown before each line at the editor.
#include "editor_prompt.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(NextPrompt, RepeatsThePendingPromptOnlyAfterABlankLine)
{
    struct Case {
        std::string_view unfinished;
        bool lastLineBlank;
        std::string_view shown;
    };
    const Case cases[] = {
        {"key? ", false, "key? "},                   // the program asks anew
        {"val (or x, or ?) ", true, "val (or x, or ?) "},  // a new prompt wins over the old
        {"", true, "key? "},                         // nothing new after a blank line: again
        {"", false, ""},                             // nothing asked, nothing shown
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextPrompt(c.unfinished, "key? ", c.lastLineBlank), c.shown)
            << "[" << c.unfinished << "] " << c.lastLineBlank;
    }
}

}  // namespace
