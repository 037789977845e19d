// Whole writes to a file descriptor, and standard error as a stream of them: the one way the
// program's bytes reach a descriptor.
#pragma once

#include <ostream>
#include <string_view>

namespace symtab {

// Writes all of `bytes` to descriptor `fd`: retried across signals, from where a write cut
// short by one stopped, and waited through on a descriptor left non-blocking by another
// program. Returns 0, or the errno of the failure (EIO for a write that wrote nothing).
int writeFully(int fd, std::string_view bytes) noexcept;

// The same for `first` and then `second`, handed over together in one call where they fit.
int writeFully(int fd, std::string_view first, std::string_view second) noexcept;

// Where messages go: unbuffered, each piece one whole write, so that a message written in one
// piece is one line at once. Made at its first use, allocating nothing, so that it also
// reports memory running out at start-up.
std::ostream& standardError();

}  // namespace symtab
