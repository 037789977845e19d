// Token reading: runs of separators skipped and runs of token bytes appended whole.
#include "token_reader.h"

#include "fd_stream.h"
#include "token_rule.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

using Traits = std::char_traits<char>;

// Where the first byte of `run` for which isTokenSpace() is `space` stands, or its size.
std::size_t firstWhere(std::string_view run, bool space)
{
    std::size_t at = 0;
    if (space) {
        // Eight bytes at a time up to the first below 0x21, where every separator is.
        constexpr std::uint64_t ones = 0x0101010101010101;
        for (; at + 8 <= run.size(); at += 8) {
            std::uint64_t word;
            std::memcpy(&word, run.data() + at, 8);
            const std::uint64_t low = (word - ones * 0x21) & ~word & ones * 0x80;
            if (low != 0) {
                at += static_cast<std::size_t>(std::countr_zero(low)) / 8;
                break;
            }
        }
    }
    while (at < run.size() && isTokenSpace(run[at]) != space) {
        ++at;
    }
    return at;
}

}  // namespace

TokenSource::TokenSource(std::streambuf& in)
    : any(in), ours(dynamic_cast<InputBuf*>(&in))
{
}

std::string_view TokenSource::ahead()
{
    if (ours != nullptr) {
        return ours->ahead();
    }
    const Traits::int_type c = any.sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) {
        return {};
    }
    peeked = Traits::to_char_type(c);
    return {&peeked, 1};
}

void TokenSource::take(std::size_t count)
{
    if (ours != nullptr) {
        ours->take(count);
        return;
    }
    for (; count > 0; --count) {
        any.sbumpc();
    }
}

bool readToken(TokenSource& in, std::string& token)
{
    token.clear();
    // Separators first, across as many runs as they take.
    std::string_view run = in.ahead();
    std::size_t start = firstWhere(run, false);
    while (start == run.size()) {
        if (run.empty()) {
            return false;
        }
        in.take(run.size());
        run = in.ahead();
        start = firstWhere(run, false);
    }
    in.take(start);
    run.remove_prefix(start);  // taking bytes leaves the rest of the run where it is
    // Then the token, up to the next separator or the end of input.
    while (true) {
        const std::size_t end = firstWhere(run, true);
        token.append(run.data(), end);
        in.take(end);
        if (end < run.size()) {
            return true;
        }
        run = in.ahead();
        if (run.empty()) {
            return true;
        }
    }
}
