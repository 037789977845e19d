// Token reading: spaces skipped, a token's bytes found in place, copied only when they must be.
#include "token_reader.h"

namespace symtab {

namespace {

using Traits = std::char_traits<char>;

}  // namespace

TokenReader::TokenReader(std::streambuf& in_) : in(in_), own(dynamic_cast<InputBuf*>(&in_)) {}

std::string_view TokenReader::refilled()
{
    // A refill, or another stream buffer's next byte, replaces the bytes lent before.
    if (held != nullptr && held->text.data() != held->copy.data()) {
        held->copy.assign(held->text);
        held->text = held->copy;
    }
    held = nullptr;
    const Traits::int_type c = in.sgetc();
    if (Traits::eq_int_type(c, Traits::eof())) {
        return {};
    }
    if (own != nullptr) {
        return own->pending();
    }
    lone = Traits::to_char_type(c);
    return {&lone, 1};
}

bool TokenReader::readFirst(Token& token)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    atStart = false;
    const std::string_view first = ready();
    const bool markCanStart = !first.empty() && !isTokenSpace(first.front());
    if (!read(token)) {
        return false;
    }
    if (!markCanStart || !token.text.starts_with(byteOrderMark)) {
        return true;
    }
    if (token.text.data() == token.copy.data()) {
        token.copy.erase(0, byteOrderMark.size());
        token.text = token.copy;
    } else {
        token.text.remove_prefix(byteOrderMark.size());
    }
    return !token.text.empty() || read(token);  // the mark stood alone
}

bool TokenReader::readAcrossRefills(Token& token)
{
    std::string_view bytes = ready();
    std::size_t spaces = spaceRun(bytes);
    while (spaces == bytes.size()) {
        if (bytes.empty()) {
            return false;
        }
        take(spaces);
        bytes = ready();
        spaces = spaceRun(bytes);
    }
    bytes.remove_prefix(spaces);
    std::size_t length = tokenRun(bytes);
    take(spaces + length);
    if (length < bytes.size()) {
        token.text = bytes.substr(0, length);
        return true;
    }
    // The token reaches the end of the bytes ready: what follows comes with a refill.
    token.copy.assign(bytes.data(), length);
    while (length == bytes.size()) {
        bytes = ready();
        if (bytes.empty()) {
            break;
        }
        length = tokenRun(bytes);
        token.copy.append(bytes.data(), length);
        take(length);
    }
    token.text = token.copy;
    return true;
}

}  // namespace symtab
