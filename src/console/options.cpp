// Parses the command line with getopt_long: answers --help and --version, takes --strict,
// and rejects every other argument with a usage error.
#include "options.h"

#include "exit_status.h"
#include "fd_out_buf.h"
#include "fd_write.h"
#include "output.h"
#include "symtab_version.h"

#include <algorithm>
#include <getopt.h>
#include <ostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace symtab {

namespace {

// After the version, as GNU programs say it. The program's own code is under the MIT licence;
// a build that links GNU Readline is, as a whole, under Readline's GPL.
constexpr std::string_view licence =
    "Copyright (C) 2026-2027 the symtab developers\n"
#if SYMTAB_LINE_EDITING
    "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>,\n"
    "as this program links GNU Readline; its own code is also under the MIT License.\n"
#else
    "License MIT: <https://opensource.org/licenses/MIT>.\n"
#endif
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

constexpr std::string_view usage =
    "Usage: symtab [-s | --strict] [-h | --help | --version]\n"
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
    "error, and so is a key left without a value at the end of input; with --strict\n"
    "each is an error that ends the run before the command. The run ends at end of\n"
    "input, with status 0, or 1 if an entry did not fit in memory or --strict found\n"
    "an error.\n"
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
    "not \"dumb\". It is GNU Readline's, with its keys and the settings in ~/.inputrc\n"
    "(see man 3 readline). Tab completes a key from the table where a key is typed;\n"
    "a paste is taken as typed, each pasted line a line. Lines are kept for Up and\n"
    "Ctrl-R for this run only, and never saved.\n"
    "\n"
#else
    "At a terminal, Ctrl-D on an empty line ends the input, and Ctrl-C the run.\n"
    "\n"
    "Line editing: not built in (this symtab was built without GNU Readline).\n"
    "\n"
#endif
    "Example:\n"
    "  printf 'pear 7\\npear ?\\n' | symtab\n"
    "\n"
    "Options:\n"
    "  -s, --strict   a doubtful value or a key without a value is an error (status 1)\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  -              standard input, which is where commands come from anyway\n"
    "  --             end the options; symtab takes no other arguments\n"
    "Long options may be shortened to any prefix that names one option alone.\n";

// The options as getopt_long takes them; short ones are the same letters, and --version's
// value is a letter no short option has.
constexpr char shortOptions[] = "hs";
constexpr int versionOption = 'V';
constexpr option longOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"strict", no_argument, nullptr, 's'},
    {"version", no_argument, nullptr, versionOption},
    {nullptr, 0, nullptr, 0},
};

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
    standardError() << "symtab: " + std::string(complaint) + " '" + std::string(argument) + "'" +
                           std::string(hint) + "\nTry 'symtab --help' for more information.\n";
    return 2;
}

// The long options that `argument` (--name or --name=value) is a prefix of.
std::vector<std::string_view> candidatesOf(std::string_view argument)
{
    const std::string_view name = argument.substr(2, argument.find('=') - 2);
    std::vector<std::string_view> candidates;
    for (const option* o = longOptions; o->name != nullptr; ++o) {
        if (std::string_view(o->name).starts_with(name)) {
            candidates.emplace_back(o->name);
        }
    }
    return candidates;
}

// The usage error for the option getopt_long just refused. It has moved past a long option
// then, and names the letter of a short one in `optopt` (and of a long one given a value).
int badOption(char* const argv[])
{
    const std::string_view argument = argv[optind - 1];
    const bool isLong = optopt == 0 ||
                        (argument.starts_with("--") && argument.find('=') != std::string_view::npos);
    if (!isLong) {
        const char letter[] = {'-', static_cast<char>(optopt)};
        return usageError("unrecognized option", {letter, sizeof letter});
    }
    const std::vector<std::string_view> candidates = candidatesOf(argument);
    if (candidates.size() > 1) {
        std::string hint = " (could be";
        for (const std::string_view name : candidates) {
            hint += name == candidates.front() ? " --" : ", --";
            hint += name;
        }
        hint += ')';
        return usageError("ambiguous option", argument, hint);
    }
    if (!candidates.empty() && argument.find('=') != std::string_view::npos) {
        return usageError("unexpected value in option", argument);
    }
    return usageError("unrecognized option", argument);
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

std::optional<int> answerOptions(int argc, char* argv[], Doubts& doubts)
{
    char chosen = 0;  // the first of --help and --version decides
    opterr = 0;       // the messages are this program's own, each one whole line
    optind = 0;       // a fresh scan; as in GNU programs, options may follow operands
    for (int c; (c = getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1;) {
        if (c == '?') {
            return badOption(argv);
        }
        if (c == 's') {
            doubts = Doubts::fail;
        } else if (chosen == 0) {
            chosen = static_cast<char>(c);
        }
    }
    for (int i = optind; i < argc; ++i) {
        const std::string_view operand = argv[i];
        if (operand != "-") {
            // Most likely a file of commands, which symtab reads from standard input.
            return usageError("unexpected argument", operand,
                              ": commands come from standard input, as in symtab < " +
                                  shellWord(operand));
        }
    }
    if (chosen == 'h') {
        return writeAndFinish(usage);
    }
    if (chosen == versionOption) {
        return writeAndFinish("symtab " + std::string(symtabVersion) + "\n" +
                              std::string(licence));
    }
    return std::nullopt;
}

}  // namespace symtab
