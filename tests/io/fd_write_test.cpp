// Standard error as a stream: each piece goes straight to descriptor 2, whole.
#include "fd_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace symtab;

namespace {

// What `write` sends to descriptor `fd` while it runs, caught in an in-memory file.
template <typename Write>
std::string caught(int fd, const Write& write)
{
    std::fflush(nullptr);
    const int file = ::memfd_create("caught", MFD_CLOEXEC);
    const int saved = ::dup(fd);
    ::dup2(file, fd);
    write();
    ::dup2(saved, fd);
    ::close(saved);
    std::string bytes(static_cast<std::size_t>(::lseek(file, 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ::close(file);
    return bytes;
}

TEST(StandardError, MessagesGoToDescriptorTwoAtOnce)
{
    const std::string written = caught(STDERR_FILENO, [] {
        standardError() << "symtab: one\n";
        standardError().put('x');
        standardError() << "\n";
    });
    EXPECT_EQ(written, "symtab: one\nx\n");
}

}  // namespace
