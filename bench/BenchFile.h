// What the file benchmarks share: a large file in a private temporary folder
// that goes away at the end of the run (on SIGINT, SIGTERM and SIGHUP too),
// the plain sequential read that every walk is measured against, and the
// rate in decimal megabytes.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/RecordingHost.h"

namespace bench {

inline std::string g_dir;
inline std::string g_path;
inline int64_t g_size = 0;

// An interrupted run must not leave hundreds of megabytes behind.
extern "C" inline void RemoveBenchFileOnSignal(int sig) {
    ::unlink(g_path.c_str());
    ::rmdir(g_dir.c_str());
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

inline void WriteAll(int fd, const uint8_t* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w <= 0) throw std::runtime_error("cannot write the benchmark file");
        data += w;
        n -= static_cast<size_t>(w);
    }
}

// Creates the file `name` of `size` bytes: `chunk` over and over, the last
// copy cut short.
inline void MakeBenchFile(const std::string& name, const std::vector<uint8_t>& chunk, int64_t size) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sondeur-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    g_dir = tmpl;
    g_path = g_dir + "/" + name;
    g_size = size;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, RemoveBenchFileOnSignal);
    int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + g_path);
    for (int64_t left = size; left > 0;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
        WriteAll(fd, chunk.data(), n);
        left -= static_cast<int64_t>(n);
    }
    ::close(fd);
}

inline void RemoveBenchFile() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

// The whole file in 64 KiB reads.
inline uint64_t PlainRead() {
    int fd = ::open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + g_path);
    std::vector<uint8_t> buf(1 << 16);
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
        const double total = static_cast<double>(state.iterations()) * static_cast<double>(g_size);
        state.SetBytesProcessed(static_cast<int64_t>(total));
        char label[64];
        std::snprintf(label, sizeof label, "%.0f MB/s", total / 1e6 / seconds);
        state.SetLabel(label);
    }

private:
    std::chrono::steady_clock::time_point start_;
};

inline void BM_PlainSequentialRead(benchmark::State& state) {
    Rate rate;
    for (auto _ : state) benchmark::DoNotOptimize(PlainRead());
    rate.Report(state);
}

// The main of a benchmark program: `make` creates the file with
// MakeBenchFile; it is read once before timing, so that every run reads
// from the page cache, and removed whatever happens.
inline int RunOverBenchFile(int argc, char** argv, const char* program, const std::function<void()>& make) {
    benchmark::Initialize(&argc, argv);
    int status = 0;
    try {
        make();
        PlainRead();
        benchmark::RunSpecifiedBenchmarks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        status = 1;
    }
    RemoveBenchFile();
    benchmark::Shutdown();
    return status;
}

}  // namespace bench
