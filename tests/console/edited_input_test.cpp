// The console with an input that edits lines: what it tells such an input before each token,
// and a command the person typing takes back.
#include "console.h"
#include "expected_texts.h"
#include "symbol_table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace symtab;

namespace {

// Scripted lines, as a line editor hands them over; `takeBack` stands for a Ctrl-C that takes
// the command back. Records what the console tells it.
class ScriptedLines : public std::streambuf, public EditedInput {
public:
    // The null marker is compared as a pointer, so no scripted text, whatever it says, can be
    // mistaken for it.
    static constexpr const char* takeBack = nullptr;

    explicit ScriptedLines(std::vector<const char*> lines_) : lines(std::move(lines_)) {}

    // Writes down one entry per call: what is awaited, then the table's keys, each followed by a
    // space. With only pear in the table and no key pending, that is "key [pear ]".
    void reading(bool keyPending, const TableKeys& keys) noexcept override
    {
        std::string entry = keyPending ? "value [" : "key [";
        for (const std::string_view key : keys.startingWith("")) {
            entry += std::string(key) + " ";
        }
        told.push_back(entry + "]");
    }

    // Reading the flag also clears it, so one take-back is reported once and a later end of input
    // is not taken for another.
    bool tookBackCommand() noexcept override { return std::exchange(takenBack, false); }

    std::vector<std::string> told;

protected:
    int_type underflow() override
    {
        // The script running out leaves takenBack false. That flag alone tells a true end from a
        // take-back, as both return eof.
        if (next == lines.size()) {
            return traits_type::eof();
        }
        const char* line = lines[next++];
        if (line == takeBack) {
            takenBack = true;
            return traits_type::eof();
        }
        // The get area needs writable characters that outlive this call, so the literal is copied
        // into a member. The next line overwrites it.
        current = line;
        setg(current.data(), current.data(), current.data() + current.size());
        return traits_type::to_int_type(current.front());
    }

private:
    std::vector<const char*> lines;
    std::size_t next = 0;
    std::string current;
    bool takenBack = false;
};

struct Finished {
    int status;
    std::string out;
    std::string err;
};

Finished runOn(ScriptedLines& lines)
{
    std::istream in(&lines);
    std::ostringstream out;
    std::ostringstream err;
    // The same object goes in twice: as the buffer behind the stream, and as the input to be told
    // and asked about take-backs.
    const int status = runConsole(in, out, err, Doubts::warn, &lines);
    return {status, out.str(), err.str()};
}

TEST(EditedInput, ACommandTakenBackDropsItsKeyAndTheRunGoesOn)
{
    ScriptedLines lines({"pear\n", ScriptedLines::takeBack, "fig 2\n", "kiwi\n",
                         ScriptedLines::takeBack});
    const Finished run = runOn(lines);
    // The pairs of prompts are for pear, fig and kiwi; the last key prompt meets the end of the
    // script.
    EXPECT_EQ(run.out, banner + keyPrompt + valPrompt + keyPrompt + valPrompt +
                           "Inserting key:val fig:2\nfig:2, \n" + keyPrompt + valPrompt +
                           keyPrompt + "\n");
    EXPECT_EQ(run.err, "") << "a key taken back is not a key left without a value";
    EXPECT_EQ(run.status, 0);
}

TEST(EditedInput, AnEndOfInputAtAValueIsNoCommandTakenBack)
{
    ScriptedLines lines({"pear\n"});
    const Finished run = runOn(lines);
    EXPECT_EQ(run.err, "symtab: warning: key \"pear\" has no value at the end of input: not "
                       "carried out\n");
}

TEST(EditedInput, IsToldBeforeEachTokenWhetherAKeyIsPendingAndTheTablesKeys)
{
    ScriptedLines lines({"pear 1 fig\n", "2\n", "pear x\n"});
    runOn(lines);
    // The value x takes pear out of the table, so the last entry lists fig alone.
    const std::vector<std::string> expected = {
        "key []",           "value []",         "key [pear ]", "value [pear ]",
        "key [fig pear ]", "value [fig pear ]", "key [fig ]"};
    EXPECT_EQ(lines.told, expected);
}

TEST(TableKeys, OffersTheKeysThatBeginWithWhatIsTypedNewestFirst)
{
    std::ostringstream log;
    SymbolTable table(log);
    // Made while the table is empty, yet it must show the keys inserted later.
    const TableKeys keys(table);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(keys.startingWith("").empty());
    for (const char* key : {"pear", "apple", "peach", "p", "Pea"}) {
        table.insertKeyVal(key, 1);
    }
    EXPECT_FALSE(keys.empty());
    using Keys = std::vector<std::string_view>;
    // Pea is left out because case counts, and peach comes before pear because it was inserted
    // later.
    EXPECT_EQ(keys.startingWith("pea"), (Keys{"peach", "pear"}));
    EXPECT_EQ(keys.startingWith("p"), (Keys{"p", "peach", "pear"}));
    EXPECT_EQ(keys.startingWith(""), (Keys{"Pea", "p", "peach", "apple", "pear"}));
    EXPECT_EQ(keys.startingWith("pears"), Keys{});
}

}  // namespace
