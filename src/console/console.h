// The interactive console: title, prompts, the choice of command, look-up reports, listings.
#pragma once

#include "value_token.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <string_view>

class SymbolTable;

// Whether `prompt` is the one the console writes before a value token: a key is pending then.
bool isValuePrompt(std::string_view prompt);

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
// `watch`, when given, is told the table whose keys the user may type while the loop runs,
// and nothing (a null table) once it ends: that is all a key completer needs.
int runConsole(std::istream& in, std::ostream& out, std::ostream& err,
               Doubts doubts = Doubts::warn,
               const std::function<void(const SymbolTable*)>& watch = {});
