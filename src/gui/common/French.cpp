/*
 * Puts Qt's own texts and the file dialog's columns into French. InstallFrench loads Qt's
 * translations for the whole application, while FrenchColumns works on one dialog: it lays a proxy
 * model over the file system model, which rewrites the text of three columns, then sizes the
 * columns to fit.
 */
#include "gui/common/French.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QTreeView>

namespace sondeur::gui {

bool InstallFrench(QCoreApplication& app) {
    // Set before the catalogue is tried, so numbers and dates are French even when the function
    // returns false.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(QLocale::French), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

namespace {
// The columns of QFileSystemModel: name, size, type, date modified.
class FrenchFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        // Only the displayed text of columns 1 to 3 is replaced; names, icons and other roles pass
        // through unchanged.
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The index belongs to the proxy, and the file model accepts only its own, hence the
        // mapping.
        const QFileInfo info = files->fileInfo(mapToSource(index));
        const QLocale french(QLocale::French, QLocale::France);
        switch (index.column()) {
        case 1:
            return info.isDir() ? QString() : french.formattedDataSize(info.size());
        case 2:
            if (info.isDir()) return QStringLiteral("Dossier");
            return info.suffix().isEmpty() ? QStringLiteral("Fichier") : QStringLiteral("Fichier ") + info.suffix();
        default:
            return french.toString(info.lastModified(), QLocale::ShortFormat);
        }
    }
};
}  // namespace

void FrenchColumns(QFileDialog& dialog) {
    // The dialog is the proxy's parent and deletes it.
    dialog.setProxyModel(new FrenchFileColumns(&dialog));
    // Size, type and date whole, the year included; the name takes the rest.
    if (auto* details = dialog.findChild<QTreeView*>("treeView")) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < 4; ++column) header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

}  // namespace sondeur::gui
