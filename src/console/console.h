// The interactive console: title, prompts, the choice of command, look-up reports, listings.
#pragma once

#include "value_token.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

class SymbolTable;

// What an input that edits lines learns from the console as the loop runs: the table whose
// keys the user may type (null once the loop ends), and before each token is read whether a
// key waits for its value.
class InputWatcher {
public:
    virtual void tableIs(const SymbolTable* table) noexcept = 0;
    virtual void keyPending(bool pending) noexcept = 0;

protected:
    ~InputWatcher() = default;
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
// the run with status 1 instead, before its command. An input buffer that
// throws InputDropped while the value is read takes the pending key back.
// `watcher`, when given, is told what InputWatcher says.
int runConsole(std::istream& in, std::ostream& out, std::ostream& err,
               Doubts doubts = Doubts::warn, InputWatcher* watcher = nullptr);
