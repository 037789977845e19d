// Whether a run edits its lines.
#pragma once

namespace symtab {

// True when line editing should be used: standard input and output are both terminals and
// TERM is not "dumb". A TERM the terminal database does not know is set to a stand-in it
// knows; with TERM unset Readline edits as on a dumb terminal.
bool lineEditingWanted();

}  // namespace symtab
