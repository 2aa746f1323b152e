// The main window's menus and the shortcuts that every window of it shares.
#include <QActionGroup>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>

#include "gui/details/DetailsWindow.h"
#include "gui/library/LibraryRunner.h"
#include "gui/library/LibraryView.h"
#include "gui/spectrum/SpectrumWindow.h"
#include "gui/picture/PictureWindow.h"
#include "gui/window/About.h"
#include "gui/window/FilePaths.h"
#include "gui/window/Library.h"
#include "gui/window/MainWindow.h"
#include "gui/window/Pane.h"
#include "gui/window/PaneSearch.h"
#include "gui/window/Preferences.h"
#include "gui/window/RecentFiles.h"
#include "gui/window/StreamStatus.h"

namespace sondeur::gui {

// Builds the menu bar and the actions behind it, then greys or ticks them as the state changes.
// BuildMenus fills the File menu before it calls BuildContextActions, which hands out copyReport_,
// saveReport_ and savePicture_ again and so needs them created. WindowAction attaches its actions
// to the main, picture, details and spectrum windows, which must therefore exist first. The
// library items start greyed; once OpenFolder has created library_ and called WatchLibrary, the
// runner's signals lead to UpdateLibraryActions.
template <class Slot>
QAction* MainWindow::WindowAction(const QString& text, const char* name, QKeySequence keys, Slot slot) {
    auto* a = new QAction(text, this);
    a->setObjectName(name);
    // An empty sequence gives an item without a shortcut, such as the one for the preferences.
    if (!keys.isEmpty()) a->setShortcut(keys);
    // The shortcut fires only while the active window holds a widget that has the action, hence
    // the addAction calls on the other windows. They share one QAction, so greying it once greys
    // it everywhere.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, slot);
    addAction(a);
    picture_->addAction(a);
    details_->addAction(a);
    spectrum_->addAction(a);
    return a;
}

void MainWindow::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu("Affic&hage");
    view->setObjectName("MenuAffichage");
    showPicture_ = WindowAction("Afficher l'&image", "AfficherImage", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                                [this] { picture_->ShowAgain(); });
    view->addAction(showPicture_);
    view->addSeparator();
    view->addAction(WindowAction("&Rechercher…", "Rechercher", QKeySequence(QKeySequence::Find), [this] { search_->Open(); }));
    // The bar is opened before the step, so that F3 also serves while it is closed.
    view->addAction(WindowAction("Résultat suiva&nt", "RechercheSuivant", QKeySequence(Qt::Key_F3), [this] {
        search_->Open();
        search_->Next();
    }));
    view->addAction(WindowAction("Résultat pré&cédent", "RecherchePrecedent", QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] {
        search_->Open();
        search_->Previous();
    }));
    view->addSeparator();
    // setShortcuts replaces the key given here, which is why Ctrl++ is listed there again.
    QAction* zoomIn = WindowAction("&Agrandir le texte", "Agrandir", QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { SetZoom(zoom_ + 1); });
    // Ctrl+= too: on most keyboards + needs Maj.
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    view->addAction(zoomIn);
    // SetZoom takes a level, not a step, and 0 is the normal size: from level 2 this item asks for
    // 1 and the next one for 0.
    view->addAction(WindowAction("Ré&duire le texte", "Reduire", QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { SetZoom(zoom_ - 1); }));
    view->addAction(WindowAction("&Taille normale", "TailleNormale", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { SetZoom(0); }));
    view->addSeparator();
    BuildCodePageMenu(view);
}

void MainWindow::BuildCodePageMenu(QMenu* view) {
    codePageMenu_ = view->addMenu("&Page de codes du texte ancien");
    codePageMenu_->setObjectName("MenuPageDeCodes");
    codePageMenu_->setToolTipsVisible(true);
    // Exclusive, so ticking one page unticks the one before it.
    auto* group = new QActionGroup(codePageMenu_);
    group->setExclusive(true);
    for (const CodePageChoice& c : CodePageChoices()) {
        QAction* a = codePageMenu_->addAction(c.label);
        a->setObjectName(QString("PageDeCodes-") + QString::fromStdString(c.name));
        // The data carries the name that CheckCodePageItem compares with the preference; the label
        // is only for display.
        a->setData(QString::fromStdString(c.name));
        a->setCheckable(true);
        group->addAction(a);
        // triggered comes from the user's choice, not from setChecked, so ticking an item in
        // CheckCodePageItem does not start a reload. The name is copied into the slot, which
        // outlives the loop.
        connect(a, &QAction::triggered, this, [this, name = c.name] { ChooseCodePage(name); });
        if (c.name == kAutomaticPage) {
            a->setToolTip("Devinée pour chaque fichier d'après ses octets");
            codePageMenu_->addSeparator();
        }
    }
    CheckCodePageItem();
}

// Ticks the item whose data equals the preference. The early return covers a call made before the
// menu is built; the separator is not checkable and is passed over.
void MainWindow::CheckCodePageItem() {
    if (!codePageMenu_) return;
    for (QAction* a : codePageMenu_->actions())
        if (a->isCheckable()) a->setChecked(a->data().toString().toStdString() == prefs_.textCodePage);
}

void MainWindow::ChooseCodePage(const std::string& name) {
    // Clicking the page already ticked still triggers its action; without this test the settings
    // would be stored and the file analysed again for nothing.
    if (name == prefs_.textCodePage) return;
    Preferences chosen = prefs_;
    chosen.textCodePage = name;
    // Must come before Store: what gets stored is prefs_, not the local copy.
    SetPreferences(chosen);
    prefs_.Store(*settings_);
    StoreSettings();
    // Reads the shown file again under the new page. With no report, or during an analysis, Reload
    // does nothing, and the choice stays stored all the same.
    Reload();
}

void MainWindow::BuildFileMenu() {
    auto action = [this](const QString& text, const char* name, QKeySequence keys, auto slot) {
        return WindowAction(text, name, keys, slot);
    };
    fileMenu_ = menuBar()->addMenu("&Fichier");
    fileMenu_->setObjectName("MenuFichier");
    // The same dialog; the shortcut belongs to the designed item, so it is
    // only written beside this one.
    QAction* openInMenu = fileMenu_->addAction("&Ouvrir…\tCtrl+O", this, &MainWindow::Button1Click);
    openInMenu->setObjectName("OuvrirMenu");
    fileMenu_->addAction(action("Ouvrir un &dossier…", "OuvrirDossier", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                &MainWindow::AskFolder));
    recentMenu_ = fileMenu_->addMenu("Fichiers &récents");
    recentMenu_->setObjectName("MenuRecents");
    // Filled at each opening, so the greyed items tell which files exist at that moment.
    connect(recentMenu_, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    previous_ = action("Fichier &précédent", "FichierPrecedent", QKeySequence(Qt::ALT | Qt::Key_Left),
                       [this] { StepFile(-1); });
    next_ = action("Fichier &suivant", "FichierSuivant", QKeySequence(Qt::ALT | Qt::Key_Right), [this] { StepFile(+1); });
    reload_ = action("Ro&uvrir", "Rouvrir", QKeySequence(Qt::Key_F5), &MainWindow::Reload);
    fileMenu_->addAction(previous_);
    fileMenu_->addAction(next_);
    fileMenu_->addAction(reload_);
    fileMenu_->addSeparator();
    copyReport_ = action("&Copier le rapport", "CopierRapport", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                         &MainWindow::CopyReport);
    saveReport_ = action("&Enregistrer le rapport…", "EnregistrerRapport", QKeySequence(Qt::CTRL | Qt::Key_S),
                         &MainWindow::SaveReportAs);
    savePicture_ = action("Enregistrer l'&image…", "EnregistrerImage", QKeySequence(), &MainWindow::SavePictureAs);
    fileMenu_->addAction(copyReport_);
    fileMenu_->addAction(saveReport_);
    fileMenu_->addAction(savePicture_);
    fileMenu_->addSeparator();
    fileMenu_->addAction(action("Dé&tails…", "Details", QKeySequence(Qt::CTRL | Qt::Key_I), [this] { details_->Open(); }));
    analyseSound_ = action("Analyser le so&n", "AnalyserSon", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                           &MainWindow::AnalyseSound);
    // AnalyseSound needs an analysed file, and there is none yet.
    analyseSound_->setEnabled(false);
    fileMenu_->addAction(analyseSound_);
    analyseLibrary_ = action("Analyser le son de la &bibliothèque", "AnalyserSonBibliothequeMenu",
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), &MainWindow::AnalyseLibrarySound);
    stopLibrary_ = action("Arrêter l'anal&yse de la bibliothèque", "ArreterBibliothequeMenu", QKeySequence(), [this] {
        // library_ is null until a first folder is opened.
        if (library_) library_->Runner().Stop();
    });
    analyseLibrary_->setEnabled(false);
    stopLibrary_->setEnabled(false);
    fileMenu_->addAction(analyseLibrary_);
    fileMenu_->addAction(stopLibrary_);
    fileMenu_->addAction(action("Pré&férences…", "Preferences", QKeySequence(), &MainWindow::ShowPreferences));
    fileMenu_->addSeparator();
    fileMenu_->addAction(action("&Quitter", "Quitter", QKeySequence(Qt::CTRL | Qt::Key_Q), &MainWindow::close));
}

void MainWindow::BuildMenus() {
    // Every shortcut works in the picture and details windows too, which are
    // windows of their own: the actions belong to all three.
    auto action = [this](const QString& text, const char* name, QKeySequence keys, auto slot) {
        return WindowAction(text, name, keys, slot);
    };

    // The designed item, first and alone in its place; Alt+O by its mnemonic.
    QAction* ouvrir = action("&Ouvrir", "Ouvrir1", QKeySequence(Qt::CTRL | Qt::Key_O), &MainWindow::Button1Click);
    // This action alone registers Ctrl+O. A second one with the same keys in the same window would
    // make them ambiguous, and Qt would then trigger neither.
    menuBar()->addAction(ouvrir);

    BuildFileMenu();
    BuildViewMenu();

    QMenu* help = menuBar()->addMenu("&Aide");
    help->setObjectName("MenuAide");
    help->addAction(action("À &propos de Sondeur", "APropos", QKeySequence(Qt::Key_F1), [this] { ShowAbout(this); }));

    // F10 opens the menus, as on the other desktops' windows.
    action("Menus", "Menus", QKeySequence(Qt::Key_F10), [this] {
        if (!menuBar()->isVisible()) return;
        // F10 may have been pressed in the picture, details or spectrum window, so the main window
        // is brought forward before its menu opens.
        activateWindow();
        menuBar()->setActiveAction(fileMenu_->menuAction());
    });

    BuildContextActions();

    // Greyed until there is something to copy or save: Analyse enables the first two after the
    // first file that reaches its analysis. This has to follow BuildFileMenu, which creates all
    // three.
    copyReport_->setEnabled(false);
    saveReport_->setEnabled(false);
    savePicture_->setEnabled(false);
}

void MainWindow::BuildContextActions() {
    // The context menus get the same QAction objects as the File menu, so their enabled state
    // never has to be set twice.
    for (Pane* pane : memos_) pane->SetContextActions({copyReport_, saveReport_});
    picture_->SetContextActions({savePicture_});
    auto* hide = new QAction("Masquer", picture_);
    hide->setObjectName("MasquerImage");
    hide->setShortcut(QKeySequence(Qt::Key_Escape));
    hide->setShortcutContext(Qt::WindowShortcut);
    connect(hide, &QAction::triggered, picture_, &QWidget::hide);
    picture_->addAction(hide);
    // Échap in the main window: the search bar closes first, then the picture.
    auto* escape = new QAction(this);
    escape->setObjectName("Echap");
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // Only while the keys are in this window: the picture and details
    // windows, its tool windows, hide on their own Échap.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, [this] {
        if (search_->isVisible()) return search_->Close();
        picture_->hide();
    });
    // The action is in no menu; without being added to a widget its shortcut would not work.
    addAction(escape);
}

void MainWindow::FillRecentMenu() {
    // Also deletes the items of the previous opening, which the menu owns, along with their
    // connections.
    recentMenu_->clear();
    int number = 0;
    for (const std::string& path : recent_->Paths()) {
        ++number;
        // The folder is what precedes the last slash: "/a/b.mp3" gives "/a". It is empty for
        // "b.mp3" and also for "/b.mp3", and then no brackets are added.
        const QString folder = Shown(path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/')));
        // The digit is the item's mnemonic: the tenth file gets 0 and an eleventh would get 1
        // again. A & in a name is doubled, or the menu would take it for a mnemonic too. The name
        // is put in last, so a "%1" inside it is left alone.
        QString text = QString("&%1  %2").arg(number % 10).arg(Shown(NameOf(path)).replace('&', "&&"));
        if (!folder.isEmpty()) text += "  (" + QString(folder).replace('&', "&&") + ")";
        QAction* a = recentMenu_->addAction(text);
        // A file on a removed disk stays listed, greyed, for when it is back.
        const bool present = IsFile(path);
        a->setEnabled(present);
        a->setToolTip(present ? Shown(path) : Shown(path) + " : introuvable");
        connect(a, &QAction::triggered, this, [this, path] {
            // Tested again, since the file may have gone between the opening of the menu and the
            // click. The slot works on its own copy of the path, so removing it from the list is
            // no concern.
            if (!IsFile(path)) {
                Warn("Le fichier « " + path + " » est introuvable : il n'est plus dans la liste des fichiers récents.");
                recent_->Remove(path);
                return;
            }
            OpenFile(path);
        });
    }
    if (number == 0) {
        recentMenu_->addAction("Aucun fichier")->setEnabled(false);
        return;
    }
    recentMenu_->addSeparator();
    connect(recentMenu_->addAction("&Vider la liste"), &QAction::triggered, this, [this] { recent_->Clear(); });
}

}  // namespace sondeur::gui

namespace sondeur::gui {

void MainWindow::AnalyseSound() {
    // The sound analysed is that of the file in the report, not stepFrom_, which may name a file
    // that was refused. form_ and its facts go with reportPath_.
    if (!reportPath_) return;
    spectrum_->Analyse(*reportPath_, StreamOriginOf(form_), form_.Facts);
}

void MainWindow::AnalyseLibrarySound() {
    // The greyed state also guards the pointer: UpdateLibraryActions enables the action only when
    // library_ exists.
    if (analyseLibrary_->isEnabled()) library_->AnalyseSound();
}

// Called once, right after library_ is created; a second call would double the connections and the
// notice.
void MainWindow::WatchLibrary() {
    connect(&library_->Runner(), &LibraryRunner::Progressed, this, [this] {
        const auto phase = library_->Runner().CurrentPhase();
        // Said once at its end; a stop is said by the table's own line.
        if (librarySounding_ && phase == LibraryRunner::Phase::Done) status_->ShowNotice(SoundPassText(library_->Model()));
        // Set after the test above, which thus sees the previous phase: Sound then Done gives the
        // notice, Tags then Done gives none.
        librarySounding_ = phase == LibraryRunner::Phase::Sound;
        UpdateLibraryActions();
    });
    // A stopped pass may be asked again only once its files under way are done.
    connect(&library_->Runner(), &LibraryRunner::Finished, this, &MainWindow::UpdateLibraryActions);
    if (auto* dock = qobject_cast<QDockWidget*>(library_->parentWidget()))
        connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::UpdateLibraryActions);
    UpdateLibraryActions();
}

void MainWindow::UpdateLibraryActions() {
    if (!library_) return;
    const QWidget* panel = library_->parentWidget();
    // isHidden asks about the panel itself; isVisible would also be false whenever the main window
    // is not shown.
    const bool shown = panel && !panel->isHidden();
    const auto phase = library_->Runner().CurrentPhase();
    analyseLibrary_->setEnabled(shown && library_->Runner().CanStartSound());
    // Stopping does not depend on the panel, so a pass can still be stopped once it is hidden.
    stopLibrary_->setEnabled(phase == LibraryRunner::Phase::Tags || phase == LibraryRunner::Phase::Stream ||
                             phase == LibraryRunner::Phase::Sound);
}

}  // namespace sondeur::gui
