// sondeur: the window. `sondeur FILE...` opens the first FILE at start, as
// "Open with" does; the others wait for the steps to the next file.
#include <QApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "gui/Application.h"
#include "gui/MainWindow.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sondeur::gui::SetUpApplication(app);

    sondeur::gui::MainWindow window;
    window.show();
    // Qt has taken its own options out of argv; what is left is ours. The
    // path goes on as bytes, the way the file system names it.
    if (argc > 1) {
        std::vector<std::string> paths(argv + 1, argv + argc);
        QTimer::singleShot(0, &window, [&window, paths] { window.OpenFiles(paths, sondeur::gui::ListOrigin::CommandLine); });
    }
    return app.exec();
}
