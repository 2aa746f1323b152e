// The frame search through a file that holds no frame of the expected layer,
// against a plain sequential read of the same file.
//
// The file (1 GiB and a little: MPEG-1 Layer III frame headers and zeros,
// opened as .mp2) is made in a private temporary folder at start and removed
// at the end. It is read once before timing, so both runs read from the page
// cache.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/Host.h"
#include "shell/Unit1.h"

namespace {

constexpr int64_t kFileSize = (int64_t{1} << 30) + 4096;
constexpr size_t kFrameLength = 417;  // 128 kbit/s at 44100 Hz
constexpr size_t kReadSize = 1 << 16;

std::string g_dir;
std::string g_path;

// An interrupted run must not leave a gigabyte behind.
extern "C" void RemoveOnSignal(int sig) {
    ::unlink(g_path.c_str());
    ::rmdir(g_dir.c_str());
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

struct SilentHost : sondeur::Host {
    std::string error;
    void ShowMessage(const std::string&) override {}
    void ShowError(const std::string& text) override { error = text; }
};

void WriteFile(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w <= 0) throw std::runtime_error("cannot write the benchmark file");
        data += w;
        n -= static_cast<size_t>(w);
    }
}

void MakeFile() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sondeur-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    g_dir = tmpl;
    g_path = g_dir + "/recherche.mp2";
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, RemoveOnSignal);
    int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + g_path);
    // A chunk of whole frames, so the pattern runs on unbroken across chunks.
    std::vector<uint8_t> chunk(kFrameLength * 10000, 0);
    for (size_t i = 0; i < chunk.size(); i += kFrameLength) {
        const uint8_t header[] = {0xFF, 0xFB, 0x90, 0x64};
        std::memcpy(&chunk[i], header, sizeof header);
    }
    for (int64_t left = kFileSize; left > 0;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
        WriteFile(fd, chunk.data(), n);
        left -= static_cast<int64_t>(n);
    }
    ::close(fd);
}

void RemoveFile() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

uint64_t PlainRead() {
    int fd = ::open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + g_path);
    std::vector<uint8_t> buf(kReadSize);
    uint64_t sum = 0;
    for (ssize_t got; (got = ::read(fd, buf.data(), buf.size())) > 0;) sum += buf[static_cast<size_t>(got) - 1];
    ::close(fd);
    return sum;
}

// Megabytes of 10^6 bytes per second of wall time, as a label: the
// library's own rate counter prints binary units.
class Rate {
public:
    Rate() : start_(std::chrono::steady_clock::now()) {}
    void Report(benchmark::State& state) const {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double total = static_cast<double>(state.iterations()) * static_cast<double>(kFileSize);
        state.SetBytesProcessed(static_cast<int64_t>(total));
        char label[64];
        std::snprintf(label, sizeof label, "%.0f MB/s", total / 1e6 / seconds);
        state.SetLabel(label);
    }

private:
    std::chrono::steady_clock::time_point start_;
};

void BM_PlainSequentialRead(benchmark::State& state) {
    Rate rate;
    for (auto _ : state) benchmark::DoNotOptimize(PlainRead());
    rate.Report(state);
}

void BM_FrameSearch(benchmark::State& state) {
    SilentHost host;
    sondeur::TForm1 form(host);
    Rate rate;
    for (auto _ : state) {
        form.OpenFile(g_path);
        const auto& lines = form.Memo3.Lines();
        if (lines.size() != 1 || lines[0] != "problème fichier sans entête") {
            state.SkipWithError(("unexpected analysis: " + host.error).c_str());
            return;
        }
    }
    rate.Report(state);
}

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FrameSearch)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int status = 0;
    try {
        MakeFile();
        PlainRead();  // into the page cache
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame_search_bench: %s\n", e.what());
        status = 1;
    }
    RemoveFile();
    benchmark::Shutdown();
    return status;
}
