// Stream buffers over raw file descriptors: output collects until it must leave, and an input
// refill first hands pending output to the system, so nothing shown waits behind a read.
#pragma once

#include <cstddef>
#include <streambuf>
#include <vector>

class FdOutBuf : public std::streambuf {
public:
    explicit FdOutBuf(int fd, std::size_t capacity = 64 * 1024);
    ~FdOutBuf() override;

    FdOutBuf(const FdOutBuf&) = delete;
    FdOutBuf& operator=(const FdOutBuf&) = delete;

    // errno of the first failed write, or 0. After a failure nothing more is written.
    int error() const noexcept { return failure; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

private:
    bool drain();
    bool writeAll(const char* data, std::size_t size);

    int fd;
    int failure = 0;
    std::vector<char> buffer;
};

class FdInBuf : public std::streambuf {
public:
    // `flushFirst`, when given, is flushed before every read from `fd`; if that flush
    // fails, input ends, since nothing more can be shown to whoever is typing.
    explicit FdInBuf(int fd, std::streambuf* flushFirst = nullptr,
                     std::size_t capacity = 64 * 1024);

    FdInBuf(const FdInBuf&) = delete;
    FdInBuf& operator=(const FdInBuf&) = delete;

    // errno of the read that failed, or 0. End of input is not a failure.
    int error() const noexcept { return failure; }

protected:
    int_type underflow() override;

private:
    int fd;
    int failure = 0;
    std::streambuf* flushFirst;
    std::vector<char> buffer;
};
