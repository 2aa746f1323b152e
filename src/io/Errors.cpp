/*
 * Turns an errno value into a French phrase through a linear search of a small table, with the
 * bare number as the fallback for a code the table lacks.
 */
#include "io/Errors.h"

#include <cerrno>
#include <string>

namespace sondeur {

namespace {
struct Reason {
    int error;
    const char* text;
};
// The failures a user meets when writing a file or a report.
constexpr Reason kReasons[] = {
    {EACCES, "permission refusée"},
    {EPERM, "opération non permise"},
    {EROFS, "le support est en lecture seule"},
    {ENOSPC, "plus de place sur le disque"},
    {EDQUOT, "quota de disque dépassé"},
    {ENOENT, "le dossier n'existe pas"},
    {ENOTDIR, "le chemin passe par un fichier qui n'est pas un dossier"},
    {EISDIR, "c'est un dossier"},
    {EIO, "erreur d'entrée-sortie sur le support"},
    {ENAMETOOLONG, "le nom est trop long"},
    {EFBIG, "le fichier serait trop grand"},
    {EXDEV, "le fichier est sur un autre support"},
    {EPIPE, "la sortie a été fermée"},
};
}  // namespace

std::string FrenchReason(int error) {
    for (const Reason& r : kReasons)
        if (r.error == error) return r.text;
    // Zero is not special and ends here too. EINVAL, which is 22 on Linux, gives "erreur système
    // 22".
    return "erreur système " + std::to_string(error);
}

}  // namespace sondeur
