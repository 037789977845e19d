// Command-line options: -s or --strict, -h or --help, --version, and usage errors for anything
// else.
#pragma once

#include "console.h"

#include <optional>
#include <string>
#include <string_view>

namespace symtab {

// The exit status when the arguments were an option answered here or a usage error;
// nothing when the interactive run should start, with `doubts` as the options ask.
std::optional<int> answerOptions(int argc, char* argv[], Doubts& doubts);

// `text` as one word for a POSIX shell: as it is when it holds only characters no shell
// treats specially, otherwise in single quotes.
std::string shellWord(std::string_view text);

}  // namespace symtab
