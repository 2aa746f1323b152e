// sondeur: the window. `sondeur FILE...` opens the first FILE at start, as
// "Open with" does; the others wait for the steps to the next file.
// `sondeur FOLDER` opens the folder's table.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QFile>

#include "gui/window/Application.h"
#include "gui/window/Library.h"
#include "gui/window/MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sondeur::gui::SetUpApplication(app);

    sondeur::gui::MainWindow window;
    window.show();
    // Qt has taken its own options out of argv; what is left is ours. The
    // path goes on as bytes, the way the file system names it.
    if (argc > 1) {
        std::vector<std::string> paths(argv + 1, argv + argc);
        QTimer::singleShot(0, &window, [&window, paths] {
            if (sondeur::gui::IsFolder(paths.front()))
                window.OpenFolder(QFile::decodeName(QByteArray::fromStdString(paths.front())));
            else
                window.OpenFiles(paths, sondeur::gui::ListOrigin::CommandLine);
        });
    }
    const int status = app.exec();
    // The window wrote its settings as it closed (written again here for a
    // quit that closed no window). What is left is handing the memory back
    // piece by piece, which for panes that hold the dump of a large damaged
    // file takes seconds after the window is gone: the end of the process
    // gives it all back at once. The walks still running only read files.
    window.StoreSettings();
    std::fflush(nullptr);
    std::_Exit(status);
}
