// The command loop: reads key and value tokens, runs one table operation, lists the table.
#include "console.h"

#include "output.h"
#include "stop_signal.h"
#include "symbol_table.h"
#include "token_rule.h"

#include <ios>
#include <limits>
#include <new>
#include <optional>
#include <streambuf>
#include <string>

namespace {

constexpr std::string_view banner =
    "Symbol Table\n"
    "Instructions:\n"
    "To insert: Enter a key string and then an integer value, separated by a space, then hit "
    "return.\n"
    "To Delete: Enter a key and the letter x , separated by a space, then hit return.\n"
    "To Get a value: Enter a key and the character ? , separated by a space, then hit "
    "return.\n";

using Traits = std::char_traits<char>;

bool isSpace(Traits::int_type c)
{
    return isTokenSpace(Traits::to_char_type(c));
}

// Reads the next whitespace-separated token into `token`, reusing its storage.
// False when input ends before a token starts.
bool readToken(std::streambuf& in, std::string& token)
{
    token.clear();
    auto c = in.sgetc();
    while (!Traits::eq_int_type(c, Traits::eof()) && isSpace(c)) {
        c = in.snextc();
    }
    if (Traits::eq_int_type(c, Traits::eof())) {
        return false;
    }
    // The byte after the token is only peeked at, never waited past: a token that ends a
    // line must not make the loop wait for the next line.
    do {
        token.push_back(Traits::to_char_type(c));
        c = in.snextc();
    } while (!Traits::eq_int_type(c, Traits::eof()) && !isSpace(c));
    return true;
}

void lookUp(const SymbolTable& st, std::ostream& out, std::string_view key)
{
    const std::optional<std::int32_t> val = st.findValue(key);
    if (!val) {
        writeReport(out, "Key ", key, " was not found.\n");
        return;
    }
    writeReport(out, "Found key ", key, " with value == ", *val);
}

// False when the run must end: memory ran out for a wider number of a key already there.
// A new entry that does not fit is only left out: the table is as it was, and like any
// interactive program the console goes back to the loop.
bool insert(SymbolTable& st, std::ostream& out, std::ostream& err, std::string_view key,
            std::int32_t val)
{
    try {
        st.insertKeyVal(key, val);
        return true;
    } catch (const std::bad_alloc&) {
        out.flush();
        if (st.findValue(key)) {
            writeText(err, "symtab: out of memory\n");
            return false;
        }
        writeText(err, "symtab: out of memory: entry not inserted\n");
        return true;
    }
}

// False when the run must end.
bool runCommand(SymbolTable& st, std::ostream& out, std::ostream& err, std::string_view key,
                std::string_view sval)
{
    if (sval == "x") {
        st.deleteKey(key);
        return true;
    }
    if (sval == "?") {
        lookUp(st, out, key);
        return true;
    }
    return insert(st, out, err, key, parseValue(sval));
}

}  // namespace

std::int32_t parseValue(std::string_view token)
{
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    std::size_t at = 0;
    bool negative = false;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) {
        negative = token[at] == '-';
        ++at;
    }
    // Accumulated as a magnitude and clamped once past the range, so it never overflows.
    std::int64_t magnitude = 0;
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (token[at] - '0');
        if (magnitude > high + 1) {
            magnitude = high + 1;
        }
    }
    const std::int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > high) {
        return static_cast<std::int32_t>(high);
    }
    return static_cast<std::int32_t>(signedValue < low ? low : signedValue);
}

namespace {

// Tells the watcher, if any, about the table for as long as it lives.
class TableShown {
public:
    TableShown(const std::function<void(const SymbolTable*)>& watch_, const SymbolTable& st)
        : watch(watch_)
    {
        show(&st);
    }
    ~TableShown() { show(nullptr); }
    TableShown(const TableShown&) = delete;
    TableShown& operator=(const TableShown&) = delete;

private:
    void show(const SymbolTable* table) const
    {
        if (watch) {
            watch(table);
        }
    }
    const std::function<void(const SymbolTable*)>& watch;
};

}  // namespace

int runConsole(std::istream& in, std::ostream& out, std::ostream& err,
               const std::function<void(const SymbolTable*)>& watch)
{
    writeText(out, banner);
    SymbolTable st(out);
    const TableShown shown(watch, st);
    std::string key;
    std::string sval;
    std::streambuf& source = *in.rdbuf();
    try {
        while (true) {
            // A stop signal can cut a token short at a refill, so nothing read after one
            // is carried out.
            writeText(out, "key? ");
            if (!readToken(source, key) || stopRequested()) {
                break;
            }
            writeText(out, "val (or x, or ?) ");
            if (!readToken(source, sval) || stopRequested()) {
                break;  // a key without a value is not carried out
            }
            if (!runCommand(st, out, err, key, sval)) {
                return 1;
            }
            st.printMe();
            if (!out || stopRequested()) {
                return 0;
            }
        }
    } catch (const std::ios_base::failure&) {
        // The input failed: what it gave last may be cut short, so it is not carried out.
        // Whoever owns the input knows why and says so.
        out.put('\n');
        return 1;
    } catch (const std::bad_alloc&) {
        out.put('\n');  // ends the prompt line, so the message stands on a line of its own
        out.flush();
        writeText(err, "symtab: out of memory\n");
        return 1;
    }
    if (!stopRequested()) {
        out.put('\n');  // ends the pending prompt line, as interactive shells do
    }
    return 0;
}
