// Micro-benchmarks of the table, on tables shaped like the benchmark's workloads: the listing,
// the search and an overwrite that changes a number's width, each per entry of the table.
#include "fd_out_buf.h"
#include "symbol_table.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace symtab;

namespace {

// The program's own output buffer, over /dev/null: the listing is handed over as in a run,
// and writing costs nothing.
struct NullOutput {
    int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    FdOutBuf buffer{fd};
    std::ostream out{&buffer};

    NullOutput() = default;
    NullOutput(const NullOutput&) = delete;
    NullOutput& operator=(const NullOutput&) = delete;
    ~NullOutput()
    {
        buffer.pubsync();
        ::close(fd);
    }
};

// The churn workload's keys ("key" and a number) with numbers of every width and both signs,
// or the grow workload's ("g" and a number) with numbers below 1,000.
enum Shape : std::int64_t { churn, grow };

std::string keyOf(Shape shape, std::int64_t i)
{
    return (shape == churn ? "key" : "g") + std::to_string(i);
}

std::int32_t valueOf(Shape shape, std::int64_t i)
{
    if (shape == grow) {
        return static_cast<std::int32_t>(i * 7919 % 1000);
    }
    std::int64_t magnitude = i * 2654435761 % 2147483647;
    for (std::int64_t digits = i % 10; digits < 9; ++digits) {
        magnitude /= 10;
    }
    return static_cast<std::int32_t>(i % 2 == 0 ? magnitude : -magnitude);
}

struct Table {
    NullOutput sink;
    SymbolTable table{sink.out};
};

// Filling a table is quadratic, as every insert searches it first, and the benchmark calls
// each function several times: each shape and size is filled once.
SymbolTable& filled(Shape shape, std::int64_t entries)
{
    static std::map<std::pair<Shape, std::int64_t>, std::unique_ptr<Table>> tables;
    std::unique_ptr<Table>& made = tables[{shape, entries}];
    if (!made) {
        made = std::make_unique<Table>();
        for (std::int64_t i = 0; i < entries; ++i) {
            made->table.insertKeyVal(keyOf(shape, i), valueOf(shape, i));
        }
    }
    return made->table;
}

// Reported per entry of the table: the time per item is the time per entry.
void perEntry(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * state.range(1));
}

void printMe(benchmark::State& state)
{
    const SymbolTable& table = filled(static_cast<Shape>(state.range(0)), state.range(1));
    for (auto _ : state) {
        table.printMe();
    }
    perEntry(state);
}

void findOldest(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    const SymbolTable& table = filled(shape, state.range(1));
    const std::string oldest = keyOf(shape, 0);  // the far end of the list
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.findValue(oldest));
    }
    perEntry(state);
}

// The oldest entry between one digit and ten: the whole line in front of it moves each time.
void overwriteOldest(benchmark::State& state)
{
    const auto shape = static_cast<Shape>(state.range(0));
    SymbolTable& table = filled(shape, state.range(1));
    const std::string oldest = keyOf(shape, 0);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        table.insertKeyVal(oldest, wide ? 1000000000 : 7);
    }
    perEntry(state);
}

void shapes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"shape", "entries"});
    for (const std::int64_t entries : {32, 1000, 8000, 100000}) {
        b->Args({churn, entries});
    }
    for (const std::int64_t entries : {8000, 100000}) {
        b->Args({grow, entries});
    }
}

BENCHMARK(printMe)->Apply(shapes);
BENCHMARK(findOldest)->Apply(shapes);
BENCHMARK(overwriteOldest)->Apply(shapes);

}  // namespace
