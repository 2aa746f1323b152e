// « Analyser le son » in a window already showing the file, as the user asks
// for it: the time until « Spectre » has painted the spectrogram, the time
// the decoding and its analysis took, and the longest stall of the window's
// event loop meanwhile (a timer of 1 ms that notes the gaps between its turns).
//
//   gui_spectrum_bench FILE [RUNS]     RUNS analyses one after the other (5 by default)
//   gui_spectrum_bench --library DIR DUMP JOBS   the library's sound pass on DIR against
//                                      DUMP -r --decode --csv -j JOBS, and the longest stall meanwhile
//
// Offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/LibraryView.h"
#include "gui/spectrum/SpectrumWindow.h"
#include "gui/window/MainWindow.h"
#include "gui/window/StreamStatus.h"

using namespace sondeur::gui;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// Notes the first paint of the spectrogram's view once armed.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* view) : view_(view) { view->installEventFilter(this); }
    bool armed = false;
    Clock::time_point painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && watched == view_ && event->type() == QEvent::Paint) {
            painted = Clock::now();
            armed = false;
        }
        return false;
    }

private:
    QWidget* view_;
};

struct Run {
    double decodedMs, paintedMs, stallMs, cpuMs;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The table made first, then its sound decoded, as the user asks for it once the table is in.
int Library(const std::string& dir, const std::string& dump, unsigned jobs) {
    const auto dumpStart = Clock::now();
    const std::string command = dump + " -r --decode --csv -j " + std::to_string(jobs) + " '" + dir + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return 1;
    const double dumpMs = Ms(Clock::now() - dumpStart);

    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath("s.ini"), QSettings::IniFormat);
    LibraryView view(settings, nullptr, jobs);
    view.resize(1200, 600);
    view.show();
    QTimer beat;
    beat.setInterval(1);
    beat.setTimerType(Qt::PreciseTimer);
    auto last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    Clock::time_point start;
    double cpuStart = 0;
    bool sounding = false;
    QObject::connect(&view.Runner(), &LibraryRunner::Finished, [&] {
        if (sounding) return qApp->quit();
        QTimer::singleShot(200, [&] {
            sounding = true;
            start = last = Clock::now();
            cpuStart = CpuMs();
            beat.start();
            view.AnalyseSound();
        });
    });
    QTimer::singleShot(300, [&] { view.Open(dir); });
    qApp->exec();
    const double viewMs = Ms(Clock::now() - start), cpuMs = CpuMs() - cpuStart;
    std::printf("files: %zu, jobs: %u\n", view.Model().Size(), jobs);
    std::printf("sound pass: view %.1f ms (CPU %.1f ms), sondeur-dump -r --decode -j %u %.1f ms (the whole report), ratio %.2f\n",
                viewMs, cpuMs, jobs, dumpMs, viewMs / dumpMs);
    std::printf("longest event-loop stall: %.1f ms\n", Ms(longest));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gui_spectrum_bench FILE [RUNS] | --library DIR DUMP JOBS\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (std::string(argv[1]) == "--library") {
        if (argc < 5) return 2;
        return Library(argv[2], argv[3], static_cast<unsigned>(std::max(1, std::atoi(argv[4]))));
    }
    const std::string path = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath("s.ini"), QSettings::IniFormat);
    MainWindow window(&settings);
    window.show();
    window.OpenFile(path);
    SpectrumWindow& spectre = window.Spectrum();
    PaintWatch watch(spectre.View());

    QTimer beat;
    beat.setInterval(1);
    beat.setTimerType(Qt::PreciseTimer);
    auto last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });

    std::vector<Run> results;
    Clock::time_point start, decoded;
    bool running = false;
    double cpuStart = 0;
    std::function<void()> next = [&] {
        // The file's own stream walk ended first, as when the user reads the panes before asking.
        if (!window.Status().Known()) return void(QTimer::singleShot(20, next));
        longest = {};
        start = last = Clock::now();
        cpuStart = CpuMs();
        beat.start();
        watch.armed = false;
        decoded = {};
        running = true;
        window.AnalyseSound();
    };
    QObject::connect(&spectre, &SpectrumWindow::Finished, [&] {
        decoded = Clock::now();
        watch.armed = true;
    });
    // Once painted: the next run, or the end.
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (!running || decoded < start || watch.armed || watch.painted < decoded) return;
        running = false;
        beat.stop();
        results.push_back({Ms(decoded - start), Ms(watch.painted - start), Ms(longest), CpuMs() - cpuStart});
        if (static_cast<int>(results.size()) == runs) return app.quit();
        QTimer::singleShot(200, next);
    });
    check.start();
    QTimer::singleShot(300, next);
    app.exec();

    std::printf("file: %s\n%s\n", path.c_str(), spectre.Verdict().toStdString().c_str());
    std::printf("%-4s %12s %12s %14s %10s\n", "run", "decoded ms", "painted ms", "longest stall", "CPU ms");
    std::vector<double> d, p, s, c;
    for (size_t i = 0; i < results.size(); ++i) {
        const Run& r = results[i];
        std::printf("%-4zu %12.1f %12.1f %11.1f ms %10.1f\n", i + 1, r.decodedMs, r.paintedMs, r.stallMs, r.cpuMs);
        d.push_back(r.decodedMs);
        p.push_back(r.paintedMs);
        s.push_back(r.stallMs);
        c.push_back(r.cpuMs);
    }
    std::printf("median %10.1f %12.1f %11.1f ms %10.1f\n", Median(d), Median(p), Median(s), Median(c));
    return 0;
}
