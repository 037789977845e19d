// The line editor's byte decoding: every byte kept, in the C locale and in UTF-8, including
// bytes that are no character and sequences cut short.
#include "line_bytes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>

namespace {

// Runs a test in one locale's character set and puts the test process's own back after it.
class LineBytesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        saved = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, GetParam()), nullptr) << GetParam();
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved.c_str()); }

private:
    std::string saved;
};

TEST_P(LineBytesTest, EveryByteComesBackAsItself)
{
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        EXPECT_EQ(encodeLine(decodeBytes(byte)), byte) << value;
        EXPECT_EQ(encodeLine(decodeBytes("a" + byte + " b")), "a" + byte + " b") << value;
    }
}

TEST_P(LineBytesTest, AnyBytesComeBackAsThemselves)
{
    std::mt19937 random(20261221);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes;
        for (int n = length(random); n > 0; --n) {
            bytes.push_back(static_cast<char>(byte(random)));
        }
        ASSERT_EQ(encodeLine(decodeBytes(bytes)), bytes);
    }
}

TEST_P(LineBytesTest, AByteThatBreaksASequenceOffIsDecodedAfresh)
{
    // Each case: the bytes, and how many characters the editor sees. A separator after a
    // broken sequence stays a separator, so that two tokens are never merged.
    struct Case {
        std::string bytes;
        std::wstring::size_type characters;
    };
    const bool utf8 = std::string(GetParam()).find("UTF-8") != std::string::npos;
    const Case cases[] = {
        {"caf\xe9 5", 6},                 // Latin-1 é: one escape either way
        {"\xe2\x82 x", 4},                // a three-byte sequence cut short by a space
        {"\xe2\x82\xe2\x82\xac", utf8 ? 3u : 5u},  // cut short by the start of a whole "€"
        {"\x85", 1},                      // a lone C1 byte
        {"\xed\xb2\x80", 3},              // an encoded surrogate is no character either
    };
    for (const Case& c : cases) {
        const std::wstring line = decodeBytes(c.bytes);
        EXPECT_EQ(line.size(), c.characters) << c.bytes;
        EXPECT_EQ(encodeLine(line), c.bytes);
    }
    const std::wstring broken = decodeBytes("caf\xe9 5");
    EXPECT_EQ(broken[4], L' ') << "the space after a broken sequence is kept";
}

TEST_P(LineBytesTest, WholeCharactersAreCharacters)
{
    const std::wstring line = decodeBytes("cr\xc3\xa8me");
    const bool utf8 = std::string(GetParam()).find("UTF-8") != std::string::npos;
    EXPECT_EQ(line.size(), utf8 ? 5u : 6u);
    if (utf8) {
        EXPECT_EQ(line[2], L'\u00e8');
    } else {
        EXPECT_TRUE(isByteEscape(line[2]) && isByteEscape(line[3]));
    }
}

TEST_P(LineBytesTest, ASequenceLeftUnfinishedIsKeptAtTheEnd)
{
    std::wstring line;
    ByteDecoder decoder;
    decoder.feed('k', line);
    decoder.feed('\xe2', line);
    decoder.feed('\x82', line);
    if (std::string(GetParam()).find("UTF-8") != std::string::npos) {
        EXPECT_EQ(line.size(), 1u) << "nothing for a sequence still going on";
    }
    decoder.finish(line);
    EXPECT_EQ(encodeLine(line), "k\xe2\x82");
}

INSTANTIATE_TEST_SUITE_P(Locales, LineBytesTest, ::testing::Values("C", "C.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param) == "C" ? std::string("C") : std::string("Utf8");
                         });

}  // namespace
