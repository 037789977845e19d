// Writes a benchmark workload of commands to standard output, the same bytes on every run.
//   churn: 200,000 commands over 40 keys: half inserts or overwrites, a fifth deletes, the
//          rest look-ups.
//   grow:  4,000 distinct keys inserted, then each looked up once, in a shuffled order.
#include <cstdint>
#include <cstdio>
#include <numeric>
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

void churn(std::string& out)
{
    Generator random;
    for (int i = 0; i < 200000; ++i) {
        out += "key";
        out += std::to_string(random.next(40));
        const std::uint32_t kind = random.next(10);
        if (kind < 5) {
            out += ' ';
            out += std::to_string(static_cast<std::int32_t>(random.next(2000001)) - 1000000);
        } else if (kind < 7) {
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
    constexpr std::uint32_t keys = 4000;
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
    for (const std::uint32_t i : order) {
        out += 'g';
        out += std::to_string(i);
        out += " ?\n";
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    const std::string_view kind = argc == 2 ? argv[1] : "";
    std::string out;
    if (kind == "churn") {
        churn(out);
    } else if (kind == "grow") {
        grow(out);
    } else {
        std::fputs("usage: symtab_workload churn|grow\n", stderr);
        return 2;
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
