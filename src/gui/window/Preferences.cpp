/*
 * Loads and stores the user's settings, and shows them in a dialog. Load starts from the defaults
 * and replaces only what it can read; the dialog turns a Preferences into widgets, and Chosen
 * turns the widgets back into one. The dialog itself writes no settings: its caller reads Chosen
 * and calls Store. Values outside the offered lists get an entry of their own, so opening the
 * dialog and accepting it unchanged does not alter them.
 */
#include "gui/window/Preferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QVBoxLayout>

#include "io/Bitmap.h"

namespace sondeur::gui {

namespace {
// Load and Store share these keys: under a renamed key the saved value is no longer found, and the
// default comes back.
constexpr const char* kPictureBytesKey = "preferences/taille-pochettes";
constexpr const char* kMessagesKey = "preferences/messages-ligne-etat";
constexpr const char* kCodePageKey = "preferences/page-de-codes";
}  // namespace

// The labels spell the sizes out by hand, so they have to change along with the constants beside
// them. The dialog compares and returns the bytes, not the text.
const PictureLimitChoice kPictureLimitChoices[3] = {
    {"500 000 octets (d'origine)", MaxPictureBytes},
    {"16 Mo", LargePictureBytes},
    {"Sans limite (256 Mo, la limite du décodage)", UnboundedPictureBytes},
};

Preferences Preferences::Load(QSettings& settings) {
    Preferences p;
    bool number = false;
    const qlonglong bytes = settings.value(kPictureBytesKey, p.pictureBytes).toLongLong(&number);
    // Clamped while still 64 bits wide: 5000000000 becomes UnboundedPictureBytes, where a cast
    // first would wrap. Zero, a negative number or text that is no number leaves the default of
    // 500000.
    if (number && bytes > 0) p.pictureBytes = static_cast<int32_t>(std::min<qlonglong>(bytes, UnboundedPictureBytes));
    p.messagesInStatusLine = settings.value(kMessagesKey, false).toBool();
    const std::string page = settings.value(kCodePageKey, QString::fromStdString(p.textCodePage)).toString().toStdString();
    if (page == kAutomaticPage)
        p.textCodePage = page;
    else if (const CodePage* known = CodePage::Find(page))
        p.textCodePage = known->Name();
    return p;
}

// Null means only "guess for each file". A name CodePage does not know gives the Western page
// instead, so a caller can't take it for the automatic choice.
const CodePage* Preferences::TextCodePage() const {
    if (textCodePage == kAutomaticPage) return nullptr;
    const CodePage* page = CodePage::Find(textCodePage);
    return page ? page : &CodePage::Western();
}

std::vector<CodePageChoice> CodePageChoices() {
    std::vector<CodePageChoice> choices{{"Automatique", kAutomaticPage}};
    for (const CodePage::Offered& o : CodePage::OfferedPages()) choices.push_back({QString::fromUtf8(o.label), o.name});
    return choices;
}

void Preferences::Store(QSettings& settings) const {
    settings.setValue(kPictureBytesKey, pictureBytes);
    settings.setValue(kMessagesKey, messagesInStatusLine);
    settings.setValue(kCodePageKey, QString::fromStdString(textCodePage));
}

PreferencesDialog::PreferencesDialog(const Preferences& shown, QWidget* parent) : QDialog(parent) {
    setObjectName("Preferences");
    setWindowTitle("Préférences");
    pictureBytes_ = new QComboBox(this);
    pictureBytes_->setObjectName("TaillePochettes");
    // Stays -1 when no offered size equals the one shown. count() read before addItem is the index
    // the new entry will get: 500000 is found at 0, while 2000000 matches nothing and becomes a
    // fourth entry, at 3.
    int current = -1;
    for (const PictureLimitChoice& c : kPictureLimitChoices) {
        if (c.bytes == shown.pictureBytes) current = pictureBytes_->count();
        pictureBytes_->addItem(c.text, c.bytes);
    }
    if (current < 0) {  // set by hand in the file: kept, and said as it is
        current = pictureBytes_->count();
        pictureBytes_->addItem(QLocale().toString(shown.pictureBytes) + " octets", shown.pictureBytes);
    }
    pictureBytes_->setCurrentIndex(current);
    pictureBytes_->setToolTip("Une pochette plus grosse n'est pas affichée : un message le dit.");

    messagesInStatusLine_ = new QCheckBox("Messages dans la ligne d'état", this);
    messagesInStatusLine_->setObjectName("MessagesLigneEtat");
    messagesInStatusLine_->setChecked(shown.messagesInStatusLine);
    messagesInStatusLine_->setToolTip(
        "Les messages de l'analyse d'un fichier vont dans la ligne d'état et son infobulle au lieu de fenêtres "
        "qui attendent : le parcours d'un album ne s'arrête jamais.");

    textCodePage_ = new QComboBox(this);
    textCodePage_->setObjectName("PageDeCodes");
    for (const CodePageChoice& c : CodePageChoices()) {
        textCodePage_->addItem(c.label, QString::fromStdString(c.name));
        if (c.name == shown.textCodePage) textCodePage_->setCurrentIndex(textCodePage_->count() - 1);
    }
    // Qt selects the first entry added to an empty combo box, here "Automatique". Without this
    // entry an unlisted page would show as that, and OK would replace it.
    if (textCodePage_->findData(QString::fromStdString(shown.textCodePage)) < 0) {  // another iconv name, set by hand
        textCodePage_->addItem(QString::fromStdString(shown.textCodePage), QString::fromStdString(shown.textCodePage));
        textCodePage_->setCurrentIndex(textCodePage_->count() - 1);
    }
    textCodePage_->setToolTip(
        "La page de codes des tags ID3v1, du texte ID3v2 déclaré ISO-8859-1 et de Lyrics3, qui ne disent pas la leur. "
        "Automatique la devine pour chaque fichier.");

    auto* form = new QFormLayout;
    auto* label = new QLabel("&Taille maximale des pochettes :", this);
    label->setBuddy(pictureBytes_);
    form->addRow(label, pictureBytes_);
    auto* pageLabel = new QLabel("&Page de codes du texte ancien :", this);
    pageLabel->setBuddy(textCodePage_);
    form->addRow(pageLabel, textCodePage_);
    form->addRow(messagesInStatusLine_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both only close the dialog with a result code; nothing is saved here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Reads the data behind the entries, never their labels. It starts from a default Preferences, so
// a new field without a widget here would return to its default on every OK.
Preferences PreferencesDialog::Chosen() const {
    Preferences p;
    p.pictureBytes = pictureBytes_->currentData().toInt();
    p.messagesInStatusLine = messagesInStatusLine_->isChecked();
    p.textCodePage = textCodePage_->currentData().toString().toStdString();
    return p;
}

}  // namespace sondeur::gui
