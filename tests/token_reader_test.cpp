// Tokens read from a string stream byte by byte, and from the program's own input buffer in
// place, at capacities that put a refill at every point of a token or a run of separators.
#include "fd_stream.h"
#include "token_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

struct Case {
    std::string name;
    std::string input;
    std::vector<std::string> tokens;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<Case> cases()
{
    std::vector<Case> all = {
        {"Nothing", "", {}},
        {"OnlySeparators", " \t\n\r\v\f", {}},
        {"OneByte", "a", {"a"}},
        {"EverySeparator", "a b\tc\nd\re\vf\fg", {"a", "b", "c", "d", "e", "f", "g"}},
        {"RunsOfSeparators", "\n\n  ab \t\r\n cd  \n", {"ab", "cd"}},
        // Bytes below the space that are not separators, and bytes above 0x7F, are token bytes.
        {"OtherBytes", "a\0b \x01\x1f\x7f\x80\xa0\xff c\0 \0"s, {"a\0b"s, "\x01\x1f\x7f\x80\xa0\xff", "c\0"s, "\0"s}},
        {"ALongToken", std::string(100000, 'k') + " v", {std::string(100000, 'k'), "v"}},
        {"ALongRunOfSeparators", "a" + std::string(5000, ' ') + "b", {"a", "b"}},
    };
    // Tokens of every length up to 25, each starting at every place within an eight-byte word,
    // so that a separator stands at every place of a word that is scanned whole.
    Case lengths{"EveryLengthAtEveryPlace", "", {}};
    for (std::size_t place = 0; place < 8; ++place) {
        for (std::size_t length = 1; length <= 25; ++length) {
            std::string token(length, static_cast<char>('a' + length % 26));
            token.back() = static_cast<char>('0' + place);
            lengths.input += std::string(place + 1, place % 2 == 0 ? ' ' : '\t') + token;
            lengths.tokens.push_back(token);
        }
    }
    all.push_back(lengths);
    return all;
}

// Where the bytes come from: a string stream (0), or an input buffer of that many bytes over
// an in-memory file.
class TokenReaderTest : public ::testing::TestWithParam<std::tuple<Case, std::size_t>> {
protected:
    std::vector<std::string> tokensOf(const std::string& input)
    {
        std::unique_ptr<std::streambuf> source;
        const std::size_t capacity = std::get<1>(GetParam());
        int fd = -1;
        if (capacity == 0) {
            source = std::make_unique<std::stringbuf>(input);
        } else {
            fd = ::memfd_create("tokens", MFD_CLOEXEC);
            EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
            ::lseek(fd, 0, SEEK_SET);
            source = std::make_unique<FdInBuf>(fd, nullptr, capacity);
        }
        TokenSource in(*source);
        std::vector<std::string> tokens;
        for (std::string token; readToken(in, token);) {
            tokens.push_back(token);
        }
        if (fd >= 0) {
            ::close(fd);
        }
        return tokens;
    }
};

TEST_P(TokenReaderTest, SplitsAtSeparatorsOnlyAndKeepsEveryOtherByte)
{
    const Case& c = std::get<0>(GetParam());
    const std::vector<std::string> tokens = tokensOf(c.input);
    EXPECT_EQ(tokens.size(), c.tokens.size());
    EXPECT_TRUE(tokens == c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Sources, TokenReaderTest,
                         ::testing::Combine(::testing::ValuesIn(cases()),
                                            ::testing::Values(std::size_t{0}, std::size_t{1},
                                                              std::size_t{3}, std::size_t{8},
                                                              std::size_t{9}, std::size_t{65536})),
                         [](const auto& p) {
                             const std::size_t capacity = std::get<1>(p.param);
                             return std::get<0>(p.param).name +
                                    (capacity == 0 ? std::string("_StringStream")
                                                   : "_InPlace" + std::to_string(capacity));
                         });

TEST(TokenReader, NeverWaitsPastTheSeparatorAfterAToken)
{
    // At a terminal the separator ends a line, and reading past it would wait for the next
    // one. The pipe's writer stays open, so a read past the bytes written would block: the
    // alarm then ends the test.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], "ab\n", 3), 3);
    FdInBuf bytes(ends[0], nullptr, 64);
    TokenSource in(bytes);
    std::string token;
    ::alarm(20);
    const bool read = readToken(in, token);
    ::alarm(0);
    EXPECT_TRUE(read);
    EXPECT_EQ(token, "ab");
    EXPECT_EQ(in.ahead(), "\n");
    ::close(ends[0]);
    ::close(ends[1]);
}

}  // namespace
