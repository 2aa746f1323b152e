// A large file for a benchmark, in a private temporary folder that goes away
// at the end of the run, on SIGINT, SIGTERM and SIGHUP too, and the plain
// sequential read that every walk is measured against.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

inline std::string g_dir;
inline std::string g_path;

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

// Creates the file `name` and fills it with `chunk` over and over, the last
// copy cut at `size` bytes. Returns its path.
inline const std::string& MakeBenchFile(const std::string& name, const std::vector<uint8_t>& chunk, int64_t size) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sondeur-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    g_dir = tmpl;
    g_path = g_dir + "/" + name;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::signal(sig, RemoveBenchFileOnSignal);
    int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + g_path);
    for (int64_t left = size; left > 0;) {
        size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
        WriteAll(fd, chunk.data(), n);
        left -= static_cast<int64_t>(n);
    }
    ::close(fd);
    return g_path;
}

inline void RemoveBenchFile() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

// The whole file in 64 KiB reads; also brings it into the page cache.
inline uint64_t PlainRead() {
    int fd = ::open(g_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + g_path);
    std::vector<uint8_t> buf(1 << 16);
    uint64_t sum = 0;
    for (ssize_t got; (got = ::read(fd, buf.data(), buf.size())) > 0;) sum += buf[static_cast<size_t>(got) - 1];
    ::close(fd);
    return sum;
}

inline void SetRate(benchmark::State& state, int64_t fileSize) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * fileSize);
    state.counters["MB/s"] =
        benchmark::Counter(static_cast<double>(fileSize) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace bench
