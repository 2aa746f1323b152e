// sondeur: the window. `sondeur FILE` opens FILE at start, as "Open with" does.
#include <QApplication>
#include <QTimer>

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
        std::string path = argv[1];
        QTimer::singleShot(0, &window, [&window, path] { window.OpenFile(path); });
    }
    return app.exec();
}
