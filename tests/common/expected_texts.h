// The console's fixed texts as the tests expect them, written out independently of the code.
#pragma once

#include <string>

inline const std::string banner =
    "Symbol Table\n"
    "Instructions:\n"
    "To insert: Enter a key string and then an integer value, separated by a space, then hit "
    "return.\n"
    "To Delete: Enter a key and the letter x , separated by a space, then hit return.\n"
    "To Get a value: Enter a key and the character ? , separated by a space, then hit "
    "return.\n";
inline const std::string keyPrompt = "key? ";
inline const std::string valPrompt = "val (or x, or ?) ";
