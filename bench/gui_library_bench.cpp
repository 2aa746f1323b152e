// The library view against sondeur-dump -r -j on the same folder, side by
// side in one run: the time to fill the table (first pass) and to walk every
// stream (second pass), the longest stall of the window's event loop while
// rows arrive, and the memory that rows take.
//
//   gui_library_bench --make DIR N     writes N small tagged MP3 files under DIR (100 a folder)
//   gui_library_bench DIR DUMP JOBS    measures on DIR, DUMP being the sondeur-dump to compare with
//   gui_library_bench --engine DIR JOBS  the first pass through the engine alone
//   gui_library_bench --rows N         the memory of N rows in the model, the proxy and the view
//   gui_library_bench --replace LARGE SMALL JOBS   the memory of the view with LARGE, then once SMALL replaces it
//
// Offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "batch/OrderedRun.h"
#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/LibraryView.h"

using namespace sondeur;
using namespace sondeur::gui;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Put(std::string& b, std::initializer_list<int> bytes) {
    for (int v : bytes) b.push_back(static_cast<char>(v));
}

// An ID3v2.3 tag with a title and an artist, 20 frames of 128 kbit/s, an ID3v1 tag.
std::string SmallFile(int n) {
    std::string frames;
    auto frame = [&](const char* id, const std::string& text) {
        frames += id;
        const size_t size = text.size() + 1;
        Put(frames, {0, 0, 0, static_cast<int>(size), 0, 0, 0});
        frames += text;
    };
    frame("TIT2", "Titre " + std::to_string(n));
    frame("TPE1", "Artiste " + std::to_string(n % 50));
    std::string file = "ID3";
    Put(file, {3, 0, 0, 0, 0, 0, static_cast<int>(frames.size())});
    file += frames;
    for (int i = 0; i < 20; ++i) {
        Put(file, {0xFF, 0xFB, 0x90, 0x64});
        file.append(417 - 4, '\0');
    }
    std::string v1 = "TAG";
    v1 += "Titre " + std::to_string(n);
    v1.resize(128, '\0');
    return file + v1;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long RssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

double TimeProcess(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) == -1) return -1;
    return Seconds(Clock::now() - start);
}

int Measure(const std::string& dir, const std::string& dump, unsigned jobs) {
    const std::string j = std::to_string(jobs);
    // Warm the page cache and the folders' listings first, for both alike.
    TimeProcess(dump + " -r -j " + j + " '" + dir + "' >/dev/null 2>&1");
    const double dumpTags = TimeProcess(dump + " -r -j " + j + " '" + dir + "' >/dev/null 2>&1");
    const double dumpStream = TimeProcess(dump + " -r -j " + j + " --stream '" + dir + "' >/dev/null 2>&1");

    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath("s.ini"), QSettings::IniFormat);
    LibraryView view(settings, nullptr, jobs);
    view.resize(1200, 600);
    view.show();
    // The longest time between two turns of the event loop.
    QTimer beat;
    beat.setInterval(1);
    auto last = Clock::now();
    Clock::duration longest{};
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    });
    Clock::time_point start, firstDone;
    QObject::connect(&view.Runner(), &LibraryRunner::Progressed, [&] {
        if (firstDone == Clock::time_point{} && view.Runner().CurrentPhase() == LibraryRunner::Phase::Stream)
            firstDone = Clock::now();
    });
    // The loop goes on a little after the end, so that the stall counts what
    // the window does as the passes end.
    Clock::time_point end;
    QObject::connect(&view.Runner(), &LibraryRunner::Finished, [&] {
        end = Clock::now();
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
    });
    // The folder opens in a window already on the screen, as when the user
    // picks it from the menu: the window's first painting is not the pass's.
    QTimer::singleShot(300, [&] {
        start = last = Clock::now();
        beat.start();
        view.Open(dir);
    });
    qApp->exec();
    const double tags = Seconds(firstDone - start), stream = Seconds(end - firstDone);
    std::printf("files: %zu, jobs: %u\n", view.Model().Size(), jobs);
    std::printf("first pass: view %.4f s, sondeur-dump -r -j %u %.4f s, ratio %.2f\n", tags, jobs, dumpTags, tags / dumpTags);
    std::printf("second pass: view %.4f s, sondeur-dump -r -j %u --stream %.4f s, ratio %.2f\n", stream, jobs, dumpStream,
                stream / dumpStream);
    std::printf("longest event-loop stall: %.1f ms\n", Seconds(longest) * 1000);
    std::printf("resident memory at the end: %.1f MB\n", RssKb() / 1024.0);
    return 0;
}

// The first pass through the engine alone, without the window.
int Engine(const std::string& dir, unsigned jobs) {
    const auto start = Clock::now();
    batch::FileWalk walk({dir}, true);
    size_t n = 0;
    batch::OrderedRunOf<batch::LibraryFile> run(
        jobs, [](const std::string& path, size_t) { return batch::FirstPass(path); },
        [&](std::vector<batch::LibraryFile>& next) { n += next.size(); });
    run.Run(walk);
    std::printf("engine alone, first pass: %zu files in %.3f s\n", n, Seconds(Clock::now() - start));
    return 0;
}

int Rows(size_t n) {
    const long before = RssKb();
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath("s.ini"), QSettings::IniFormat);
    LibraryView view(settings);
    view.resize(1200, 600);
    view.show();
    view.Model().Reset("/musique");
    std::vector<batch::LibraryFile> batch;
    Clock::duration appending{};
    auto append = [&] {
        const auto t = Clock::now();
        view.Model().Append(batch);
        appending += Clock::now() - t;
        batch.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        batch::LibraryFile f;
        f.path = "/musique/Artiste " + std::to_string(i % 500) + "/Album " + std::to_string(i % 37) + "/" +
                 std::to_string(i % 20 + 1) + " Un titre de chanson.mp3";
        Summary& s = f.facts.summary;
        s.format = "MPEG-1 Layer III";
        s.tags = {"ID3v2.3", "ID3v1.1"};
        s.title = "Un titre de chanson " + std::to_string(i);
        s.artist = "Artiste " + std::to_string(i % 500);
        s.album = "Album " + std::to_string(i % 37);
        s.track = std::to_string(i % 20 + 1);
        s.year = "2006";
        s.genre = "Rock";
        s.durationS = 200 + i % 100;
        s.durationSource = "frames";
        s.bitrateKbps = 192;
        s.bitrateMode = "CBR";
        s.sampleRateHz = 44100;
        s.channels = 2;
        s.cover = CoverFacts{"image/jpeg", 3, 600, 600, 80000, 100, true};
        f.outcome = RunOutcome::Completed;
        f.streamed = true;
        f.index = i;
        batch.push_back(std::move(f));
        if (batch.size() == 10000) append();
    }
    append();
    QCoreApplication::processEvents();
    std::printf("%zu rows appended and shown: %.1f MB more resident memory\n", n, (RssKb() - before) / 1024.0);
    for (LibraryColumn c : {LibraryColumn::File, LibraryColumn::Title, LibraryColumn::Duration}) {
        const auto t = Clock::now();
        view.Proxy().sort(static_cast<int>(c), Qt::DescendingOrder);
        std::printf("sorted by column %d in %.0f ms (%.1f MB more resident memory)\n", static_cast<int>(c),
                    Seconds(Clock::now() - t) * 1000, (RssKb() - before) / 1024.0);
    }
    {
        const auto t = Clock::now();
        view.Proxy().SetText("chanson 4");
        std::printf("filtered in %.0f ms, %d rows shown\n", Seconds(Clock::now() - t) * 1000, view.Proxy().rowCount());
    }
    std::printf("%zu rows: %.1f MB more resident memory (%.1f MB in all); appended in %.1f µs a row\n", n,
                (RssKb() - before) / 1024.0, RssKb() / 1024.0, Seconds(appending) * 1e6 / double(n));
    return 0;
}

}  // namespace

// The resident memory of the view once a large folder is in the table (both
// passes done), then once a small one has replaced it.
int Replace(const std::string& large, const std::string& small, unsigned jobs) {
    QTemporaryDir settingsDir;
    QSettings settings(settingsDir.filePath("s.ini"), QSettings::IniFormat);
    LibraryView view(settings, nullptr, jobs);
    view.resize(1200, 600);
    view.show();
    QTimer::singleShot(100, qApp, &QCoreApplication::quit);
    qApp->exec();
    std::printf("no folder: resident memory %.1f MB\n", RssKb() / 1024.0);
    for (const std::string& dir : {large, small}) {
        QObject::connect(&view.Runner(), &LibraryRunner::Finished, qApp, &QCoreApplication::quit,
                         Qt::SingleShotConnection);
        QTimer::singleShot(100, [&] { view.Open(dir); });
        qApp->exec();
        QTimer::singleShot(200, qApp, &QCoreApplication::quit);  // what the window does once a pass is done
        qApp->exec();
        std::printf("%zu rows: resident memory %.1f MB\n", view.Model().Size(), RssKb() / 1024.0);
        std::printf("  the rows' store: %.1f MB\n", view.Model().Store()->Bytes() / 1048576.0);
#ifdef __GLIBC__
        const struct mallinfo2 m = mallinfo2();
        std::printf("  the heaps: %.1f MB in use, %.1f MB free\n", m.uordblks / 1048576.0, m.fordblks / 1048576.0);
#endif
    }
    return 0;
}

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--make") {
        const int n = std::atoi(argv[3]);
        for (int i = 0; i < n; ++i) {
            const fs::path folder = fs::path(argv[2]) / ("dossier " + std::to_string(i / 100));
            fs::create_directories(folder);
            std::ofstream(folder / (std::to_string(i % 100) + " chanson.mp3"), std::ios::binary) << SmallFile(i);
        }
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--engine") return Engine(argv[2], static_cast<unsigned>(std::atoi(argv[3])));
    if (argc == 5 && std::string(argv[1]) == "--replace")
        return Replace(argv[2], argv[3], static_cast<unsigned>(std::atoi(argv[4])));
    if (argc == 3 && std::string(argv[1]) == "--rows") return Rows(std::strtoul(argv[2], nullptr, 10));
    if (argc == 4) return Measure(argv[1], argv[2], static_cast<unsigned>(std::atoi(argv[3])));
    std::fputs("usage: gui_library_bench --make DIR N | DIR DUMP JOBS | --rows N | --replace LARGE SMALL JOBS\n", stderr);
    return 2;
}
