// The frame search through a file that holds no frame of the expected layer,
// against a plain sequential read of the same file.
//
// The file (1 GiB and a little: MPEG-1 Layer III frame headers and zeros,
// opened as .mp2) is made in a private temporary folder at start and removed
// at the end.
#include <cstring>

#include "BenchFile.h"
#include "form/Unit1.h"

namespace {

constexpr int64_t kFileSize = (int64_t{1} << 30) + 4096;
constexpr size_t kFrameLength = 417;  // 128 kbit/s at 44100 Hz

void MakeFile() {
    // A chunk of whole frames, so the pattern runs on unbroken across chunks.
    std::vector<uint8_t> chunk(kFrameLength * 10000, 0);
    for (size_t i = 0; i < chunk.size(); i += kFrameLength) {
        const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x64};
        std::memcpy(&chunk[i], header, sizeof header);
    }
    bench::MakeBenchFile("recherche.mp2", chunk, kFileSize);
}

void BM_FrameSearch(benchmark::State& state) {
    sondeur::RecordingHost host;
    sondeur::TForm1 form(host);
    bench::Rate rate;
    for (auto _ : state) {
        form.OpenFile(bench::g_path);
        const auto& lines = form.Memo3.Lines();
        if (lines.size() != 1 || lines[0] != "problème fichier sans entête") {
            state.SkipWithError(("unexpected analysis: " + (host.errors.empty() ? "" : host.errors.back())).c_str());
            return;
        }
    }
    rate.Report(state);
}

using bench::BM_PlainSequentialRead;
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FrameSearch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunOverBenchFile(argc, argv, "frame_search_bench", MakeFile); }
