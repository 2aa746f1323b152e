/*
 * Turns the arguments of sondeur-dump into an Options value, a request for help, or a usage error
 * with its French message. One pass reads them from left to right; numbers go through small
 * parsers that write their result only once it is valid. What depends on several options together
 * is checked after the pass, so their order does not matter. Nothing is printed here: the outcome
 * and the message go back to the caller.
 */
#include "cli/Options.h"

#include <cstdlib>

#include "io/Bitmap.h"

namespace sondeur::cli {

// The numbers are typed out in the text, so a change to kMaxJobs or to the ExitStatus values has
// to be made here as well.
const char* const kUsage =
    "Usage : sondeur-dump [--json|--csv] [--problems] [--session] [--stream] [--decode] [-r] [-j N]\n"
    "                    [--save-picture PNG] [--spectrogram PNG|DOSSIER] [--max-picture-bytes N]\n"
    "                    [--codepage NOM|auto] FICHIER|DOSSIER...\n"
    "  --json      une ligne JSON par fichier\n"
    "  --csv       un tableau CSV, une ligne par fichier (chemin et résumé)\n"
    "  --problems  seulement les fichiers qui ont un avertissement ou une erreur, ou n'ont pu être lus\n"
    "  --session   analyse les fichiers l'un après l'autre dans une même fenêtre\n"
    "  --stream    parcourt le flux audio trame par trame (durée exacte, état du flux)\n"
    "  --decode    décode le son (avec --stream) : trames refusées, bande passante, transcodage\n"
    "  -r          parcourt les dossiers récursivement (fichiers MP1/MP2/MP3/WMA/WMV)\n"
    "  -j N        analyse sur N fils d'exécution, de 1 à 64 (par défaut : le nombre de cœurs, 64 au plus)\n"
    "  --save-picture PNG\n"
    "              enregistre en PNG l'image que tient la fenêtre d'image après le dernier fichier\n"
    "  --spectrogram PNG|DOSSIER\n"
    "              enregistre le spectrogramme en PNG (avec --decode) ; avec -r ou plusieurs fichiers,\n"
    "              un PNG par fichier dans le dossier, nommé d'après le chemin du fichier\n"
    "  --max-picture-bytes N\n"
    "              taille maximale des pochettes, en octets (par défaut : 500000 ;\n"
    "              0 : sans autre limite que celle du décodage, 268435456)\n"
    "  --codepage NOM|auto\n"
    "              page de codes du texte ancien (ID3v1, ID3v2 en ISO-8859-1, Lyrics3), nommée comme\n"
    "              iconv la nomme (par défaut : WINDOWS-1252) ; auto : devinée pour chaque fichier\n"
    "Code de sortie : 0 tout est lu et sans problème ; 1 un fichier refusé, inaccessible ou dont rien ne se lit ;\n"
    "  2 erreur d'utilisation ; 3 (avec --problems) tout est lu, mais un fichier au moins a un avertissement\n"
    "  ou une erreur.\n";

namespace {

bool ParseJobs(const std::string& text, unsigned& jobs) {
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "8x" stops at the x and is refused. One too large for a
    // long comes back as the largest long, so it is refused too. As 0 is refused, a `jobs` of 0
    // can only mean that no -j was given.
    if (text.empty() || *end != '\0' || n < 1 || n > static_cast<long>(kMaxJobs)) return false;
    jobs = static_cast<unsigned>(n);
    return true;
}

// 0 stands for no bound but the decoders' own.
bool ParsePictureBytes(const std::string& text, int32_t& bytes) {
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // The test for an empty text matters: strtoll reads it as 0, which is in range and would lift
    // the limit. The upper bound is checked before the narrowing to int32_t.
    if (text.empty() || *end != '\0' || n < 0 || n > UnboundedPictureBytes) return false;
    bytes = n == 0 ? UnboundedPictureBytes : static_cast<int32_t>(n);
    return true;
}

// The offered names, for the message that refuses another.
std::string OfferedNames() {
    std::string names;
    for (const CodePage::Offered& o : CodePage::OfferedPages()) names.append(names.empty() ? "" : ", ").append(o.name);
    return names + ", auto";
}

}  // namespace

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
    using Outcome = ParsedCommandLine::Outcome;
    ParsedCommandLine r;
    Options& o = r.options;
    auto fail = [&r](std::string error) {
        r.outcome = Outcome::UsageError;
        r.error = std::move(error);
        return r;
    };
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // A lone "-" and an empty argument count as paths, as does whatever follows "--", so a
        // file named "-r" can be given after it.
        if (onlyPaths || a.size() < 2 || a[0] != '-') {
            o.paths.push_back(a);
        } else if (a == "--") {
            onlyPaths = true;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--csv") {
            o.csv = true;
        } else if (a == "--problems") {
            o.problems = true;
        } else if (a == "--session") {
            o.session = true;
        } else if (a == "--stream") {
            o.stream = true;
        } else if (a == "--decode") {
            o.decode = o.stream = true;
        } else if (a == "--spectrogram" || a.rfind("--spectrogram=", 0) == 0) {
            // "--spectrogram" has 13 characters, 14 with the "=": "--spectrogram=a.png" gives
            // "a.png". With nothing after the "=" the name is empty and refused below; the next
            // argument is not taken instead.
            if (a.size() > 13) {
                o.spectrogram = a.substr(14);
            } else if (i + 1 < argc) {
                o.spectrogram = argv[++i];
            }
            if (o.spectrogram.empty())
                return fail("sondeur-dump : --spectrogram attend le nom du fichier PNG ou du dossier\n");
            o.decode = o.stream = true;
        } else if (a == "-r") {
            o.recursive = true;
        } else if (a == "-j" || a.rfind("-j", 0) == 0) {
            // Both "-j8" and "-j 8" give "8"; a "-j" that comes last gives an empty text, which
            // ParseJobs refuses.
            std::string n = a.size() > 2 ? a.substr(2) : (i + 1 < argc ? argv[++i] : "");
            if (!ParseJobs(n, o.jobs)) return fail("sondeur-dump : nombre de fils incorrect « " + n + " »\n");
        } else if (a == "--save-picture" || a.rfind("--save-picture=", 0) == 0) {
            if (a.size() > 14) {
                o.savePicture = a.substr(15);
            } else if (i + 1 < argc) {
                o.savePicture = argv[++i];
            }
            if (o.savePicture.empty()) return fail("sondeur-dump : --save-picture attend le nom du fichier PNG\n");
        } else if (a == "--max-picture-bytes" || a.rfind("--max-picture-bytes=", 0) == 0) {
            const std::string n = a.size() > 19 ? a.substr(20) : (i + 1 < argc ? argv[++i] : "");
            if (!ParsePictureBytes(n, o.maxPictureBytes))
                return fail("sondeur-dump : taille maximale des pochettes incorrecte « " + n +
                            " » (de 0 à 268435456 octets)\n");
        } else if (a == "--codepage" || a.rfind("--codepage=", 0) == 0) {
            const std::string name = a.size() > 10 ? a.substr(11) : (i + 1 < argc ? argv[++i] : "");
            // "auto" is stored as a null page, so it is told apart before the lookup, where null
            // means an unknown name.
            if (name == "auto") {
                o.textCodePage = nullptr;
            } else if (const CodePage* page = name.empty() ? nullptr : CodePage::Find(name)) {
                o.textCodePage = page;
            } else {
                return fail("sondeur-dump : page de codes inconnue « " + name + " » (pages : " + OfferedNames() +
                            ")\n");
            }
        } else if (a == "-h" || a == "--help") {
            // Arguments after the help request are not read, so a fault among them goes
            // unreported; one before it has already ended the pass.
            r.outcome = Outcome::Help;
            return r;
        } else {
            return fail("sondeur-dump : option inconnue " + a + "\n");
        }
    }
    if (o.json && o.csv) return fail("sondeur-dump : --json et --csv ne vont pas ensemble\n");
    // No path at all leaves the message empty: only the outcome tells the caller.
    if (o.paths.empty()) return fail("");
    return r;
}

}  // namespace sondeur::cli
