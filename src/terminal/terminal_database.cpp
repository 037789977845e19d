// The terminal database's entry for TERM, read through the terminal library. Alone in its
// file, as the library's header defines a macro for every capability name.
#include "terminal_database.h"

#include "editor_library.h"
#include "line_bytes.h"

#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

#include <term.h>

static_assert(std::is_same_v<decltype(&::setupterm), decltype(EditorLibrary::setupterm)> &&
              std::is_same_v<decltype(&::tigetstr), decltype(EditorLibrary::tigetstr)> &&
              std::is_same_v<decltype(&::set_curterm), decltype(EditorLibrary::set_curterm)> &&
              std::is_same_v<decltype(&::del_curterm), decltype(EditorLibrary::del_curterm)>,
              "the terminal library's functions as the loader declares them");

namespace {

// Frees the entry that setupterm() loaded.
void releaseEntry()
{
    editorLibrary().del_curterm(editorLibrary().set_curterm(nullptr));
}

// Loads the database's entry for `term` as the current terminal: false, with nothing loaded,
// when the database has none.
bool loadEntry(const char* term)
{
    int status = 0;
    // OK is 0, in curses.h
    if (term == nullptr || editorLibrary().setupterm(term, STDOUT_FILENO, &status) != 0) {
        return false;
    }
    if (status != 1) {
        releaseEntry();
        return false;
    }
    return true;
}

}  // namespace

// Without an entry libedit falls back to a dumb terminal and says so on standard error, so
// the editor is set up only for a terminal the database knows, TERM's own or a stand-in.
bool terminalIsKnown(const char* term)
{
    if (!loadEntry(term)) {
        return false;
    }
    releaseEntry();  // libedit reads the entry again for itself
    return true;
}

std::vector<std::wstring> terminalFunctionKeys(const char* term)
{
    std::vector<std::wstring> keys;
    if (!loadEntry(term)) {
        return keys;
    }
    std::vector<std::string> names = {"kich1", "kpp", "knp", "kcbt", "kb2", "kbeg"};
    for (int f = 1; f <= 63; ++f) {
        names.push_back("kf" + std::to_string(f));
    }
    for (const std::string& name : names) {
        const char* sequence = editorLibrary().tigetstr(name.c_str());
        // Absent, cancelled (-1), or a single byte, which is a key of its own.
        if (sequence != nullptr && sequence != reinterpret_cast<char*>(-1) &&
            sequence[0] == '\033' && sequence[1] != '\0') {
            keys.push_back(decodeBytes(sequence));
        }
    }
    releaseEntry();
    return keys;
}
