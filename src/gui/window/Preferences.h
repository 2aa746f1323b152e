// What the user sets once and keeps: the largest cover taken, whether the
// analysis messages go to the status line instead of boxes, and the code page
// of old text. Kept in the window's settings file.
#pragma once
#include <QDialog>
#include <QString>
#include <vector>
#include <cstdint>
#include <string>

#include "io/CodePage.h"

class QCheckBox;
class QComboBox;
class QSettings;

namespace sondeur::gui {

struct Preferences {
    int32_t pictureBytes = 500000;  // the designed limit
    bool messagesInStatusLine = false;
    // The code page of text of no declared encoding, as iconv names it, or
    // kAutomaticPage for a guess per file.
    std::string textCodePage = "WINDOWS-1252";

    // The page to read with, or nothing for "Automatique".
    const CodePage* TextCodePage() const;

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

inline constexpr const char* kAutomaticPage = "auto";
// "Automatique", then the offered pages by their French label, each with the
// name a preference keeps.
struct CodePageChoice {
    QString label;
    std::string name;
};
std::vector<CodePageChoice> CodePageChoices();

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    PreferencesDialog(const Preferences& shown, QWidget* parent);
    Preferences Chosen() const;

private:
    QComboBox* pictureBytes_;
    QCheckBox* messagesInStatusLine_;
    QComboBox* textCodePage_;
};

}  // namespace sondeur::gui
