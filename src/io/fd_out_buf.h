// Output over a raw file descriptor: it collects until it must leave, and every failure is
// recorded rather than thrown.
#pragma once

#include "storage.h"

#include <cstddef>
#include <streambuf>
#include <string>

class FdOutBuf : public std::streambuf {
public:
    explicit FdOutBuf(int fd, std::size_t capacity = 64 * 1024);
    ~FdOutBuf() override;

    FdOutBuf(const FdOutBuf&) = delete;
    FdOutBuf& operator=(const FdOutBuf&) = delete;

    // False when there was no memory for the buffer; then it must not be used.
    bool ready() const noexcept { return buffer.size() > 0; }

    // errno of the first failed write, or 0. After a failure nothing more is written.
    int error() const noexcept { return failure; }

    // True when writing failed because the output is a terminal that has hung up.
    bool hungUp() const;

    // Writes everything up to the last newline and returns the rest, the unfinished line,
    // which is no longer pending: whoever reads next can show it as its own prompt.
    std::string takeUnfinishedLine();

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool drain();
    bool writeAll(const char* data, std::size_t size);

    int fd;
    int failure = 0;
    Storage buffer;
};
