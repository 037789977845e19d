// The table's listing through each of its sinks: a string stream, and the program's own
// descriptor buffer at sizes that listings meet at every offset.
#include "fd_out_buf.h"
#include "symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace symtab;

namespace {

// Where a listing goes: a string stream, or the program's own descriptor buffer, which copies
// a listing shorter than itself and writes a longer one straight through. That one is given a
// capacity of its own over an in-memory file, so that listings meet its end at every offset.
class ListingTest : public ::testing::TestWithParam<std::size_t> {
protected:
    ListingTest()
    {
        if (GetParam() != 0) {
            fd = ::memfd_create("listing", MFD_CLOEXEC);
            buffer = std::make_unique<FdOutBuf>(fd, GetParam());
            out.rdbuf(buffer.get());
        }
    }
    ~ListingTest() override
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    // Everything the table wrote since the last call.
    std::string written()
    {
        if (buffer == nullptr) {
            std::string bytes = staged.str();
            staged.str("");
            return bytes;
        }
        buffer->pubsync();
        EXPECT_EQ(buffer->error(), 0);
        std::string bytes(static_cast<std::size_t>(::lseek(fd, 0, SEEK_END)), '\0');
        EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        EXPECT_EQ(::ftruncate(fd, 0), 0);
        EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
        return bytes;
    }

    std::ostringstream staged;
    std::ostream& out = staged;
    SymbolTable table{out};

private:
    int fd = -1;
    std::unique_ptr<FdOutBuf> buffer;
};

TEST_P(ListingTest, KeysLongerThanAnyRoomAreWrittenWhole)
{
    const std::string huge(100000, 'k');
    std::string expected = "\n";
    for (int i = 0; i < 40; ++i) {
        const std::string key = (i % 7 == 0) ? huge + std::to_string(i) : "key" + std::to_string(i);
        table.insertKeyVal(key, -i * 1000003);
        expected.insert(0, key + ":" + std::to_string(-i * 1000003) + ", ");
    }
    written();
    table.printMe();
    EXPECT_EQ(written(), expected);
}

TEST_P(ListingTest, EntriesAtFullWidthCrossTheRoomAtEveryOffset)
{
    // Keys of every length from 1 to 61 with the widest numbers, so that across several fills
    // of the room the space left when an entry starts takes every value near an entry's size.
    std::string expected = "\n";
    for (int i = 0; i < 3000; ++i) {
        const std::string key = std::string(static_cast<std::size_t>(i % 61), static_cast<char>('a' + i % 26)) +
                                std::to_string(i);
        const std::int32_t value = (i % 2 == 0) ? std::numeric_limits<std::int32_t>::min()
                                                : -1000000000 - i;
        table.insertKeyVal(key, value);
        expected.insert(0, key + ":" + std::to_string(value) + ", ");
    }
    written();
    table.printMe();
    ASSERT_GT(expected.size(), 4u * 16384u);
    const std::string listed = written();
    EXPECT_TRUE(listed == expected) << "listing of " << listed.size() << " bytes differs";
}

TEST_P(ListingTest, EntriesThatFillTheRoomExactlyLeaveRoomForTheNewline)
{
    // Entries of 32 bytes at full width fill 16 KiB, and a room of 64 or 4096 bytes, to its
    // last byte; listings a byte shorter and longer end either side of that boundary.
    for (const std::size_t keyLength : {std::size_t{17}, std::size_t{18}, std::size_t{19}}) {
        SymbolTable fresh(out);
        std::string expected = "\n";
        for (int i = 0; i < 512; ++i) {
            std::string key = std::to_string(i);
            key.insert(0, keyLength - key.size(), 'k');
            fresh.insertKeyVal(key, std::numeric_limits<std::int32_t>::min());
            expected.insert(0, key + ":-2147483648, ");
        }
        written();
        fresh.printMe();
        EXPECT_TRUE(written() == expected) << "keys of " << keyLength << " bytes";
    }
}

TEST_P(ListingTest, EveryNumberWidthWithBothSigns)
{
    // Keys of 15, 16 and 17 bytes, either side of the longest that two words cover.
    std::string expected = "\n";
    std::int64_t power = 1;
    for (int width = 1; width <= 10; ++width, power *= 10) {
        for (const std::int64_t magnitude : {power, std::min<std::int64_t>(power * 10 - 1, 2147483647)}) {
            for (const std::int64_t value : {magnitude, -magnitude}) {
                const std::string key = std::string(static_cast<std::size_t>(15 + width % 3), 'q') +
                                        std::to_string(value);
                table.insertKeyVal(key, static_cast<std::int32_t>(value));
                expected.insert(0, key + ":" + std::to_string(value) + ", ");
            }
        }
    }
    written();
    table.printMe();
    EXPECT_EQ(written(), expected);
}

INSTANTIATE_TEST_SUITE_P(Sinks, ListingTest,
                         ::testing::Values(std::size_t{0}, std::size_t{64}, std::size_t{4096},
                                           std::size_t{16384}, std::size_t{65536}),
                         [](const ::testing::TestParamInfo<std::size_t>& p) {
                             return p.param == 0 ? std::string("StringStream")
                                                 : "Descriptor" + std::to_string(p.param);
                         });

}  // namespace
