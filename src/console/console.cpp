// The command loop: reads key and value tokens, runs one table operation, lists the table.
#include "console.h"

#include "output.h"
#include "stop_signal.h"
#include "symbol_table.h"
#include "token_reader.h"

#include <ios>
#include <new>
#include <optional>
#include <string>

namespace symtab {

namespace {

constexpr std::string_view banner =
    "Symbol Table\n"
    "Instructions:\n"
    "To insert: Enter a key string and then an integer value, separated by a space, then hit "
    "return.\n"
    "To Delete: Enter a key and the letter x , separated by a space, then hit return.\n"
    "To Get a value: Enter a key and the character ? , separated by a space, then hit "
    "return.\n";

constexpr std::string_view keyPrompt = "key? ";
constexpr std::string_view valuePrompt = "val (or x, or ?) ";

void lookUp(const SymbolTable& st, std::ostream& out, std::string_view key)
{
    const std::optional<std::int32_t> val = st.findValue(key);
    if (!val) {
        writeReport(out, "Key ", key, " was not found.\n");
        return;
    }
    writeReport(out, "Found key ", key, " with value == ", *val);
}

// Ends the pending prompt line and then writes `message`, so that it stands on a line of its own.
void reportOnItsOwnLine(std::ostream& out, std::ostream& err, std::string_view message)
{
    out.put('\n');
    out.flush();
    writeText(err, message);
}

// What a command leaves for the run: it goes on, goes on with a failure to report in its exit
// status, or must end.
enum class Outcome { carryOn, carryOnFailed, end };

// Ends when memory ran out for a wider number of a key already there. A new entry that does
// not fit is only left out: the table is as it was, and like any interactive program the
// console goes back to the loop, remembering the failure for its exit status.
Outcome insert(SymbolTable& st, std::ostream& out, std::ostream& err, std::string_view key,
               std::string_view sval, Doubts doubts)
{
    ValueDoubt doubt = ValueDoubt::none;
    const std::int32_t val = parseValue(sval, doubt);
    if (doubt != ValueDoubt::none && doubts == Doubts::fail) {
        reportOnItsOwnLine(out, err, valueError(key, sval, doubt));
        return Outcome::end;  // before the table is changed
    }
    try {
        st.insertKeyVal(key, val);
    } catch (const std::bad_alloc&) {
        out.flush();
        if (st.findValue(key)) {
            writeText(err, "symtab: out of memory\n");
            return Outcome::end;
        }
        writeText(err, "symtab: out of memory: entry not inserted\n");
        return Outcome::carryOnFailed;
    }
    if (doubt != ValueDoubt::none) {
        out.flush();  // after the report line it is about
        writeText(err, valueWarning(key, sval, val, doubt));
    }
    return Outcome::carryOn;
}

Outcome runCommand(SymbolTable& st, std::ostream& out, std::ostream& err, std::string_view key,
                   std::string_view sval, Doubts doubts)
{
    if (sval == "x") {
        st.deleteKey(key);
        return Outcome::carryOn;
    }
    if (sval == "?") {
        lookUp(st, out, key);
        return Outcome::carryOn;
    }
    return insert(st, out, err, key, sval, doubts);
}

// Writes the prompt for the next token, and tells an edited input whether a key waits for a
// value.
void prompt(std::ostream& out, EditedInput* edited, const TableKeys& keys, bool keyPending)
{
    writeText(out, keyPending ? valuePrompt : keyPrompt);
    if (edited != nullptr) {
        edited->reading(keyPending, keys);
    }
}

}  // namespace

bool TableKeys::empty() const noexcept
{
    return table.first() == nullptr;
}

std::vector<std::string_view> TableKeys::startingWith(std::string_view prefix) const
{
    std::vector<std::string_view> keys;
    for (const Node* node = table.first(); node != nullptr; node = node->next.get()) {
        if (node->key.starts_with(prefix)) {
            keys.push_back(node->key);
        }
    }
    return keys;
}

int runConsole(std::istream& in, std::ostream& out, std::ostream& err, Doubts doubts,
               EditedInput* edited)
{
    writeText(out, banner);
    SymbolTable st(out);
    const TableKeys keys(st);
    Token key;
    Token value;
    TokenReader tokens(*in.rdbuf());
    bool failed = false;  // an entry did not fit, and the run went on
    try {
        while (true) {
            // A stop signal can cut a token short at a refill, so nothing read after one
            // is carried out.
            prompt(out, edited, keys, false);
            if (!tokens.read(key) || stopRequested()) {
                break;
            }
            tokens.hold(key);  // while the value is read
            prompt(out, edited, keys, true);
            if (!tokens.read(value)) {
                if (edited != nullptr && edited->tookBackCommand()) {
                    continue;
                }
                if (stopRequested()) {
                    break;
                }
                const bool strict = doubts == Doubts::fail;
                reportOnItsOwnLine(out, err,
                                   std::string(strict ? "symtab: error" : "symtab: warning") +
                                       ": key \"" + std::string(key.text) +
                                       "\" has no value at the end of input: not carried out\n");
                return failed || strict ? 1 : 0;
            }
            if (stopRequested()) {
                break;  // the value may have been cut short
            }
            const Outcome outcome = runCommand(st, out, err, key.text, value.text, doubts);
            if (outcome == Outcome::end) {
                return 1;
            }
            failed = failed || outcome == Outcome::carryOnFailed;
            st.printMe();
            if (!out || stopRequested()) {
                return failed ? 1 : 0;
            }
        }
    } catch (const std::ios_base::failure&) {
        // The input failed: what it gave last may be cut short, so it is not carried out.
        // Whoever owns the input knows why and says so.
        out.put('\n');
        return 1;
    } catch (const std::bad_alloc&) {
        reportOnItsOwnLine(out, err, "symtab: out of memory\n");
        return 1;
    }
    if (!stopRequested()) {
        out.put('\n');  // ends the pending prompt line, as interactive shells do
    }
    return failed ? 1 : 0;
}

}  // namespace symtab
