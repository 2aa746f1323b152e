// The music CRC's ways over a run of bytes already in the cache, as the walk
// gives them (its folds take 16 KiB and more at a time): bytes per second of
// each way that the processor has.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "mp3/Crc16.h"

namespace {

void Way(benchmark::State& state, sondeur::Crc16Way way) {
    if (!sondeur::Crc16WayAvailable(way)) {
        state.SkipWithError("this processor lacks the way");
        return;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(state.range(0)));
    uint32_t x = 1;
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    uint16_t crc = 0;
    for (auto _ : state) {
        crc = sondeur::Crc16LameBy(way, bytes.data(), bytes.size(), crc);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void Tables(benchmark::State& state) { Way(state, sondeur::Crc16Way::Tables); }
void Carryless(benchmark::State& state) { Way(state, sondeur::Crc16Way::Carryless); }
void WideCarryless(benchmark::State& state) { Way(state, sondeur::Crc16Way::WideCarryless); }

BENCHMARK(Tables)->Arg(16 << 10);
BENCHMARK(Carryless)->Arg(1 << 10)->Arg(16 << 10)->Arg(192 << 10);
BENCHMARK(WideCarryless)->Arg(1 << 10)->Arg(16 << 10)->Arg(192 << 10);

}  // namespace

BENCHMARK_MAIN();
