// The two renderings of a report, on their own: each MPEG and ASF file of
// tests/data analysed once, then its report written as text and as JSON (the
// facts' members included), each into a string of its own as the command
// writes them. What the JSON costs beyond the text, per file, without the
// analysis and the process around it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "form/Unit1.h"
#include "io/RecordingHost.h"
#include "report/Report.h"

namespace {

struct Analysed {
    std::string path;
    std::unique_ptr<sondeur::RecordingHost> host;
    std::unique_ptr<sondeur::TForm1> form;
};

const std::vector<Analysed>& Files() {
    static const std::vector<Analysed> files = [] {
        std::vector<Analysed> v;
        for (const auto& e : std::filesystem::directory_iterator(SONDEUR_TEST_DATA)) {
            const std::string p = e.path().string();
            if (!e.is_regular_file() || !sondeur::AcceptedExtension(p)) continue;
            Analysed a{p, std::make_unique<sondeur::RecordingHost>(), nullptr};
            a.form = std::make_unique<sondeur::TForm1>(*a.host);
            a.form->OpenFile(p);
            v.push_back(std::move(a));
        }
        return v;
    }();
    return files;
}

template <void (*Append)(std::string&, const sondeur::Report&)>
void BM_Render(benchmark::State& state) {
    const auto& files = Files();
    size_t bytes = 0;
    for (auto _ : state) {
        for (const Analysed& a : files) {
            std::string out;
            const sondeur::Report r{a.path, *a.form, *a.host, false, std::nullopt};
            Append(out, r);
            bytes += out.size();
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["files"] = static_cast<double>(files.size());
}

BENCHMARK(BM_Render<sondeur::AppendText>)->Name("BM_ReportText");
BENCHMARK(BM_Render<sondeur::AppendJson>)->Name("BM_ReportJson");

}  // namespace

BENCHMARK_MAIN();
