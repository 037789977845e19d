// Writes a file's bytes to standard output from memory, in 64 KiB write() calls: the least a
// program that holds its output ready can take to hand it to the same sink. The file is mapped,
// not read, so that no copy is made before the writing: to /dev/null this costs the calls
// alone, to a file or a pipe the kernel's copy as well.
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: symtab_write_from_memory FILE\n", stderr);
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || ::fstat(fd, &file) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    const auto size = static_cast<std::size_t>(file.st_size);
    if (size == 0) {
        return 0;
    }
    void* const mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        std::perror("mmap");
        return 1;
    }
    const char* const bytes = static_cast<const char*>(mapped);
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t at = 0; at < size;) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes + at, size - at < piece ? size - at : piece);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            std::perror("write");
            return 1;
        }
        at += static_cast<std::size_t>(written);
    }
    return 0;
}
