// Console tests in memory: number conversion, command choice, end of input, odd bytes.
#include "console.h"
#include "expected_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace symtab;

using namespace std::string_literals;

namespace {

constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();

struct Conversion {
    std::string token;
    std::int32_t value;
    // A row that gives only a token and a value expects this doubt, so numbers that are whole or
    // out of range have to name theirs.
    ValueDoubt doubt = ValueDoubt::notANumber;
};
constexpr ValueDoubt exact = ValueDoubt::none;
constexpr ValueDoubt beyond = ValueDoubt::outOfRange;

// Without these, a test's listing would show the struct's raw bytes, unset ones included.
void PrintTo(const Conversion& c, std::ostream* out)
{
    *out << '"' << c.token.substr(0, 40) << "\" to " << c.value;
}

class ParseValueTest : public ::testing::TestWithParam<Conversion> {};

TEST_P(ParseValueTest, ConvertsLikeBaseTenStrtolSaturatedTo32BitsAndSaysWhatIsDoubtful)
{
    const std::string& token = GetParam().token;
    // Starts as no doubt, so a row that expects one passes only if parseValue() sets it.
    ValueDoubt doubt = ValueDoubt::none;
    EXPECT_EQ(parseValue(token, doubt), GetParam().value) << "token " << token;
    EXPECT_EQ(doubt, GetParam().doubt) << "token " << token;
}

// Conversion stops at the first byte that is no digit, so "0x1F" gives 0 and "1e5" gives 1.
// Leading zeros do not count towards the range: "-00000000002147483648" is still exactly the
// minimum. Where a token is both too large and followed by other bytes, as "9999999999x" is, the
// value saturates but the doubt expected is that it is not a number.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseValueTest,
    ::testing::Values(
        Conversion{"7", 7, exact}, Conversion{"-7", -7, exact}, Conversion{"+3", 3, exact},
        Conversion{"007", 7, exact}, Conversion{"-0", 0, exact}, Conversion{"0", 0, exact},
        Conversion{"12abc", 12}, Conversion{"abc", 0}, Conversion{"", 0},
        Conversion{"0x1F", 0}, Conversion{"1e5", 1}, Conversion{"-", 0}, Conversion{"+", 0},
        Conversion{"--5", 0}, Conversion{"+-5", 0}, Conversion{"5-", 5}, Conversion{"X", 0},
        // The bytes just beside the digits end the number too.
        Conversion{"5:", 5}, Conversion{"5;", 5}, Conversion{"5/", 5},
        Conversion{"12345678901:", int32Max},
        Conversion{"x1", 0}, Conversion{"??", 0}, Conversion{"2147483647", int32Max, exact},
        Conversion{"+002147483647", int32Max, exact},
        Conversion{"2147483648", int32Max, beyond}, Conversion{"4294967295", int32Max, beyond},
        Conversion{"-2147483648", int32Min, exact}, Conversion{"-2147483649", int32Min, beyond},
        Conversion{"-9999999999", int32Min, beyond}, Conversion{"9999999999x", int32Max},
        Conversion{"-00000000002147483648", int32Min, exact},
        Conversion{"00000000002147483648", int32Max, beyond},
        Conversion{"99999999999999999999", int32Max, beyond},
        Conversion{"-99999999999999999999", int32Min, beyond},
        Conversion{std::string(5000, '9'), int32Max, beyond},
        Conversion{"-" + std::string(5000, '9') + "x", int32Min},
        Conversion{"000000000000000000000000000042", 42, exact}));

struct Outcome {
    std::string out;
    std::string err;
    int status;
};

// Leaves the choice about doubts at runConsole()'s default, under which a doubtful value is warned
// about and the run goes on.
Outcome runOn(const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runConsole(in, out, err);
    return {out.str(), err.str(), status};
}

// One command's two prompts stand side by side in the output, because the input is not echoed and
// no newline comes between them.
const std::string prompts = keyPrompt + valPrompt;

// The output after the banner, for the given input, with the closing newline stripped.
std::string afterBanner(const std::string& input)
{
    // Serves only input that raises no warning: error text or a status other than 0 fails the
    // calling test.
    const Outcome run = runOn(input);
    EXPECT_EQ(run.out.substr(0, banner.size()), banner);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.back(), '\n');
    // The last byte dropped is the newline that closes the final prompt at the end of input.
    return run.out.substr(banner.size(), run.out.size() - banner.size() - 1);
}

TEST(Console, RunsTheExampleSessionAndEndsTheLastPromptAtEndOfInput)
{
    const Outcome run = runOn("apple 5\napple ?\n");
    // Each command gives its two prompts, a report line and a listing. The third "key? " meets the
    // end of input and is closed by a newline, with no value prompt after it.
    EXPECT_EQ(run.out, banner + prompts + "Inserting key:val apple:5\napple:5, \n" + prompts +
                           "Found key apple with value == 5\napple:5, \nkey? \n");
    EXPECT_EQ(run.status, 0);
}

struct Command {
    std::string input;
    // What follows the banner, without the closing newline, which the test adds itself.
    std::string output;
    std::string err = {};  // the warnings, each after the output before it
};

void PrintTo(const Command& c, std::ostream* out)
{
    *out << ::testing::PrintToString(c.input);
}

class ConsoleCommandTest : public ::testing::TestWithParam<Command> {};

TEST_P(ConsoleCommandTest, WritesExactlyTheseBytes)
{
    const Outcome run = runOn(GetParam().input);
    // Has to stop the test on a mismatch: substr() below throws if the output is shorter than the
    // banner.
    ASSERT_EQ(run.out.substr(0, banner.size()), banner);
    EXPECT_EQ(run.out.substr(banner.size()), GetParam().output + "\n");
    EXPECT_EQ(run.err, GetParam().err);
    EXPECT_EQ(run.status, 0);
}

// Tokens pair up by position alone. In "x 1 ? 2 x ? ? x" the pairs are x 1 and ? 2, two inserts,
// then x ?, a look-up of x, and ? x, a deletion of the key ?. A table left empty lists as a bare
// newline, hence the double newline after "Delete key k:1". Rows holding a NUL need the s suffix
// on their literals, in the input and in each expected piece with the NUL, since a plain literal
// would be cut at that byte.
INSTANTIATE_TEST_SUITE_P(
    Commands, ConsoleCommandTest,
    ::testing::Values(
        // Only the exact tokens x and ? choose delete and look-up; the rest insert.
        Command{"a X", prompts + "Inserting key:val a:0\na:0, \nkey? ",
                "symtab: warning: value \"X\" is not a whole number: a set to 0\n"},
        Command{"a xx a x1 a ?? a ?x",
                prompts + "Inserting key:val a:0\na:0, \n" + prompts +
                    "Overwrote key a with value new value = 0\na:0, \n" + prompts +
                    "Overwrote key a with value new value = 0\na:0, \n" + prompts +
                    "Overwrote key a with value new value = 0\na:0, \nkey? ",
                "symtab: warning: value \"xx\" is not a whole number: a set to 0\n"
                "symtab: warning: value \"x1\" is not a whole number: a set to 0\n"
                "symtab: warning: value \"??\" is not a whole number: a set to 0\n"
                "symtab: warning: value \"?x\" is not a whole number: a set to 0\n"},
        // The key token may itself be x or ?.
        Command{"x 1 ? 2 x ? ? x",
                prompts + "Inserting key:val x:1\nx:1, \n" + prompts +
                    "Inserting key:val ?:2\n?:2, x:1, \n" + prompts +
                    "Found key x with value == 1\n?:2, x:1, \n" + prompts +
                    "Delete key ?:2\nx:1, \nkey? "},
        // Absent keys still list the table; a deleted key is not found again.
        Command{"k 1 q x q ? k x k ?",
                prompts + "Inserting key:val k:1\nk:1, \n" + prompts +
                    " key q not found. Abort Delete.\nk:1, \n" + prompts +
                    "Key q was not found.\nk:1, \n" + prompts + "Delete key k:1\n\n" + prompts +
                    "Key k was not found.\n\nkey? "},
        // A stored -1 is found: look-ups tell presence apart from the value.
        Command{"m -1 m ? n ?",
                prompts + "Inserting key:val m:-1\nm:-1, \n" + prompts +
                    "Found key m with value == -1\nm:-1, \n" + prompts +
                    "Key n was not found.\nm:-1, \nkey? "},
        // Out-of-range numbers saturate instead of wrapping.
        Command{"big 4294967295 small -2147483649",
                prompts + "Inserting key:val big:2147483647\nbig:2147483647, \n" + prompts +
                    "Inserting key:val small:-2147483648\nsmall:-2147483648, big:2147483647, "
                    "\nkey? ",
                "symtab: warning: value \"4294967295\" is beyond 32 bits: big set to 2147483647\n"
                "symtab: warning: value \"-2147483649\" is beyond 32 bits: small set to "
                "-2147483648\n"},
        // All six whitespace bytes separate tokens, lines mean nothing of their own.
        Command{" \t\n\r\v\fa\n\n 1\t\vb\r\f2\n",
                prompts + "Inserting key:val a:1\na:1, \n" + prompts +
                    "Inserting key:val b:2\nb:2, a:1, \nkey? "},
        // Every other byte belongs to a token: NUL, high bytes, escapes.
        Command{"a\0b 1 \xff\x1b[0m\x7f 2 a\0b ?"s,
                prompts + "Inserting key:val a\0b:1\na\0b:1, \n"s + prompts +
                    "Inserting key:val \xff\x1b[0m\x7f:2\n\xff\x1b[0m\x7f:2, a\0b:1, \n"s +
                    prompts + "Found key a\0b with value == 1\n\xff\x1b[0m\x7f:2, a\0b:1, \nkey? "s},
        // A key left without a value at end of input is not carried out.
        Command{"a 1 b", prompts + "Inserting key:val a:1\na:1, \n" + prompts,
                "symtab: warning: key \"b\" has no value at the end of input: not carried out\n"},
        Command{"", "key? "}, Command{" \n\t", "key? "},
        // A byte-order mark as the very first bytes is skipped, alone or before a key;
        // anywhere else, and a part of one, are key bytes.
        Command{"\xEF\xBB\xBFpear 7 pear ?",
                prompts + "Inserting key:val pear:7\npear:7, \n" + prompts +
                    "Found key pear with value == 7\npear:7, \nkey? "},
        Command{"\xEF\xBB\xBF\npear 7", prompts + "Inserting key:val pear:7\npear:7, \nkey? "},
        Command{"\xEF\xBB\xBF", "key? "},
        Command{" \xEF\xBB\xBFk 1",
                prompts + "Inserting key:val \xEF\xBB\xBFk:1\n\xEF\xBB\xBFk:1, \nkey? "},
        Command{"\xEF\xBB\xBF\xEF\xBB\xBFk 1",
                prompts + "Inserting key:val \xEF\xBB\xBFk:1\n\xEF\xBB\xBFk:1, \nkey? "},
        Command{"a 1 \xEF\xBB\xBF 2",
                prompts + "Inserting key:val a:1\na:1, \n" + prompts +
                    "Inserting key:val \xEF\xBB\xBF:2\n\xEF\xBB\xBF:2, a:1, \nkey? "},
        Command{"\xEF\xBBk 1", prompts + "Inserting key:val \xEF\xBBk:1\n\xEF\xBBk:1, \nkey? "}));

struct StrictRun {
    std::string input;
    // Unlike Command::output, this includes the closing newline.
    std::string output;  // after the banner
    std::string err;
    int status;
};

void PrintTo(const StrictRun& r, std::ostream* out)
{
    *out << ::testing::PrintToString(r.input);
}

class StrictRunTest : public ::testing::TestWithParam<StrictRun> {};

TEST_P(StrictRunTest, EndsAtTheFirstDoubtBeforeItsCommand)
{
    std::istringstream in(GetParam().input);
    std::ostringstream out;
    std::ostringstream err;
    // The one difference from runOn(): a doubt ends the run instead of drawing a warning.
    const int status = runConsole(in, out, err, Doubts::fail);
    EXPECT_EQ(out.str(), banner + GetParam().output);
    EXPECT_EQ(err.str(), GetParam().err);
    EXPECT_EQ(status, GetParam().status);
}

// In "a 1 b 12abc c 3" the first pair is inserted and listed. Both prompts for b are then shown,
// its value is doubtful, and the run ends with a newline, an error and status 1: no report for b,
// no listing and no prompt for c. A key without a value ends the run in the same way, where the
// default mode warns and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Doubts, StrictRunTest,
    ::testing::Values(
        // Plain numbers, signs and leading zeros included, are no doubt.
        StrictRun{"a -5 a +5 a 007 a ? a x",
                  prompts + "Inserting key:val a:-5\na:-5, \n" + prompts +
                      "Overwrote key a with value new value = 5\na:5, \n" + prompts +
                      "Overwrote key a with value new value = 7\na:7, \n" + prompts +
                      "Found key a with value == 7\na:7, \n" + prompts + "Delete key a:7\n\nkey? \n",
                  "", 0},
        // The doubtful command is not carried out, and nothing after it is read.
        StrictRun{"a 1 b 12abc c 3", prompts + "Inserting key:val a:1\na:1, \n" + prompts + "\n",
                  "symtab: error: value \"12abc\" is not a whole number: b not set\n", 1},
        StrictRun{"a 1 a 4294967296 a ?", prompts + "Inserting key:val a:1\na:1, \n" + prompts + "\n",
                  "symtab: error: value \"4294967296\" is beyond 32 bits: a not set\n", 1},
        StrictRun{"a ??", prompts + "\n", "symtab: error: value \"??\" is not a whole number: a not set\n", 1},
        StrictRun{"a 1 b", prompts + "Inserting key:val a:1\na:1, \n" + prompts + "\n",
                  "symtab: error: key \"b\" has no value at the end of input: not carried out\n", 1}));

// Hands out its text in the given pieces, one per refill, then fails as a broken device does.
class FailingInput : public std::streambuf {
public:
    // The pieces are kept as members because the get area points into them for as long as the
    // buffer is read.
    explicit FailingInput(std::vector<std::string> pieces_) : pieces(std::move(pieces_)) {}

protected:
    // Called when the current piece is used up. A piece boundary is no separator, so a token can
    // run on from one piece into the next. Pieces must not be empty, since a refill has to offer
    // at least one byte.
    int_type underflow() override
    {
        // Thrown rather than returned as end of input, so that the console can tell a broken read
        // from an input that is complete.
        if (next == pieces.size()) {
            throw std::ios_base::failure("read error");
        }
        // A reference, not a copy: setg() stores pointers into this string, and they must outlive
        // the call.
        std::string& piece = pieces[next++];
        setg(piece.data(), piece.data(), piece.data() + piece.size());
        // The conversion keeps a byte such as 0xFF from being taken for the end-of-input value.
        return traits_type::to_int_type(*gptr());
    }

private:
    std::vector<std::string> pieces;
    std::size_t next = 0;
};

// A token counts only once a separator or the true end of input follows it. One that is cut off by
// a failure may be incomplete, so neither it nor its command may take effect.
TEST(Console, InputFailureCarriesOutNothingItCutShort)
{
    struct Case {
        std::vector<std::string> pieces;
        std::string output;
    };
    // In the first case the failure comes while the value 2 is being read, which might have gone
    // on as 25, so b is not inserted although both its prompts are out. In the second it comes
    // within the key b, so only the key prompt is shown. In the fourth, "1" and "2" join across
    // the refill into 12. The last case has no pieces and fails at the first read.
    const std::vector<Case> cases = {
        {{"a 1\nb 2"}, prompts + "Inserting key:val a:1\na:1, \n" + prompts + "\n"},
        {{"a 1\nb"}, prompts + "Inserting key:val a:1\na:1, \n" + keyPrompt + "\n"},
        {{"a 1\n"}, prompts + "Inserting key:val a:1\na:1, \n" + keyPrompt + "\n"},
        {{"a 1", "2 b 3"}, prompts + "Inserting key:val a:12\na:12, \n" + prompts + "\n"},
        {{}, keyPrompt + "\n"},
    };
    for (const Case& c : cases) {
        FailingInput source(c.pieces);
        std::istream in(&source);
        std::ostringstream out;
        std::ostringstream err;
        // The failure must come back as a status and not as an exception out of runConsole().
        EXPECT_EQ(runConsole(in, out, err), 1);
        EXPECT_EQ(out.str(), banner + c.output);
        EXPECT_EQ(err.str(), "") << "the input's owner knows why it failed";
    }
}

TEST(Console, ReportLinesAtTheEdgeOfTheirRoomAreWrittenWhole)
{
    // Report lines are put together in a room of 128 bytes; a longer one goes piece by piece.
    // Each kind of line at 127, 128 and 129 bytes, its key the only thing that varies.
    for (const std::size_t length : {std::size_t{127}, std::size_t{128}, std::size_t{129}}) {
        // `fixed` is the number of bytes in a line besides its key, newline included. "Inserting
        // key:val " has 18 and ":5\n" has 3, so 21 are fixed and a line of 127 bytes needs a key
        // of 106.
        const auto keyFor = [length](std::size_t fixed) { return std::string(length - fixed, 'k'); };
        // The keys consist of the same letter, so only their lengths tell them apart. The six
        // fixed counts differ, which gives six different keys in each round; two equal counts
        // would turn an insert into an overwrite.
        const std::string inserted = keyFor(21);
        const std::string overwritten = keyFor(40);
        const std::string deleted = keyFor(14);
        const std::string absent = keyFor(31);
        const std::string missing = keyFor(20);
        const std::string found = keyFor(27);
        // The key to overwrite is first inserted with 1 and then set to 5, and the keys to delete
        // and to find are inserted before their own commands. The absent and missing keys are
        // never inserted, so they reach the two "not found" lines.
        const std::string input = inserted + " 5 " + overwritten + " 1 " + overwritten + " 5 " +
                                  deleted + " 5 " + deleted + " x " + absent + " x " + missing +
                                  " ? " + found + " 5 " + found + " ?";
        // Also checks that the run gave no warning and ended with status 0.
        const std::string output = afterBanner(input);
        for (const std::string& line :
             {"Inserting key:val " + inserted + ":5\n",
              "Overwrote key " + overwritten + " with value new value = 5\n",
              "Delete key " + deleted + ":5\n", " key " + absent + " not found. Abort Delete.\n",
              "Key " + missing + " was not found.\n",
              "Found key " + found + " with value == 5\n"}) {
            // Guards the fixed counts above: if a report's wording changes, the line no longer has
            // the length this round is meant to try.
            EXPECT_EQ(line.size(), length);
            // Searching with the prompts in front ties the line to its start, and the newline at
            // its end ties it to its end, so a line with bytes lost or added at either side is not
            // found.
            EXPECT_NE(output.find(prompts + line), std::string::npos) << line;
        }
    }
}

TEST(Console, HandlesAKeyOfManyMegabytes)
{
    // 20 MiB, so the key far exceeds the room for report lines. It occurs twice in the input and
    // four times in the output, in two reports and two listings, which makes about 80 MiB to
    // compare.
    const std::string key(20 * 1024 * 1024, 'k');
    const Outcome run = runOn(key + " 5 " + key + " ?");
    const std::string expected = banner + prompts + "Inserting key:val " + key + ":5\n" + key +
                                 ":5, \n" + prompts + "Found key " + key + " with value == 5\n" +
                                 key + ":5, \nkey? \n";
    EXPECT_TRUE(run.out == expected);  // compared whole, but not printed whole on failure
}

}  // namespace
