// The interactive console: title, prompts, the choice of command, look-up reports, listings.
#pragma once

#include "value_token.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>
#include <vector>

namespace symtab {

class SymbolTable;

// The table's keys, as a line editor offers them to complete what is typed.
class TableKeys {
public:
    explicit TableKeys(const SymbolTable& table_) noexcept : table(table_) {}

    bool empty() const noexcept;
    // The keys that begin with `prefix`, newest first; valid while the table is unchanged.
    std::vector<std::string_view> startingWith(std::string_view prefix) const;

private:
    const SymbolTable& table;
};

// What the console and an input that edits lines tell each other beside the bytes. The prompt
// needs no telling: it is what the output shows on its last row.
class EditedInput {
public:
    // Before each token is read: whether a key waits for its value, and the table's keys,
    // which stay valid through that read.
    virtual void reading(bool keyPending, const TableKeys& keys) noexcept = 0;
    // After a read that gave no token, whether it was the person typing taking back the
    // command in progress (Ctrl-C with a key typed and no value yet), not the end of input:
    // the key is then dropped and a new command starts. Asked once per such read.
    virtual bool tookBackCommand() noexcept = 0;

protected:
    ~EditedInput() = default;
};

// How doubtful input is taken: a value that is not wholly a decimal integer or is beyond 32
// bits, and a key left without a value at the end of input. Warned about, the command carried
// out as well as it can be; or an error that ends the run before the command.
enum class Doubts { warn, fail };

// Runs the command loop until input ends or fails, output fails or a stop signal arrives.
// Returns the exit status: 0, or 1 when memory for reading a token, or for overwriting a
// value with a wider one, ran out (reported on `err`), when an entry did not fit and the run
// went on, or when the input failed by throwing std::ios_base::failure (left for its owner
// to report). A command whose tokens a failure or a stop signal cut short is not carried
// out. A value that is not plainly a number, and a key left without a value at the end of
// input, are warned about on `err`, after the output before them; with Doubts::fail each ends
// the run with status 1 instead, before its command. `edited`, when given, is the input's
// side of EditedInput.
int runConsole(std::istream& in, std::ostream& out, std::ostream& err,
               Doubts doubts = Doubts::warn, EditedInput* edited = nullptr);

}  // namespace symtab
