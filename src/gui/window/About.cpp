/*
 * Builds the text of the about box and shows it modally. AboutText gathers the libraries in a
 * local table and appends one line for each to the description, and ShowAbout puts the result in a
 * message box. The versions of Qt, libpng and zlib are asked of the libraries in use at run time,
 * while those of the JPEG library and nlohmann/json come from the headers compiled against.
 */
#include "gui/window/About.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>  // before jpeglib.h, which needs FILE
#include <jpeglib.h>

#include <QMessageBox>
#include <QtGlobal>
#include <nlohmann/json.hpp>

#include "Version.h"

namespace sondeur::gui {

namespace {
// Two levels are needed: # does not expand its argument, so SONDEUR_TEXT alone would give the
// macro's name instead of its value.
#define SONDEUR_TEXT(x) #x
#define SONDEUR_TEXT_OF(x) SONDEUR_TEXT(x)

struct Library {
    QString name, version, licence;
};
}  // namespace

QString AboutText() {
    const Library libraries[] = {
        {"Qt", qVersion(), "LGPL 3"},
        {"libpng", png_get_libpng_ver(nullptr), "licence libpng"},
        {"zlib", zlibVersion(), "licence zlib"},
#ifdef LIBJPEG_TURBO_VERSION
        {"libjpeg-turbo", SONDEUR_TEXT_OF(LIBJPEG_TURBO_VERSION), "licences IJG et BSD à 3 clauses"},
#else
        {"libjpeg", QString::number(JPEG_LIB_VERSION), "licence IJG"},
#endif
        {"stb_image", "", "domaine public ou MIT"},
        {"nlohmann/json",
         QString("%1.%2.%3").arg(NLOHMANN_JSON_VERSION_MAJOR).arg(NLOHMANN_JSON_VERSION_MINOR).arg(NLOHMANN_JSON_VERSION_PATCH),
         "MIT"},
    };
    QString text = "Sondeur " SONDEUR_VERSION "\n\n"
                   "Sondeur montre, sans jamais les modifier, les étiquettes ID3v2, ID3v1 et APE, la première "
                   "trame audio et les objets ASF des fichiers MP1, MP2, MP3, WMA et WMV, ainsi que leur pochette.\n\n"
                   "Sondeur est un logiciel libre, sous la licence publique générale GNU (GPL), version 3 ou "
                   "toute version ultérieure : vous pouvez le redistribuer et le modifier selon ses termes. "
                   "Il est fourni sans aucune garantie.\n\n"
                   "Bibliothèques utilisées :";
    for (const Library& l : libraries) {
        text += "\n  • " + l.name;
        // stb_image has an empty version here; skipping it avoids a double space before the dash.
        if (!l.version.isEmpty()) text += " " + l.version;
        text += " — " + l.licence;
    }
    return text;
}

void ShowAbout(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, "À propos de Sondeur", AboutText(), QMessageBox::Ok, parent);
    box.setObjectName("About");
    box.setTextFormat(Qt::PlainText);
    if (parent && !parent->windowIcon().isNull()) box.setIconPixmap(parent->windowIcon().pixmap(64, 64));
    // Blocks until the box is closed, which is why the box can live on the stack.
    box.exec();
}

}  // namespace sondeur::gui
