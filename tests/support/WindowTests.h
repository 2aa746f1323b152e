// For the window's tests: what they share beside the byte builder.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QDialog>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

namespace sondeur::test {

// A file whose only finding is an ID3v1 tag with this title.
inline Bytes TaggedFile(std::string_view title) { return Bytes().fill(64, 0x55).raw(Id3v1Tag(title)); }

// Closes every modal window that appears while it lives, after handing it
// to `inspect`, so that a test never hangs on a box it did not expect.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<void(QWidget*)> inspect = {}) : inspect_(std::move(inspect)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_) return;
            last_ = modal;
            ++seen;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) texts.push_back(box->text().toStdString());
            if (inspect_) inspect_(modal);
            if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
            // Closed: the next box may be built at the same address.
            if (!modal->isVisible()) last_ = nullptr;
        });
        timer_.start();
    }
    int seen = 0;
    std::vector<std::string> texts;

private:
    std::function<void(QWidget*)> inspect_;
    QTimer timer_;
    QWidget* last_ = nullptr;
};

// Until it is the active window: an earlier window's activation may still be
// on its way.
inline void Activate(QWidget& w) {
    for (int i = 0; i < 100 && QApplication::activeWindow() != &w; ++i) {
        w.activateWindow();
        QTest::qWait(10);
    }
    ASSERT_EQ(QApplication::activeWindow(), &w);
}

// Settings of a window in a file of a private folder, empty at first.
struct TempSettings {
    TempDir dir;
    std::string file = dir.path() + "/sondeur.ini";
    QSettings qsettings{QString::fromStdString(file), QSettings::IniFormat};
};

}  // namespace sondeur::test
