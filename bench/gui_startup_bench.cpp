// How long the window takes to show a file: from the start of the process to
// the first paint of the window with the file's report in it, and, in a
// running window, from opening a file to its report painted.
//
//   gui_startup_bench FILE                  the Google Benchmark measures on FILE
//   gui_startup_bench --first-paint FILE    starts as `sondeur FILE` does and
//                                           quits at the first paint of the
//                                           report (answering its message
//                                           boxes): time it as a whole process
//
// Offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/window/Application.h"
#include "gui/window/MainWindow.h"

namespace {

std::string benchFile;

// Sees every paint of the main window and its children once `armed`.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    bool armed = false;
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed && event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->window() == window_) painted = true;
        }
        return false;
    }

private:
    QWidget* window_;
};

// The steps of the window's own start, then quit once the report is painted.
int FirstPaint(int argc, char** argv, const std::string& path) {
    QApplication app(argc, argv);
    sondeur::gui::SetUpApplication(app);

    sondeur::gui::MainWindow window;
    PaintWatch watch(&window);
    window.show();
    QTimer::singleShot(0, &window, [&] {
        window.OpenFile(path);
        watch.armed = true;
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        // A message box that the file brings up is answered at once, as by
        // a user in a hurry (a file of many pictures brings up many).
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
        if (watch.painted) app.quit();
    });
    poll.start(0);
    return app.exec();
}

// Opening a file in a window already shown, until its report is painted.
void BM_OpenFileToPaintedReport(benchmark::State& state) {
    sondeur::gui::MainWindow window;
    window.show();
    QApplication::processEvents();
    PaintWatch watch(&window);
    for (auto _ : state) {
        watch.painted = false;
        watch.armed = true;
        window.OpenFile(benchFile);
        for (int i = 0; i < 1000 && !watch.painted; ++i) QApplication::processEvents();
        watch.armed = false;
        if (!watch.painted) state.SkipWithError("the window was not painted");
    }
    state.SetLabel("open a file to its report painted, window already shown");
}

// A new window, shown with a file, until it is painted: the start of the
// window without the process and the Qt library around it.
void BM_NewWindowToPaintedReport(benchmark::State& state) {
    for (auto _ : state) {
        sondeur::gui::MainWindow window;
        PaintWatch watch(&window);
        window.show();
        window.OpenFile(benchFile);
        watch.armed = true;
        for (int i = 0; i < 1000 && !watch.painted; ++i) QApplication::processEvents();
        if (!watch.painted) state.SkipWithError("the window was not painted");
    }
    state.SetLabel("new window shown with a file to its first paint, in a running application");
}

}  // namespace

BENCHMARK(BM_OpenFileToPaintedReport)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NewWindowToPaintedReport)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc == 3 && std::strcmp(argv[1], "--first-paint") == 0) return FirstPaint(1, argv, argv[2]);
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage : gui_startup_bench [options de Google Benchmark] FICHIER\n"
                             "        gui_startup_bench --first-paint FICHIER\n");
        return 2;
    }
    benchFile = argv[1];
    QApplication app(argc, argv);
    sondeur::gui::SetUpApplication(app);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
