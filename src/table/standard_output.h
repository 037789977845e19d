// The one way bytes reach a descriptor, and standard output and standard error as streams
// that hand every piece to it at once, made at their first use: a program that never asks for
// them starts without them, and without the set-up of the standard library's own streams.
#pragma once

#include <ostream>
#include <string_view>

// Writes all of `bytes` to descriptor `fd`: retried across signals, from where a write cut
// short by one stopped, and waited through on a descriptor left non-blocking by another
// program. Returns 0, or the errno of the failure (EIO for a write that wrote nothing).
int writeFully(int fd, std::string_view bytes) noexcept;

// The same for `first` and then `second`, handed over together in one call where they fit.
int writeFully(int fd, std::string_view first, std::string_view second) noexcept;

// Where a table's report lines go when its owner names no other stream.
std::ostream& standardOutput();
// Where messages go: each piece is one write, so a message written whole is one line at once.
std::ostream& standardError();
