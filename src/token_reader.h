// Reading whitespace-separated tokens from a stream buffer, in place where it can be.
#pragma once

#include <streambuf>
#include <string>
#include <string_view>

class InputBuf;

// Where tokens come from: the program's own input buffers are scanned in place, a run of
// bytes at a time; any other stream buffer, such as a test's string stream, a byte at a time.
class TokenSource {
public:
    explicit TokenSource(std::streambuf& in);

    // The bytes not yet taken, refilled first when there are none: at least one, unless the
    // input has ended.
    std::string_view ahead();
    // Takes the first `count` bytes of what ahead() gave.
    void take(std::size_t count);

private:
    std::streambuf& any;
    InputBuf* const ours;
    char peeked = 0;
};

// Reads the next token into `token`, reusing its storage: skips separators, then takes every
// byte up to the next separator or the end of input. The separator after the token is left
// unread, so a token that ends a line never waits for the next one. False when input ends
// before a token starts.
bool readToken(TokenSource& in, std::string& token);
