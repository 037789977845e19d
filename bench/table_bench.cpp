// Micro-benchmarks of the table: the listing per entry, the linear search per entry, and the
// memory each entry takes, on tables of several sizes.
#include "fd_stream.h"
#include "symbol_table.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// The program's own output buffer, over /dev/null: the listing is formatted in place, as it
// is in a run, and writing costs nothing.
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

// Keys like a script's: a shared prefix and a number, values of mixed sign and width.
std::string keyOf(std::int64_t i)
{
    return "key" + std::to_string(i);
}

std::int32_t valueOf(std::int64_t i)
{
    return static_cast<std::int32_t>((i * 2654435761) % 2000001 - 1000000);
}

struct Table {
    NullOutput sink;
    SymbolTable table{sink.out};

    void fill(std::int64_t entries)
    {
        for (std::int64_t i = 0; i < entries; ++i) {
            table.insertKeyVal(keyOf(i), valueOf(i));
        }
    }
};

// Filling a table is quadratic, as every insert searches it first, and the benchmark calls
// each function several times: each size is filled once.
Table& filled(std::int64_t entries)
{
    static std::map<std::int64_t, std::unique_ptr<Table>> tables;
    std::unique_ptr<Table>& table = tables[entries];
    if (!table) {
        table = std::make_unique<Table>();
        table->fill(entries);
    }
    return *table;
}

void printMe(benchmark::State& state)
{
    const SymbolTable& table = filled(state.range(0)).table;
    for (auto _ : state) {
        table.printMe();
    }
    // Reported per listed entry: the time per item is the time per entry.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void findOldest(benchmark::State& state)
{
    const SymbolTable& table = filled(state.range(0)).table;
    const std::string oldest = keyOf(0);  // the far end of the list
    for (auto _ : state) {
        benchmark::DoNotOptimize(table.findValue(oldest));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Heap bytes per entry, as the allocator counts them (its own headers included).
void bytesPerEntry(benchmark::State& state)
{
    for (auto _ : state) {
        Table table;
        const std::size_t before = mallinfo2().uordblks;
        table.fill(state.range(0));
        const std::size_t after = mallinfo2().uordblks;
        state.counters["bytes_per_entry"] =
            static_cast<double>(after - before) / static_cast<double>(state.range(0));
    }
}

BENCHMARK(printMe)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(findOldest)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(bytesPerEntry)->Arg(10000)->Iterations(1);

}  // namespace
