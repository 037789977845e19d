// Readline's keys, read through the program's own wait, and the editor's own lines.
#pragma once

#include <cstdio>
#include <string_view>

namespace symtab {

// Readline's next key, a byte typed; once input has ended, or a Ctrl-C takes the line, the
// end of input, with the line emptied. Through the wait that misses no stop signal.
int typedKey(std::FILE*);
// Whether a key comes within the time Readline waits for the rest of a sequence.
int keyWaiting();

// Writes `text` on the terminal in the output's order: the editor's own lines.
void show(std::string_view text);

}  // namespace symtab
