// The program's own keys in Readline.
#pragma once

namespace symtab {

// Binds the program's own keys, after Readline has read the user's settings: Tab from the
// table, bracketed paste a line at a time, and unbound escape sequences typing nothing.
void bindEditorKeys();

}  // namespace symtab
