// Command-line options: --help, --version, and usage errors for anything else.
#pragma once

#include <optional>

// The exit status when the arguments were an option answered here or a usage error;
// nothing when the interactive run should start.
std::optional<int> answerOptions(int argc, const char* const argv[]);
