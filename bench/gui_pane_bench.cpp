// How long the window takes to show a dump that holds a whole file: the text
// goes into the pane in one call, then the visible part is laid out and drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include "gui/window/Pane.h"
#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

#include "gui/window/MainWindow.h"
#include "io/ReadField.h"

using namespace sondeur;

namespace {

// The text that the dump of `bytes` bytes of such content gives: the file is
// written, then read back through the field reader as the dump reads it.
std::string DumpOf(int64_t bytes, bool lineBreaks) {
    std::mt19937 random(42);
    std::string content(static_cast<size_t>(bytes), '\0');
    for (char& c : content) {
        // Compressed audio looks random; without line breaks the dump is one
        // line of the whole file.
        const auto b = static_cast<uint8_t>(random());
        c = static_cast<char>(lineBreaks ? b : static_cast<uint8_t>(0x20 + b % 0x5F));
    }
    char path[] = "/tmp/sondeur-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
    close(fd);
    TInputFile file;
    file.Open(path);
    std::string text = ReadField(file, static_cast<int32_t>(file.Size()), fmText);
    file.Close();
    unlink(path);
    return text;
}

void ShowDump(benchmark::State& state, bool lineBreaks) {
    const std::string dump = DumpOf(state.range(0) << 20, lineBreaks);
    gui::MainWindow window;
    window.show();
    auto* pane = window.findChild<gui::Pane*>("Memo2");
    for (auto _ : state) {
        state.PauseTiming();  // the model's share is the core's, not the window's
        window.Form().Memo2.Clear();
        window.Form().Memo2.Add("========Trouvé en fin de fichier========");
        window.Form().Memo2.Add(dump);
        state.ResumeTiming();
        window.Sync();
        const QPixmap shown = pane->grab();  // layout and paint of what shows
        benchmark::DoNotOptimize(shown.cacheKey());
    }
    state.counters["lines"] = static_cast<double>(window.Form().Memo2.Lines().size());
    state.counters["MB_text"] = static_cast<double>(dump.size()) / (1 << 20);
}

void BM_ShowDump_CompressedAudio(benchmark::State& state) { ShowDump(state, true); }
void BM_ShowDump_OneLongLine(benchmark::State& state) { ShowDump(state, false); }

// The whole road in the window: a .wma file whose header size has an upper
// half, so that after its message the walk dumps the whole file into Memo2.
void BM_OpenFile_WholeFileDump(benchmark::State& state) {
    std::mt19937 random(7);
    std::string content("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"
                        "\x00\x00\x00\x00\x01\x00\x00\x00",
                        24);
    content.resize(static_cast<size_t>(state.range(0) << 20));
    for (size_t i = 24; i < content.size(); ++i) content[i] = static_cast<char>(random());
    char path[] = "/tmp/sondeur-bench-XXXXXX.wma";
    const int fd = mkstemps(path, 4);
    if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) std::abort();
    close(fd);

    gui::MainWindow window;
    window.show();
    QTimer dismiss;  // the message before the dump
    QObject::connect(&dismiss, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    dismiss.start(1);
    for (auto _ : state) window.OpenFile(path);
    unlink(path);
    state.counters["lines"] = static_cast<double>(window.Form().Memo2.Lines().size());
}

// The slow path that the window avoids, for comparison: one call per line.
void BM_AppendLineByLine_CompressedAudio(benchmark::State& state) {
    const std::string dump = DumpOf(state.range(0) << 20, true);
    TMemo lines;
    lines.Add(dump);
    QPlainTextEdit pane;
    pane.setUndoRedoEnabled(false);
    for (auto _ : state) {
        pane.clear();
        for (const std::string& line : lines.Lines()) pane.appendPlainText(QString::fromStdString(line));
    }
    state.counters["lines"] = static_cast<double>(lines.Lines().size());
}

}  // namespace

BENCHMARK(BM_ShowDump_CompressedAudio)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowDump_OneLongLine)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenFile_WholeFileDump)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendLineByLine_CompressedAudio)->Arg(5)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
