// A malloc()ed buffer that reports a shortage instead of throwing, for the descriptor streams.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace symtab {

// Bytes that report a shortage instead of throwing: at start-up memory can be too short even
// for the exception that would report it. (Even nothrow `new` throws and catches inside.)
class MallocBuffer {
public:
    explicit MallocBuffer(std::size_t capacity)
        : bytes(static_cast<char*>(std::malloc(capacity))), count(bytes ? capacity : 0)
    {
    }
    char* data() const noexcept { return bytes.get(); }
    std::size_t size() const noexcept { return count; }

private:
    struct Release {
        void operator()(char* memory) const noexcept { std::free(memory); }
    };
    std::unique_ptr<char, Release> bytes;
    std::size_t count;
};

}  // namespace symtab
