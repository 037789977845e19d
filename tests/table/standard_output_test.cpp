// The table's default streams: each piece goes straight to descriptor 1 or 2, whole.
#include "standard_output.h"
#include "symbol_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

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

TEST(StandardStreams, ATableWithNoStreamOfItsOwnReportsOnStandardOutputAtOnce)
{
    const std::string written = caught(STDOUT_FILENO, [] {
        SymbolTable table;
        table.insertKeyVal("pear", 7);
        table.printMe();  // nothing buffered: each line is out before the next call
    });
    EXPECT_EQ(written, "Inserting key:val pear:7\npear:7, \n");
}

TEST(StandardStreams, MessagesGoToStandardError)
{
    const std::string written = caught(STDERR_FILENO, [] {
        standardError() << "symtab: one\n";
        standardError().put('x');
        standardError() << "\n";
    });
    EXPECT_EQ(written, "symtab: one\nx\n");
}

}  // namespace
