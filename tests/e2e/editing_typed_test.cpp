// End-to-end tests of bytes typed and pasted at a terminal: each line's keys, typed a key at a
// time as a person types them, must reach the key exactly, in the C locale and in UTF-8.
#include "editing_session.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

// What each line of a session stores, typed as a person would at the editor.
struct Typed {
    const char* name;
    std::string locale;
    std::vector<std::pair<std::string, std::string>> lines;  // keys typed, answer awaited
};

// Without this, a test's listing would show the struct's raw bytes, unset ones included.
void PrintTo(const Typed& typed, std::ostream* out)
{
    *out << typed.name;
}

class TypedBytesTest : public ::testing::TestWithParam<Typed> {
protected:
    void SetUp() override { SKIP_WITHOUT_LINE_EDITING(); }
};

TEST_P(TypedBytesTest, ReachTheKeyExactly)
{
    EditingSession session(GetParam().locale);
    for (const auto& [keys, answer] : GetParam().lines) {
        session.typeKeys(keys, answer);
    }
    const Finished run = session.typeAheadAndEnd("");
    EXPECT_TRUE(run.exitedWith(0)) << run.waitStatus;
    EXPECT_TRUE(onlyWarnings(run.err)) << "Readline must not speak for itself: " << run.err;
}

TEST(SessionTypedCharacters, FromU0080ToU009FAreKeptAsTyped)
{
    // An editor could take them for Meta keys, as the bytes 0x80 to 0x9F of an 8-bit locale.
    SKIP_WITHOUT_LINE_EDITING();
    for (const char* locale : {"C.UTF-8", "POSIX"}) {
        SCOPED_TRACE(locale);
        EditingSession session(locale);
        for (int code = 0x80; code <= 0x9f; ++code) {
            const std::string key = "a\xc2" + std::string(1, static_cast<char>(code)) + "b";
            session.typeKeys(key + " 1\r", valPrompt + "Inserting key:val " + key + ":1\n" + key + ":1, \n");
            session.typeKeys(key + " x\r", valPrompt + "Delete key " + key + ":1\n\n");
        }
    }
}

const std::string searched = "pear 7\r";
const std::string overwritten = valPrompt + "Overwrote key pear with value new value = 7\npear:7, \n";

INSTANTIATE_TEST_SUITE_P(
    SessionTyped, TypedBytesTest,
    ::testing::Values(
        // Bytes that are no character in the locale are kept, and so is the byte after them.
        Typed{"AccentInTheCLocale", "C", {{"caf\xc3\xa9 1\r", valPrompt + "Inserting key:val caf\xc3\xa9:1\ncaf\xc3\xa9:1, \n"}}},
        Typed{"Latin1ByteInUtf8", "C.UTF-8",
              {{"caf\xe9 5\r", valPrompt + "Inserting key:val caf\xe9:5\ncaf\xe9:5, \n"}}},
        Typed{"C1ByteInUtf8", "C.UTF-8", {{"a\x85 2\r", valPrompt + "Inserting key:val a\x85:2\na\x85:2, \n"}}},
        // Letters whose code points an emacs key map gives to Meta keys in an 8-bit locale.
        Typed{"LettersBeyondAscii", "C.UTF-8",
              {{"p\xc3\xa2r\xc3\xb8 1\r", valPrompt + "Inserting key:val p\xc3\xa2r\xc3\xb8:1\np\xc3\xa2r\xc3\xb8:1, \n"}}},
        // Esc x is unbound: it must not throw the line away.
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
        // A paste whose text ends in a lone Escape still ends at its mark: Ctrl-U then
        // deletes what was pasted, and the keys typed after it are keys again.
        Typed{"PasteEndingInEscape", "C.UTF-8",
              {{"\x1b[200~zz\x1b\x1b[201~\x15ok 1\r", valPrompt + "Inserting key:val ok:1\nok:1, \n"}}},
        // A NUL is a key byte, pasted first or in the middle; nothing after it is dropped.
        // A NUL cannot stand in Readline's line: pasted, it is left out, and the rest kept.
        Typed{"PasteStartingWithNul", "C.UTF-8",
              {{"\x1b[200~"s + '\0' + "ab 5\r\x1b[201~",
                valPrompt + "Inserting key:val ab:5\nab:5, \n"s}}},
        Typed{"PasteWithANulInside", "C.UTF-8",
              {{"\x1b[200~ab"s + '\0' + "cd 5\r\x1b[201~",
                valPrompt + "Inserting key:val abcd:5\nabcd:5, \n"s}}},
        // A count of 0 makes the quoted key after it insert nothing, by design; Ctrl-@ sets the
        // mark 0 times, and the key after it is a key again.
        Typed{"CountOfZeroBeforeAQuotedKey", "C.UTF-8",
              {{"ab\x1b" "0\x16" "8 1\r", valPrompt + "Inserting key:val ab:1\nab:1, \n"}}},
        Typed{"CountOfZeroBeforeCtrlAt", "C.UTF-8",
              {{"ab\x1b" "0"s + '\0' + "8 1\r", valPrompt + "Inserting key:val ab8:1\nab8:1, \n"}}},
        // Whatever goes into a search, a cursor key after it ends it whole.
        Typed{"SearchForALetterBeyondLatin1", "C.UTF-8",
              {{searched, ""}, {"\x12p\xc4\x81" + right + "\r", overwritten}}},
        Typed{"SearchForACyrillicLetter", "C.UTF-8",
              {{searched, ""}, {"\x12p\xd0\x9f" + right + "\r", overwritten}}},
        Typed{"SearchForAByteInTheCLocale", "C", {{searched, ""}, {"\x12p\xe9" + right + "\r", overwritten}}},
        // Ctrl-V quotes Ctrl-R into the line: no search.
        Typed{"QuotedCtrlR", "C.UTF-8",
              {{searched, ""},
               {"\x16\x12k 1\r", valPrompt + "Inserting key:val \x12k:1\n\x12k:1, pear:7, \n"}}},
        // Keys that move and recall, each as a person uses it.
        Typed{"CtrlRightMovesAWordRight", "C.UTF-8",
              {{"ab cd\x01\x1b[1;5CX\r", valPrompt + "Inserting key:val abX:0\nabX:0, \n"}}},
        Typed{"UpTwiceRecallsTheLineBefore", "C.UTF-8",
              {{"a 1\r", ""}, {"b 2\r", ""},
               {up + up + "\r", valPrompt + "Overwrote key a with value new value = 1\nb:2, a:1, \n"}}},
        Typed{"ABlankLineIsNoHistory", "C.UTF-8",
              {{"a 1\r", ""}, {"\r", "\n"},
               {up + "\r", valPrompt + "Overwrote key a with value new value = 1\na:1, \n"}}},
        Typed{"ASecondCtrlRSearchesFurtherBack", "C.UTF-8",
              {{searched, ""},
               {"\x12pe\x12" + left + "x\r", valPrompt + "Inserting key:val xpear:7\nxpear:7, pear:7, \n"}}},
        Typed{"CtrlDInsideALineDeletesUnderTheCursor", "C.UTF-8",
              {{"pear" + left + left + "\x04" + ctrlE + " 1\r", valPrompt + "Inserting key:val per:1\nper:1, \n"}}},
        // Tab inside a word completes the part before the cursor: no space before what
        // follows, and what follows already is moved over, not typed again.
        Typed{"TabInsideAWordAddsNoSpace", "C.UTF-8",
              {{"banana 1\r", ""},
               {"baXYZ" + left + left + left + "\t" + ctrlE + " 2\r",
                valPrompt + "Inserting key:val bananaXYZ:2\nbananaXYZ:2, banana:1, \n"}}},
        Typed{"TabMovesOverWhatFollowsAlready", "C.UTF-8",
              {{"fig 3\r", ""},
               {"fig" + left + left + "\t ?\r", valPrompt + "Found key fig with value == 3\nfig:3, \n"}}},
        // Tab completes every byte of a key, UTF-8 or not.
        Typed{"TabCarriesAByteThatIsNotUtf8", "C.UTF-8",
              {{"caf\xe9 1\r", ""},
               {"caf\t?\r", valPrompt + "Found key caf\xe9 with value == 1\ncaf\xe9:1, \n"}}},
        Typed{"TabCarriesAByteThatIsNotUtf8InTheCLocale", "C",
              {{"caf\xe9 1\r", ""},
               {"caf\t?\r", valPrompt + "Found key caf\xe9 with value == 1\ncaf\xe9:1, \n"}}},
        // readline's commands: undo, Alt-t, Alt-., Alt-< and Alt->, and word keys that stop
        // at punctuation, their kills put back by Ctrl-Y.
        Typed{"CtrlUnderscoreUndoesTheTyping", "C.UTF-8",
              {{"abc\x1f" "k 1\r", valPrompt + "Inserting key:val k:1\nk:1, \n"}}},
        Typed{"UndoOnANewLineHasNothingToTakeBack", "C.UTF-8",
              {{"a 1\r", ""}, {"\x1f" "b 2\r", valPrompt + "Inserting key:val b:2\nb:2, a:1, \n"}}},
        Typed{"CtrlXCtrlUUndoesAKill", "C.UTF-8",
              {{"ab cd\x17\x18\x15 1\r", valPrompt + "Inserting key:val ab:0\nab:0, \n"}}},
        Typed{"AltTSwapsTwoWords", "C.UTF-8",
              {{"ab cd\x1bt\r", valPrompt + "Inserting key:val cd:0\ncd:0, \n"}}},
        Typed{"AltDotInsertsTheLastWordOfTheLineBefore", "C.UTF-8",
              {{"pear 7\r", ""},
               {"fig \x1b.\r", valPrompt + "Inserting key:val fig:7\nfig:7, pear:7, \n"}}},
        Typed{"AltLessAndAltGreaterGoToTheEndsOfTheHistory", "C.UTF-8",
              {{"a 1\r", ""}, {"b 2\r", ""},
               {"x\x1b<\r", valPrompt + "Overwrote key a with value new value = 1\nb:2, a:1, \n"},
               {"y\x1b<\x1b> 3\r", valPrompt + "Inserting key:val y:3\ny:3, b:2, a:1, \n"}}},
        // Down at the line being edited keeps it, and a line walked away from comes back
        // whole, however long; after Alt-<, Down goes on from the oldest line.
        Typed{"DownAtTheEditedLineKeepsIt", "C.UTF-8",
              {{"abc" + up + "\x1b[B 1\r", valPrompt + "Inserting key:val abc:1\nabc:1, \n"},
               {"yy\x1b[B 2\r", valPrompt + "Inserting key:val yy:2\nyy:2, abc:1, \n"}}},
        Typed{"ALongLineComesBackWholeFromTheHistory", "C.UTF-8",
              {{"a 1\r", ""},
               {std::string(1500, 'k') + up + "\x1b[B 2\r",
                valPrompt + "Inserting key:val " + std::string(1500, 'k') + ":2\n" +
                    std::string(1500, 'k') + ":2, a:1, \n"}}},
        Typed{"DownAfterAltLessGoesOnFromTheOldestLine", "C.UTF-8",
              {{"a 1\r", ""}, {"b 2\r", ""}, {"c 3\r", ""},
               {"x\x1b<\x0e\r", valPrompt + "Overwrote key b with value new value = 2\nc:3, b:2, a:1, \n"}}},
        Typed{"AltBStopsAtPunctuation", "C.UTF-8",
              {{"foo-bar\x1b" "bX" + ctrlE + " 1\r", valPrompt + "Inserting key:val foo-Xbar:1\nfoo-Xbar:1, \n"}}},
        Typed{"AltFAndAltDStopAtPunctuation", "C.UTF-8",
              {{"foo-bar\x01\x1b" "fX\x1b" "d 1\r", valPrompt + "Inserting key:val fooX:1\nfooX:1, \n"}}},
        Typed{"AltBackspaceStopsAtPunctuationAndCtrlYPutsItBack", "C.UTF-8",
              {{"foo-bar\x1b\x7f\x01\x19" + ctrlE + " 1\r",
                valPrompt + "Inserting key:val barfoo-:1\nbarfoo-:1, \n"}}},
        Typed{"CtrlWGoesBackToWhitespace", "C.UTF-8",
              {{"k foo-bar\x17" "1\r", valPrompt + "Inserting key:val k:1\nk:1, \n"}}},
        Typed{"CtrlLeftStopsAtPunctuation", "C.UTF-8",
              {{"foo-bar\x1b[1;5DX" + ctrlE + " 1\r", valPrompt + "Inserting key:val foo-Xbar:1\nfoo-Xbar:1, \n"}}},
        Typed{"CtrlUThenCtrlYPutsTheStartBack", "C.UTF-8",
              {{"ab cd" + left + left + "\x15\x05 \x19 1\r",
                valPrompt + "Inserting key:val cd:0\ncd:0, \n"}}},
        // A kill of nothing keeps what Ctrl-Y puts back; Alt-Ctrl-H kills a word as
        // Alt-Backspace does.
        Typed{"AKillOfNothingKeepsWhatCtrlYPutsBack", "C.UTF-8",
              {{"abc\x15\x15\x19 1\r", valPrompt + "Inserting key:val abc:1\nabc:1, \n"}}},
        Typed{"AltCtrlHStopsAtPunctuation", "C.UTF-8",
              {{"foo-bar\x1b\x08\x01\x19" + ctrlE + " 1\r",
                valPrompt + "Inserting key:val barfoo-:1\nbarfoo-:1, \n"}}},
        Typed{"AltDotTakesTheNewestLinesLastWord", "C.UTF-8",
              {{"pear 7\r", ""}, {"fig 2\r", ""},
               {"k\x1b. 1\r", valPrompt + "Inserting key:val k2:1\nk2:1, fig:2, pear:7, \n"}}},
        // The keys as terminals in application mode and rxvt send them: Up and Down walk the
        // history with a long edited line kept whole, and Ctrl-Left moves a word back.
        Typed{"UpAndDownAsSs3KeepALongEditedLine", "C.UTF-8",
              {{"a 1\r", ""},
               {"\x1b[200~" + std::string(1500, 'k') + "\x1b[201~\x1bOA\x1bOB 2\r",
                valPrompt + "Inserting key:val " + std::string(1500, 'k') + ":2\n" +
                    std::string(1500, 'k') + ":2, a:1, \n"}}},
        // A line entered twice in a row is one line of the history.
        Typed{"ALineEnteredTwiceIsOneHistoryLine", "C.UTF-8",
              {{"a 1\r", ""}, {"b 2\r", ""}, {"b 2\r", ""},
               {up + up + "\r", valPrompt + "Overwrote key a with value new value = 1\nb:2, a:1, \n"}}},
        // Tab inside a word moves over the completed text after it by characters: past "és",
        // three bytes.
        Typed{"TabMovesOverWhatFollowsByCharacters", "C.UTF-8",
              {{"caf\xc3\xa9s 1\r", ""},
               {"caf\xc3\xa9s 1" + left + left + left + left + "\tt\r",
                valPrompt + "Inserting key:val caf\xc3\xa9st:1\ncaf\xc3\xa9st:1, caf\xc3\xa9s:1, \n"}}},
        // Kills in a row join; Alt-y puts the kill before in place of what Ctrl-Y put back;
        // Alt-. again takes the last word of the line before; an edit to a recalled line
        // stands while the history is walked.
        Typed{"KillsInARowJoin", "C.UTF-8",
              {{"ab cd\x17\x17x\x19\r", valPrompt + "Inserting key:val xab:0\nxab:0, \n"}}},
        Typed{"AltYPutsTheKillBeforeInPlaceOfTheYank", "C.UTF-8",
              {{"first\x15second\x15\x19\x1by 1\r", valPrompt + "Inserting key:val first:1\nfirst:1, \n"}}},
        Typed{"AltYOnlyStraightAfterAYank", "C.UTF-8",
              {{"zz\x15" "ab\x1by 1\r", valPrompt + "Inserting key:val ab:1\nab:1, \n"}}},
        Typed{"AltDotAgainTakesTheLineBefore", "C.UTF-8",
              {{"pear 7\r", ""}, {"fig 2\r", ""},
               {"k\x1b.\x1b. 1\r", valPrompt + "Inserting key:val k7:1\nk7:1, fig:2, pear:7, \n"}}},
        Typed{"AnEditToARecalledLineStandsWhileTheHistoryIsWalked", "C.UTF-8",
              {{"pear 7\r", ""}, {"fig 2\r", ""},
               {up + "\x01X" + up + "\x1b[B\r",
                valPrompt + "Inserting key:val Xfig:2\nXfig:2, fig:2, pear:7, \n"}}},
        // Ctrl-D inside a line deletes; only on an empty line does it end the input.
        Typed{"CtrlDAtTheEndOfALineEndsNothing", "C.UTF-8",
              {{"pear 7\x04\r", valPrompt + "Inserting key:val pear:7\npear:7, \n"}}}),
    [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

}  // namespace
