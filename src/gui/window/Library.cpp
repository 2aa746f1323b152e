/*
 * Places the library view in a dock above the panes and words the summary of its sound pass.
 * AttachLibrary builds the dock, passes the rows chosen in the view to the window's
 * OpenFromLibrary and enlarges a window too low to hold both. SoundPassText goes through the
 * model's rows once, counts the outcomes and then joins the counts.
 */
#include "gui/window/Library.h"

#include <sys/stat.h>

#include <algorithm>

#include <QDockWidget>
#include <QScreen>

#include "gui/library/LibraryModel.h"
#include "gui/library/LibraryView.h"
#include "gui/window/MainWindow.h"

namespace sondeur::gui {

LibraryView* AttachLibrary(MainWindow& window, QSettings& settings) {
    auto* dock = new QDockWidget("Bibliothèque", &window);
    dock->setObjectName("DockBibliotheque");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                      QDockWidget::DockWidgetClosable);
    auto* view = new LibraryView(settings, dock);
    dock->setWidget(view);
    window.addDockWidget(Qt::TopDockWidgetArea, dock);
    QObject::connect(view, &LibraryView::FileChosen, &window,
                     [&window](const std::string& path, bool onPurpose) { window.OpenFromLibrary(path, onPurpose); });
    // The designed window is a strip of panes; a table needs room above them.
    const QSize room = window.screen() ? window.screen()->availableSize() : QSize(1280, 800);
    // On a screen with 1280 by 800 available, a window of 700 by 284 becomes 1000 by 720. One
    // already 600 high or more keeps its size.
    if (window.height() < 600) window.resize(std::min(std::max(window.width(), 1000), room.width()), std::min(720, room.height()));
    dock->show();
    return view;
}

namespace {
QString Counted(size_t n, const char* one, const char* many) {
    // French uses the singular for 0 as well as for 1.
    return GroupedNumber(static_cast<int64_t>(n)) + " " + (n < 2 ? one : many);
}
}  // namespace

QString SoundPassText(const LibraryModel& model) {
    size_t decoded = 0, failed = 0, probable = 0, possible = 0, damaged = 0;
    for (size_t r = 0; r < model.Size(); ++r) {
        const batch::LibraryFile& f = model.File(static_cast<int>(r));
        const auto& sound = f.facts.summary.decoded;
        // A row without a decoding summary is counted nowhere here and ends up in the rest below.
        if (!sound) continue;
        const auto has = [&f](const char* code) {
            return std::any_of(f.facts.problems.begin(), f.facts.problems.end(),
                               [code](const Problem& p) { return p.code == code; });
        };
        // A file no decoder could read is not one decoded, whatever its summary holds.
        if (has("decode_failed")) {
            ++failed;
            continue;
        }
        // The three counts that follow are parts of decoded, and one file may be in both a
        // transcode count and damaged; they must stay out of the subtraction for the rest.
        ++decoded;
        probable += sound->transcode == "probable";
        possible += sound->transcode == "possible";
        damaged += has("decode_error");
    }
    QString text = "Son de la bibliothèque analysé : " + Counted(decoded, "fichier décodé", "fichiers décodés");
    if (probable) text += " · " + Counted(probable, "transcodage probable", "transcodages probables");
    if (possible) text += " · " + Counted(possible, "transcodage possible", "transcodages possibles");
    if (damaged) text += " · " + GroupedNumber(static_cast<int64_t>(damaged)) + " avec des erreurs de décodage";
    if (failed) text += " · " + Counted(failed, "impossible à décoder", "impossibles à décoder");
    // Each row adds to decoded or failed at most once, so this cannot go below zero: 10 rows with
    // 7 decoded and 1 failed leave 2.
    if (const size_t rest = model.Size() - decoded - failed) text += " · " + Counted(rest, "non lu", "non lus");
    return text;
}

bool IsFolder(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace sondeur::gui
