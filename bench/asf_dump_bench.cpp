// The dump of a whole file that the ASF walk writes when the header size
// cannot be used: 50 MB of text-like bytes with a line break every 64 bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "form/Unit1.h"
#include "io/RecordingHost.h"

namespace {

std::string MakeFile(size_t bytes) {
    char name[] = "/tmp/sondeur-dump-bench-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    // A header GUID whose size field has an upper half: the whole file is dumped.
    const std::string head("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"
                           "\x00\x00\x00\x00\x01\x00\x00\x00",
                           24);
    std::string block;
    for (int i = 0; i < 62; ++i) block.push_back(static_cast<char>(' ' + i));
    block += "\r\n";
    std::string body = head;
    while (body.size() < bytes) body += block;
    if (write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size())) std::abort();
    close(fd);
    return name;
}

void BM_DumpWholeFile(benchmark::State& state) {
    const std::string path = MakeFile(static_cast<size_t>(state.range(0)));
    sondeur::RecordingHost host;
    sondeur::TForm1 form(host);
    for (auto _ : state) {
        form.traitementWMA(path);
        if (form.Memo1.Lines().size() != 0 || form.Memo2.Lines().size() < 2) state.SkipWithError("no dump");
        benchmark::DoNotOptimize(form.Memo2.Lines().size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    unlink(path.c_str());
}
BENCHMARK(BM_DumpWholeFile)->Arg(1 << 20)->Arg(50 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
