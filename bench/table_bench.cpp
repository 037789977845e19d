// Micro-benchmarks of the listing and the linear search on tables of several sizes.
#include "symbol_table.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace {

// Discards what it is given, as /dev/null would, without a system call.
class NullBuffer : public std::streambuf {
protected:
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
    int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

struct Filled {
    NullBuffer sink;
    std::ostream out{&sink};
    SymbolTable table{out};

    explicit Filled(std::int64_t entries)
    {
        for (std::int64_t i = 0; i < entries; ++i) {
            table.insertKeyVal("key" + std::to_string(i), static_cast<std::int32_t>(i * 37));
        }
    }
};

void printMe(benchmark::State& state)
{
    Filled filled(state.range(0));
    for (auto _ : state) {
        filled.table.printMe();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void findOldest(benchmark::State& state)
{
    Filled filled(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(filled.table.findValue("key0"));  // the far end of the list
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(printMe)->Arg(10)->Arg(1000)->Arg(10000);
BENCHMARK(findOldest)->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace
