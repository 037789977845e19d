// Which typed characters the editor expects to go into the line as themselves. A character
// wrongly taken for one would end the run as out of memory, so the keys that do not insert
// matter most here.
#include "typed_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What onlyInserts() answers for each character of `typed`, as a string of 'i' and '-'.
std::string answers(const std::wstring& typed)
{
    InsertFollower follower;
    std::string marks;
    for (const wchar_t c : typed) {
        marks += follower.onlyInserts(c) ? 'i' : '-';
    }
    return marks;
}

TEST(InsertFollower, TellsInsertedCharactersFromKeys)
{
    struct Case {
        std::wstring typed;
        std::string marks;
        const char* what;
    };
    const std::vector<Case> cases = {
        {L"ab 7", "iiii", "printable ASCII"},
        {L"\x4e2d\xdce9", "ii", "beyond Latin-1, and a byte's escape"},
        {L"\xe9\x85", "--", "0x80 to 0xFF can be Meta keys"},
        {L"\t\x7f\x01\r", "----", "controls and Delete"},
        {L"\x1b[Ax", "---i", "an arrow, then a letter"},
        {L"\x1b[1;5Dx", "------i", "Ctrl-Left, with its parameters"},
        {L"\x1bOHx", "---i", "Home as SS3"},
        {L"\x1b[200~ab", "------ii", "the start of a paste"},
        {L"\x1b" L"bx", "--i", "Meta-b"},
        // A count of 0 makes the key after it do nothing, so no key after a count is certain.
        {L"\x1b" L"53xy", "----i", "a count of 53, the letter it repeats, then one more"},
        {L"\x1b" L"0x", "---", "a count of 0"},
        {L"\x18" L"ax", "--i", "Ctrl-X and the key after it"},
        {L"\x1b\x1b[Cx", "----i", "Escape, then an arrow"},
        {L"\x1b[[Ax", "----i", "the Linux console's F1"},
        {L"\x1bO2Px", "----i", "F1 with a modifier, as SS3"},
        // A quoted character may go in as many times as a count says, 0 among them.
        {L"\x16" L"8x", "--i", "Ctrl-V and the character it quotes"},
        {L"\x1b" L"0\x16" L"8x", "----i", "a count of 0 before a quoted character"},
        {L"\x16\x1b" L"bx", "--ii", "a quoted Escape is not a lead-in"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answers(c.typed), c.marks) << c.what;
    }
}

TEST(InsertCheck, ACharacterThatOnlyInsertsMustLengthenTheLine)
{
    InsertCheck check;
    EXPECT_TRUE(check.lineGrew(0)) << "nothing handed over yet";
    check.handingOver(L'a', 0);
    EXPECT_FALSE(check.lineGrew(0)) << "a letter the line did not take";
    EXPECT_TRUE(check.lineGrew(1));
    check.handingOver(L'\x01', 1);  // Ctrl-A moves the cursor: the line need not grow
    EXPECT_TRUE(check.lineGrew(1));
    check.handingOver(L'\x1b', 1);  // and Escape leads a key in
    check.handingOver(L'b', 1);
    EXPECT_TRUE(check.lineGrew(1)) << "Meta-b is a key, not a letter";
}

}  // namespace
