// Answers --help and --version, and rejects every other argument with a usage error.
#include "options.h"

#include "fd_out_buf.h"
#include "output.h"
#include "run_end.h"
#include "symtab_version.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::string_view usage =
    "Usage: symtab [-h | --help | --version]\n"
    "\n"
    "Keep a symbol table of text keys and 32-bit signed integers in memory for one\n"
    "run. Commands are read from standard input as pairs of whitespace-separated\n"
    "tokens:\n"
    "\n"
    "  KEY NUMBER   insert KEY with NUMBER, or overwrite its value\n"
    "  KEY x        delete KEY\n"
    "  KEY ?        look KEY up\n"
    "\n"
    "After every command symtab reports what it did and lists the whole table on one\n"
    "line, newest entry first. Numbers beyond the 32-bit range saturate to its ends;\n"
    "such a value, or one that is not wholly a number, is warned about on standard\n"
    "error. The run ends at end of input, with status 0, or 1 if an entry did not fit\n"
    "in memory.\n"
    "\n"
#if SYMTAB_LINE_EDITING
    "At a terminal:\n"
    "  Ctrl-D on an empty line ends the input, and with it the run\n"
    "  Ctrl-C throws away the line, a search, a question or --More--, and asks again\n"
    "  Ctrl-C at the value prompt on an empty line takes back the key typed before\n"
    "  Ctrl-C at the key prompt on an empty line ends the run at once if the table is\n"
    "  empty; otherwise it says how to end the run, and a second Ctrl-C ends it\n"
    "\n"
    "Line editing is on when standard input and output are both terminals and TERM is\n"
    "set and not \"dumb\"; a terminal the database does not know is driven as xterm.\n"
    "Left, Right, Home, End, Backspace, Delete, Ctrl-A, Ctrl-E, Ctrl-W and Ctrl-K\n"
    "edit the line, Ctrl-U deletes back to its start, and Ctrl-D deletes the\n"
    "character under the cursor. Alt-b, Alt-f, Alt-d and Alt-Backspace move and\n"
    "delete by words, which end at punctuation. Ctrl-Y puts back what was deleted,\n"
    "and Alt-y after it what was deleted before. Ctrl-_ undoes, Alt-t swaps two\n"
    "words, and Alt-. inserts the last word of the line before (again, of the line\n"
    "before that). Up and Down recall the lines of this run, which are never saved;\n"
    "Ctrl-R and Ctrl-S search them (Ctrl-S with flow control off: stty -ixon), and\n"
    "Ctrl-G puts back the line as it was. Tab completes a key from the table, and a\n"
    "second Tab lists the keys that match, in columns, asking first when there are\n"
    "more than 100 and stopping at --More-- after each screen. A pasted Tab separates\n"
    "tokens.\n"
    "Enter on an empty line shows the prompt again.\n"
    "\n"
#else
    "At a terminal, Ctrl-D on an empty line ends the input, and Ctrl-C the run.\n"
    "\n"
    "Line editing: not built in (this symtab was built without libedit).\n"
    "\n"
#endif
    "Example:\n"
    "  printf 'pear 7\\npear ?\\n' | symtab\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "  --           end the options; symtab takes no other arguments\n";

int writeAndFinish(std::string_view text)
{
    FdOutBuf outBuf(STDOUT_FILENO);
    if (!outBuf.ready()) {
        throw std::bad_alloc();
    }
    std::ostream out(&outBuf);
    writeText(out, text);
    return finishOutput(0, outBuf);
}

int usageError(std::string_view complaint, std::string_view argument, std::string_view hint = {})
{
    writeErrorMessage("symtab: " + std::string(complaint) + " '" + std::string(argument) + "'" +
                      std::string(hint) + "\nTry 'symtab --help' for more information.\n");
    return 2;
}

}  // namespace

std::string shellWord(std::string_view text)
{
    const auto plain = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
    };
    if (!text.empty() && std::all_of(text.begin(), text.end(), plain)) {
        return std::string(text);
    }
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::optional<int> answerOptions(int argc, const char* const argv[])
{
    std::string_view chosen;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const bool looksLikeOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        if (looksLikeOption && argument == "--") {
            optionsEnded = true;
        } else if (looksLikeOption && (argument == "--help" || argument == "-h")) {
            chosen = chosen.empty() ? "--help" : chosen;
        } else if (looksLikeOption && argument == "--version") {
            chosen = chosen.empty() ? argument : chosen;
        } else if (looksLikeOption) {
            return usageError("unrecognized option", argument);
        } else {
            // Most likely a file of commands, which symtab reads from standard input.
            return usageError("unexpected argument", argument,
                              ": commands come from standard input, as in symtab < " +
                                  shellWord(argument));
        }
    }
    if (chosen == "--help") {
        return writeAndFinish(usage);
    }
    if (chosen == "--version") {
        return writeAndFinish("symtab " + std::string(symtabVersion) + "\n");
    }
    return std::nullopt;
}
