/*
 * Makes France's French the default locale, which holds even when no catalogue loads, then
 * installs Qt's translations.
 */
#include "gui/French.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sondeur::gui {

bool InstallFrench(QCoreApplication& app) {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // The application owns the translator, which must outlive the installation.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::French), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace sondeur::gui
