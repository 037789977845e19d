// Writes a benchmark workload of commands to standard output, the same bytes on every run.
//   churn: 200,000 commands over 32 keys: half inserts or overwrites, with numbers of every
//          width from 1 to 10 digits and both signs, a quarter deletes, a quarter look-ups.
//   grow:  8,000 distinct keys inserted, then 2,000 of them looked up, in a shuffled order.
//   keys N: N distinct keys of 10 bytes inserted with numbers of every width, for the
//          memory an entry takes.
//   empty: no input at all, and ten: a script of ten commands, each kind among them: runs
//          this short cost what starting the program costs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A fixed linear congruential generator, so that the workload never depends on the library.
class Generator {
public:
    std::uint32_t next(std::uint32_t bound)
    {
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<std::uint32_t>((state >> 33) % bound);
    }

private:
    std::uint64_t state = 20261220;
};

// A number of a random width, 1 to 10 digits, and a random sign: a listing meets every
// width, and the longest numbers take a path of their own in the formatter.
std::int32_t anyWidth(Generator& random)
{
    constexpr std::int64_t powers[] = {1,      10,      100,      1000,      10000,     100000,
                                       1000000, 10000000, 100000000, 1000000000, 2147483648};
    const std::uint32_t width = random.next(10);
    const std::int64_t low = width == 0 ? 0 : powers[width];
    const auto span = static_cast<std::uint32_t>(powers[width + 1] - low);
    const std::int64_t magnitude = low + random.next(span);
    const std::int64_t value = random.next(2) == 0 ? magnitude : -magnitude;
    return static_cast<std::int32_t>(value > 2147483647 ? 2147483647 : value);
}

void churn(std::string& out)
{
    Generator random;
    for (int i = 0; i < 200000; ++i) {
        out += "key";
        out += std::to_string(random.next(32));
        const std::uint32_t kind = random.next(4);
        if (kind < 2) {
            out += ' ';
            out += std::to_string(anyWidth(random));
        } else if (kind < 3) {
            out += " x";
        } else {
            out += " ?";
        }
        out += '\n';
    }
}

void grow(std::string& out)
{
    Generator random;
    constexpr std::uint32_t keys = 8000;
    constexpr std::uint32_t lookUps = 2000;
    for (std::uint32_t i = 0; i < keys; ++i) {
        out += 'g';
        out += std::to_string(i);
        out += ' ';
        out += std::to_string(random.next(1000));
        out += '\n';
    }
    std::vector<std::uint32_t> order(keys);
    std::iota(order.begin(), order.end(), 0u);
    for (std::uint32_t i = keys - 1; i > 0; --i) {
        std::swap(order[i], order[random.next(i + 1)]);
    }
    for (const std::uint32_t i : std::span(order).first(lookUps)) {
        out += 'g';
        out += std::to_string(i);
        out += " ?\n";
    }
}

void keys(std::string& out, std::uint32_t count)
{
    Generator random;
    char key[16];
    for (std::uint32_t i = 0; i < count; ++i) {
        std::snprintf(key, sizeof key, "k%09u", i);
        out += key;
        out += ' ';
        out += std::to_string(anyWidth(random));
        out += '\n';
    }
}

// Inserts, an overwrite, look-ups of a present and an absent key, deletes of both.
void ten(std::string& out)
{
    out += "pear 7\nfig 2\nkiwi -30\npear ?\nfig x\npear 12345\nplum ?\nkiwi x\nfig x\napple 1\n";
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string_view kind = argc >= 2 ? argv[1] : "";
    std::string out;
    if (kind == "churn" && argc == 2) {
        churn(out);
    } else if (kind == "grow" && argc == 2) {
        grow(out);
    } else if (kind == "empty" && argc == 2) {
    } else if (kind == "ten" && argc == 2) {
        ten(out);
    } else if (kind == "keys" && argc == 3) {
        keys(out, static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    } else {
        std::fputs("usage: symtab_workload churn|grow|empty|ten|keys N\n", stderr);
        return 2;
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
