// Standard output and standard error as streams that hand every piece to the system at once,
// made at their first use: a program that never asks for them starts without them, and
// without the set-up of the standard library's own standard streams.
#pragma once

#include <ostream>

// Where a table's report lines go when its owner names no other stream.
std::ostream& standardOutput();
// Where messages go: each piece is one write, so a message written whole is one line at once.
std::ostream& standardError();
