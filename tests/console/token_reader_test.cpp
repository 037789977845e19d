// Token reading: the word-at-a-time scan against the byte rule, and tokens read in place from
// an input buffer whose every refill reuses the same storage, against any other stream buffer.
#include "fd_in_buf.h"
#include "token_reader.h"
#include "token_rule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace symtab;

using namespace std::string_literals;

namespace {

// What tokenRun() must give: the bytes up to the first of the six separators.
std::size_t tokenRunByteByByte(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size() && !isTokenSpace(bytes[at])) {
        ++at;
    }
    return at;
}

TEST(TokenRun, EndsAtTheFirstSeparatorWhateverTheByteAndWherever)
{
    // Every byte at every place of runs shorter and longer than a word, and at the ends of
    // the words within them: a separator ends the run there, any other byte belongs to it.
    for (std::size_t length = 0; length <= 20; ++length) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string bytes(length, 'k');
                bytes[place] = static_cast<char>(byte);
                ASSERT_EQ(tokenRun(bytes), tokenRunByteByByte(bytes))
                    << "byte " << byte << " at " << place << " of " << length;
            }
        }
    }
    // A control byte, which the word test stops at too, then a separator anywhere after it.
    for (const char control : {'\x01', '\x08', '\x0e', '\x1f', ' '}) {
        for (std::size_t first = 0; first < 20; ++first) {
            for (std::size_t second = first + 1; second < 20; ++second) {
                std::string bytes(20, 'k');
                bytes[first] = control;
                bytes[second] = '\n';
                ASSERT_EQ(tokenRun(bytes), tokenRunByteByByte(bytes))
                    << int{control} << " at " << first << ", newline at " << second;
            }
        }
    }
}

TEST(TokenRun, ReadsOnlyTheBytesItIsGiven)
{
    // A separator just past the view's end is not the view's.
    const std::string bytes = "abcdefghijklmnop q";
    for (std::size_t length = 0; length <= 16; ++length) {
        EXPECT_EQ(tokenRun(std::string_view(bytes).substr(0, length)), length);
    }
    EXPECT_EQ(tokenRun("\x01\x1f\x7f\x80\xff\x21 "s), 6U);
    EXPECT_EQ(spaceRun(" \t\n\r\v\f\x01"), 6U);
}

// An input buffer that hands out `chunks` one refill at a time, each copied into the same
// storage, as a buffer reading a descriptor does: bytes lent before a refill are overwritten.
class ChunkedInput : public InputBuf {
public:
    explicit ChunkedInput(std::vector<std::string> chunks_) : chunks(std::move(chunks_)) {}

    std::size_t refills = 0;

protected:
    int_type refill() override
    {
        if (refills == chunks.size()) {
            return endInput(0);
        }
        const std::string& chunk = chunks[refills++];
        storage.assign(64, '#');
        std::memcpy(storage.data(), chunk.data(), chunk.size());
        setg(storage.data(), storage.data(), storage.data() + chunk.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    std::vector<std::string> chunks;
    std::string storage;
};

std::vector<std::string> tokensOf(std::streambuf& in)
{
    TokenReader reader(in);
    std::vector<std::string> tokens;
    Token token;
    while (reader.read(token)) {
        tokens.emplace_back(token.text);
    }
    return tokens;
}

struct Chunking {
    std::vector<std::string> chunks;
    std::vector<std::string> tokens;
};

void PrintTo(const Chunking& c, std::ostream* out)
{
    for (const std::string& chunk : c.chunks) {
        *out << '[' << chunk << ']';
    }
}

class TokensAcrossRefills : public ::testing::TestWithParam<Chunking> {};

TEST_P(TokensAcrossRefills, AreTheSameInPlaceAsReadAByteAtATime)
{
    ChunkedInput chunked(GetParam().chunks);
    EXPECT_EQ(tokensOf(chunked), GetParam().tokens) << "in place";
    std::string whole;
    for (const std::string& chunk : GetParam().chunks) {
        whole += chunk;
    }
    std::istringstream plain(whole);
    EXPECT_EQ(tokensOf(*plain.rdbuf()), GetParam().tokens) << "a byte at a time";
}

INSTANTIATE_TEST_SUITE_P(
    Chunkings, TokensAcrossRefills,
    ::testing::Values(Chunking{{}, {}}, Chunking{{" \n\t"}, {}}, Chunking{{" ", "\n", ""}, {}},
                      Chunking{{"pear 7\n"}, {"pear", "7"}},
                      Chunking{{"pe", "ar 7\n"}, {"pear", "7"}},
                      Chunking{{"p", "e", "a", "r", " ", "7"}, {"pear", "7"}},
                      Chunking{{"pear", " 7", "\n"}, {"pear", "7"}},
                      Chunking{{"pear ", "   ", "\t7"}, {"pear", "7"}},
                      Chunking{{"a longer key than a word", "s\x01\xff ?"},
                               {"a", "longer", "key", "than", "a", "words\x01\xff", "?"}},
                      Chunking{{"\0k\0 x"s}, {"\0k\0"s, "x"}},
                      // A byte-order mark first is skipped wherever a refill cuts it, in place
                      // or in a token put together; a second one, or one after a space, stays.
                      Chunking{{"\xEF\xBB\xBFpear 7"}, {"pear", "7"}},
                      Chunking{{"\xEF", "\xBB", "\xBF", "pear 7"}, {"pear", "7"}},
                      Chunking{{"\xEF\xBB\xBFpe", "ar 7"}, {"pear", "7"}},
                      Chunking{{"\xEF\xBB", "\xBF\n", "7"}, {"7"}},
                      Chunking{{"\xEF\xBB\xBF", "\xEF\xBB\xBF 7"}, {"\xEF\xBB\xBF", "7"}},
                      Chunking{{" ", "\xEF\xBB\xBFk"}, {"\xEF\xBB\xBFk"}}));

struct Commands {
    std::vector<std::string> chunks;
    std::vector<std::pair<std::string, std::string>> keysAndValues;
};

void PrintTo(const Commands& c, std::ostream* out)
{
    PrintTo(Chunking{c.chunks, {}}, out);
}

class HeldKeys : public ::testing::TestWithParam<Commands> {};

TEST_P(HeldKeys, OutliveTheRefillsThatReplaceTheirBytes)
{
    // As the console reads: a key, held while its value is read.
    ChunkedInput chunked(GetParam().chunks);
    TokenReader reader(chunked);
    Token key;
    Token value;
    for (const auto& [expectedKey, expectedValue] : GetParam().keysAndValues) {
        ASSERT_TRUE(reader.read(key));
        reader.hold(key);
        ASSERT_TRUE(reader.read(value));
        EXPECT_EQ(key.text, expectedKey);
        EXPECT_EQ(value.text, expectedValue);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Chunkings, HeldKeys,
    ::testing::Values(
        // The key lies in place in the first chunk; reading the value refills over it.
        Commands{{"pear ", "7\n"}, {{"pear", "7"}}},
        // The key was put together across a refill.
        Commands{{"pe", "ar 7\n"}, {{"pear", "7"}}},
        // The held key is read again, and the new one spans a refill.
        Commands{{"a 1 b", "c 2\n"}, {{"a", "1"}, {"bc", "2"}}},
        Commands{{"fig 2 pear", " 7\n"}, {{"fig", "2"}, {"pear", "7"}}}));

TEST(TokenReader, TheByteAfterATokenIsPeekedAtNotWaitedFor)
{
    // A line typed at a terminal: its tokens are read without asking for the next line.
    ChunkedInput chunked({"pear 7\n", "fig 2\n"});
    TokenReader reader(chunked);
    Token token;
    ASSERT_TRUE(reader.read(token));
    ASSERT_TRUE(reader.read(token));
    EXPECT_EQ(token.text, "7");
    EXPECT_EQ(chunked.refills, 1U);
}

}  // namespace
