// What the user sets once and keeps: the largest cover taken, and whether the
// analysis messages go to the status line instead of boxes. Kept in the
// window's settings file.
#pragma once
#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QSettings;

namespace sondeur::gui {

struct Preferences {
    int32_t pictureBytes = 500000;  // the designed limit
    bool messagesInStatusLine = false;

    // Values that are not one of the dialog's, from a hand-edited file,
    // are brought back to the nearest sound one.
    static Preferences Load(QSettings& settings);
    void Store(QSettings& settings) const;
    bool operator==(const Preferences&) const = default;
};

// The choices of "Taille maximale des pochettes", smallest first.
struct PictureLimitChoice {
    const char* text;
    int32_t bytes;
};
extern const PictureLimitChoice kPictureLimitChoices[3];

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(const Preferences& shown, QWidget* parent);
    Preferences Chosen() const;

private:
    QComboBox* pictureBytes_;
    QCheckBox* messagesInStatusLine_;
};

}  // namespace sondeur::gui
