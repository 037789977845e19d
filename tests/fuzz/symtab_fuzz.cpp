// Differential fuzz target: the console's whole output for arbitrary input bytes must match a
// small model of its rules written here from scratch, through string streams and through the
// program's own buffers; the listing line the table keeps must match a listing rendered from
// its list after every command; and the decimal formatter must match the standard library's.
#include "console.h"
#include "decimal.h"
#include "expected_texts.h"
#include "fd_in_buf.h"
#include "fd_out_buf.h"
#include "symbol_table.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace symtab;

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The input's tokens; a byte-order mark as its very first bytes is no part of them.
std::vector<std::string> splitTokens(const std::string& input)
{
    std::vector<std::string> tokens;
    std::string current;
    const std::string_view mark = "\xEF\xBB\xBF";
    const std::size_t from = std::string_view(input).starts_with(mark) ? mark.size() : 0;
    for (char c : std::string_view(input).substr(from)) {
        if (!isSeparator(c)) {
            current += c;
        } else if (!current.empty()) {
            tokens.push_back(std::move(current));
            current.clear();
        }
    }
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

// The platform's own conversion, clamped to 32 bits.
std::int32_t modelNumber(const std::string& token)
{
    const long long wide = std::strtoll(token.c_str(), nullptr, 10);
    if (wide > INT32_MAX) {
        return INT32_MAX;
    }
    return static_cast<std::int32_t>(wide < INT32_MIN ? INT32_MIN : wide);
}

// Whether the platform's conversion leaves doubt: it stopped before the end, or the number
// is beyond 32 bits. Such a value is warned about.
bool modelDoubts(const std::string& token)
{
    char* end = nullptr;
    errno = 0;
    const long long wide = std::strtoll(token.c_str(), &end, 10);
    return end != token.c_str() + token.size() || end == token.c_str() || errno == ERANGE ||
           wide > INT32_MAX || wide < INT32_MIN;
}

// The start of each warning the console writes for `input`, in order.
std::vector<std::string> modelWarnings(const std::string& input)
{
    std::vector<std::string> warnings;
    const std::vector<std::string> tokens = splitTokens(input);
    std::size_t at = 0;
    for (; at + 1 < tokens.size(); at += 2) {
        const std::string& value = tokens[at + 1];
        if (value != "x" && value != "?" && modelDoubts(value)) {
            warnings.push_back("symtab: warning: value \"" + value + "\"");
        }
    }
    if (at < tokens.size()) {
        warnings.push_back("symtab: warning: key \"" + tokens[at] + "\"");
    }
    return warnings;
}

// Whether `err` is exactly one line for each of `warnings`, each starting as it says.
bool warnedAsModelled(const std::string& err, const std::vector<std::string>& warnings)
{
    std::size_t at = 0;
    for (const std::string& warning : warnings) {
        const std::size_t end = err.find('\n', at);
        if (end == std::string::npos || err.compare(at, warning.size(), warning) != 0 ||
            end < at + warning.size()) {
            return false;
        }
        at = end + 1;
    }
    return at == err.size();
}

std::string modelOutput(const std::string& input)
{
    std::string out = banner;
    std::vector<std::pair<std::string, std::int32_t>> entries;  // newest first
    const auto find = [&entries](const std::string& key) {
        auto it = entries.begin();
        while (it != entries.end() && it->first != key) {
            ++it;
        }
        return it;
    };
    const std::vector<std::string> tokens = splitTokens(input);
    std::size_t at = 0;
    for (; at + 1 < tokens.size(); at += 2) {
        const std::string& key = tokens[at];
        const std::string& value = tokens[at + 1];
        out += keyPrompt + valPrompt;
        const auto found = find(key);
        if (value == "x") {
            if (found == entries.end()) {
                out += " key " + key + " not found. Abort Delete.\n";
            } else {
                out += "Delete key " + key + ":" + std::to_string(found->second) + "\n";
                entries.erase(found);
            }
        } else if (value == "?") {
            out += found == entries.end()
                       ? "Key " + key + " was not found.\n"
                       : "Found key " + key + " with value == " + std::to_string(found->second) + "\n";
        } else {
            const std::int32_t number = modelNumber(value);
            if (found == entries.end()) {
                out += "Inserting key:val " + key + ":" + std::to_string(number) + "\n";
                entries.insert(entries.begin(), {key, number});
            } else {
                out += "Overwrote key " + key + " with value new value = " +
                       std::to_string(number) + "\n";
                found->second = number;
            }
        }
        for (const auto& [entryKey, entryValue] : entries) {
            out += entryKey + ":" + std::to_string(entryValue) + ", ";
        }
        out += "\n";
    }
    out += at < tokens.size() ? keyPrompt + valPrompt + "\n" : keyPrompt + "\n";
    return out;
}

// The console's output through the program's own descriptor buffers, small ones, so that
// tokens meet the end of the input buffer and listings the end of the output buffer at every
// offset.
std::string throughDescriptors(const std::string& input)
{
    const int inFd = ::memfd_create("fuzz-in", MFD_CLOEXEC);
    const int outFd = ::memfd_create("fuzz-out", MFD_CLOEXEC);
    if (inFd < 0 || outFd < 0 ||
        ::write(inFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        std::abort();
    }
    ::lseek(inFd, 0, SEEK_SET);
    {
        FdOutBuf outBuffer(outFd, 97);
        FdInBuf inBuffer(inFd, &outBuffer, 13);
        std::ostream out(&outBuffer);
        std::istream in(&inBuffer);
        std::ostringstream err;
        runConsole(in, out, err);
    }
    std::string bytes(static_cast<std::size_t>(::lseek(outFd, 0, SEEK_END)), '\0');
    const bool whole = ::pread(outFd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    ::close(inFd);
    ::close(outFd);
    return whole ? bytes : std::string();
}

// The tokens as commands on a table of their own: after each, the line the table lists must
// be the one its entries, walked from the newest, give.
bool lineFollowsTheList(const std::string& input)
{
    std::ostringstream log;
    SymbolTable table(log);
    const std::vector<std::string> tokens = splitTokens(input);
    for (std::size_t at = 0; at + 1 < tokens.size(); at += 2) {
        if (tokens[at + 1] == "x") {
            table.deleteKey(tokens[at]);
        } else if (tokens[at + 1] != "?") {
            ValueDoubt doubt = ValueDoubt::none;
            table.insertKeyVal(tokens[at], parseValue(tokens[at + 1], doubt));
        }
        std::string rendered;
        for (const Node* node = table.first(); node != nullptr; node = node->next.get()) {
            rendered += node->key + ":" + std::to_string(node->value) + ", ";
        }
        log.str("");
        table.printMe();
        if (log.str() != rendered + "\n") {
            return false;
        }
    }
    return true;
}

// Each four bytes of the input as a number: the formatter must agree with the library's.
bool numbersMatchToChars(const std::uint8_t* data, std::size_t size)
{
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::int32_t value;
        std::memcpy(&value, data + at, 4);
        char ours[maxDecimalSize];
        char theirs[16];
        const char* ourEnd = writeDecimal(ours, value);
        const char* theirEnd = std::to_chars(theirs, theirs + sizeof theirs, value).ptr;
        if (std::string_view(ours, static_cast<std::size_t>(ourEnd - ours)) !=
            std::string_view(theirs, static_cast<std::size_t>(theirEnd - theirs))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runConsole(in, out, err);
    const std::string model = modelOutput(input);
    if (status != 0 || !warnedAsModelled(err.str(), modelWarnings(input)) || out.str() != model) {
        std::fprintf(stderr, "console and model differ (status %d)\n", status);
        std::abort();
    }
    if (throughDescriptors(input) != model) {
        std::fprintf(stderr, "the output through the descriptor buffers differs from the model\n");
        std::abort();
    }
    if (!lineFollowsTheList(input)) {
        std::fprintf(stderr, "the listing line differs from the list\n");
        std::abort();
    }
    if (!numbersMatchToChars(data, size)) {
        std::fprintf(stderr, "the decimal formatter differs from std::to_chars\n");
        std::abort();
    }
    return 0;
}
