// The stream walk over 500 MB of real frames (or SONDEUR_BENCH_BYTES of
// them: 3221225472 for a file of 3 GiB), against a plain sequential read of
// the same file.
//
// The frames are those of a real VBR file (tests/data/stream/lame-vbr.mp3,
// its Info frame left out), repeated in whole copies; the file is made in a
// private temporary folder at start and removed at the end.
#include <cstdlib>
#include <string>

#include "BenchFile.h"
#include "stream/StreamWalk.h"
#include "form/Unit1.h"

namespace {

int64_t TargetSize() {
    const char* bytes = std::getenv("SONDEUR_BENCH_BYTES");
    return bytes && *bytes ? std::stoll(bytes) : 500'000'000;
}

int64_t g_frames = 0;

// The audio frames of the real file, and how many there are.
std::vector<uint8_t> RealFrames(int64_t& frames) {
    const std::string path = std::string(SONDEUR_TEST_DATA) + "/stream/lame-vbr.mp3";
    sondeur::RecordingHost host;
    sondeur::TForm1 form(host);
    form.OpenFile(path);
    const auto walk = sondeur::AnalyseStream(path, sondeur::StreamOriginOf(form));
    if (!walk) throw std::runtime_error("cannot walk " + path);
    sondeur::TInputFile file;
    file.Open(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(walk->walkEnd - walk->audioOffset));
    file.Seek(walk->audioOffset);
    file.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    frames = walk->frames;
    return bytes;
}

void MakeFile() {
    int64_t perCopy = 0;
    const std::vector<uint8_t> frames = RealFrames(perCopy);
    const int64_t copies = TargetSize() / static_cast<int64_t>(frames.size());
    g_frames = copies * perCopy;
    bench::MakeBenchFile("flux.mp3", frames, copies * static_cast<int64_t>(frames.size()));
}

void BM_StreamWalk(benchmark::State& state) {
    sondeur::RecordingHost host;
    sondeur::TForm1 form(host);
    form.OpenFile(bench::g_path);
    const sondeur::StreamOrigin origin = sondeur::StreamOriginOf(form);
    bench::Rate rate;
    for (auto _ : state) {
        const auto s = sondeur::AnalyseStream(bench::g_path, origin);
        if (!s || s->frames != g_frames || s->junkBytes != 0 || s->truncatedLastFrame) {
            state.SkipWithError("unexpected walk");
            return;
        }
    }
    rate.Report(state);
}

using bench::BM_PlainSequentialRead;
BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_StreamWalk)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return bench::RunOverBenchFile(argc, argv, "stream_walk_bench", MakeFile); }
