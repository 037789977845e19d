// The descriptor buffer's writes: on a regular file each ends on a multiple of the capacity in
// the file, wherever the file stood, and no byte is lost or moved; a pipe is made deeper.
#include "fd_out_buf.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace symtab;

namespace {

std::size_t fileSize(int fd)
{
    struct stat status {};
    EXPECT_EQ(::fstat(fd, &status), 0);
    return static_cast<std::size_t>(status.st_size);
}

std::string contents(int fd)
{
    std::string bytes(fileSize(fd), '\0');
    EXPECT_EQ(::pread(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

struct Start {
    const char* name;
    std::string before;  // in the file already, written by someone else
    bool append;         // the buffer's descriptor is opened O_APPEND, its own offset at 0
};

class AlignedFileTest : public ::testing::TestWithParam<Start> {};

TEST_P(AlignedFileTest, EveryWriteButAFlushEndsOnABoundaryAndNoByteMoves)
{
    constexpr std::size_t capacity = 16;
    const int file = ::memfd_create("aligned", MFD_CLOEXEC);
    ASSERT_EQ(::write(file, GetParam().before.data(), GetParam().before.size()),
              static_cast<ssize_t>(GetParam().before.size()));
    int fd = file;
    if (GetParam().append) {
        fd = ::open(("/proc/self/fd/" + std::to_string(file)).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
    }
    std::string expected = GetParam().before;
    {
        FdOutBuf out(fd, capacity);
        std::size_t flushedAt = expected.size();  // where the last write that may stop short ended
        // Pieces of every size up to and past a few buffers, so that each meets the boundary at
        // every offset; now and then a flush, as before a read, which writes what is pending.
        for (std::size_t step = 0; step < 1000; ++step) {
            const std::string piece(step % 53, static_cast<char>('a' + step % 26));
            ASSERT_EQ(out.sputn(piece.data(), static_cast<std::streamsize>(piece.size())),
                      static_cast<std::streamsize>(piece.size()));
            ASSERT_EQ(out.sputc('\n'), '\n');  // a line's end is put alone
            expected += piece + '\n';
            const std::size_t now = fileSize(file);
            if (now != flushedAt) {
                ASSERT_EQ(now % capacity, 0U) << "piece " << step << " of " << piece.size();
            }
            if (step % 11 == 10) {
                ASSERT_EQ(out.pubsync(), 0);
                flushedAt = fileSize(file);
                ASSERT_EQ(flushedAt, expected.size());
            }
        }
        EXPECT_EQ(out.error(), 0);
    }
    EXPECT_TRUE(contents(file) == expected) << "bytes lost or moved";
    if (fd != file) {
        ::close(fd);
    }
    ::close(file);
}

INSTANTIATE_TEST_SUITE_P(
    Starts, AlignedFileTest,
    ::testing::Values(Start{"Empty", "", false}, Start{"AfterAnEcho", "hi\n", false},
                      Start{"AfterAWholeBuffer", std::string(16, 'e'), false},
                      Start{"Appended", "hello, world\n", true}),
    [](const ::testing::TestParamInfo<Start>& p) { return std::string(p.param.name); });

TEST(PipeDepth, APipeIsMadeDeepAndGetsTheLargerBuffer)
{
    constexpr int deep = 1024 * 1024;
    // As made, and made as deep or deeper by someone else (deeper only where this process may:
    // beyond /proc/sys/fs/pipe-max-size takes a privilege).
    for (const int before : {0, deep, 2 * deep}) {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        if (before != 0 && ::fcntl(ends[1], F_SETPIPE_SZ, before) < before) {
            ::close(ends[0]);
            ::close(ends[1]);
            continue;
        }
        EXPECT_EQ(FdOutBuf::capacityFor(ends[1]), 4 * FdOutBuf::defaultCapacity) << before;
        EXPECT_EQ(::fcntl(ends[1], F_GETPIPE_SZ), before != 0 ? before : deep) << "never shallower";
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

TEST(PipeDepth, OtherSinksKeepTheDefaultBuffer)
{
    const int file = ::memfd_create("sink", MFD_CLOEXEC);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(FdOutBuf::capacityFor(file), FdOutBuf::defaultCapacity);
    EXPECT_EQ(FdOutBuf::capacityFor(null), FdOutBuf::defaultCapacity);
    ::close(file);
    ::close(null);
}

}  // namespace
