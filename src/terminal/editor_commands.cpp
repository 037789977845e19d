// The program's own keys in Readline: Tab from the table's keys, a paste taken a line at a
// time, and escape sequences that nothing binds typing nothing.
#include "editor_commands.h"

#include "console.h"
#include "editor_state.h"
#include "token_rule.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include <readline/readline.h>

namespace symtab {

namespace {

constexpr char tokenSpaces[] = " \t\n\r\v\f";

// The next key with the word being completed: the keys of the table that begin with it, one
// per call, each in memory Readline frees; null after the last.
char* nextMatch(const char* word, int first)
{
    static std::vector<std::string_view> matches;
    static std::size_t next = 0;
    if (first == 0) {
        next = 0;
        matches.clear();
        try {
            if (editorState.keys != nullptr) {
                matches = editorState.keys->startingWith(word);
            }
        } catch (const std::bad_alloc&) {
            return nullptr;  // not through Readline: no match, as when strndup() fails
        }
    }
    if (next == matches.size()) {
        return nullptr;
    }
    const std::string_view key = matches[next++];
    return strndup(key.data(), key.size());
}

// Whether the word that starts at `start` is a value: the console's tokens alternate key and
// value, beginning with a value while a key is pending.
bool isValueWord(int start)
{
    const std::string_view before(rl_line_buffer, static_cast<std::size_t>(start));
    std::size_t words = 0;
    for (std::size_t at = spaceRun(before); at < before.size();) {
        at += tokenRun(before.substr(at));
        at += spaceRun(before.substr(at));
        ++words;
    }
    return (words + (editorState.keyPending ? 1 : 0)) % 2 == 1;
}

// Tab: a key from the table, where a key is typed. On a value nothing matches, and the bell
// rings.
char** completeKey(const char* word, int start, int)
{
    rl_attempted_completion_over = 1;  // never file names
    if (isValueWord(start)) {
        return nullptr;
    }
    return rl_completion_matches(word, nextMatch);
}

// A bracketed paste: its text goes into the line as typed, a Tab in it a separator, and each
// newline in it ends the line as Enter does; the rest of the paste then comes again as a
// paste of its own, at the next line.
int pasteLines(int, int)
{
    constexpr std::string_view endMark = "\033[201~";
    std::string text;
    std::size_t matched = 0;  // how much of the end mark has come
    while (true) {
        const int c = rl_read_key();
        if (c < 0) {
            break;  // input ended or a Ctrl-C took the line
        }
        if (static_cast<char>(c) == endMark[matched]) {
            if (++matched == endMark.size()) {
                break;
            }
            continue;
        }
        // What matched is text after all, and the character that broke the match may itself
        // begin the mark: only its first character, the Escape, occurs in it once.
        text.append(endMark.substr(0, matched));
        matched = c == endMark[0] ? 1 : 0;
        if (matched == 1) {
            continue;
        }
        if (c == '\r' || c == '\n') {
            rl_insert_text(text.c_str());
            editorState.pasteGoesOn = true;
            return rl_newline(1, '\n');
        }
        if (c != '\0') {
            text.push_back(static_cast<char>(c));  // a NUL cannot stand in Readline's line
        }
    }
    rl_insert_text(text.c_str());
    return 0;
}

}  // namespace

void bindEditorKeys()
{
    rl_completer_word_break_characters = const_cast<char*>(tokenSpaces);
    rl_basic_word_break_characters = const_cast<char*>(tokenSpaces);
    rl_completer_quote_characters = nullptr;
    rl_attempted_completion_function = completeKey;
    rl_add_defun("symtab-paste", pasteLines, -1);
    for (const char* name : {"emacs", "vi-insert", "vi-command"}) {
        Keymap keys = rl_get_keymap_by_name(name);
        rl_bind_keyseq_in_map("\033[200~", pasteLines, keys);
        // A key whose sequence nothing binds (F5, Insert, Page Up, a modified cursor key) is
        // read whole and dropped, rather than typing its tail; "ESC [ [" is the Linux
        // console's, and an Escape before a sequence is Alt with that key.
        for (const char* lead : {"\033[", "\033O", "\033[[", "\033\033[", "\033\033O"}) {
            rl_bind_keyseq_in_map(lead, rl_skip_csi_sequence, keys);
        }
    }
}

}  // namespace symtab
