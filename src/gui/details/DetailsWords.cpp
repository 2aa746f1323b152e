/*
 * Turns the keys and some values of the report into the French words shown in the details tree.
 * The words sit in constant tables: Lookup searches those of plain pairs from the top, ValueWord
 * scans the one that needs a key and a value together, and picture types are indexed by number. A
 * miss comes back as an empty view, which leaves the choice of what to show to the caller;
 * MemberLabel and DurationSourceText settle that themselves and return a string of their own.
 * Nothing is kept between calls, so their order is free.
 */
#include "gui/details/DetailsWords.h"

#include "gui/details/DetailsTree.h"

#include <iterator>

namespace sondeur::gui {

namespace {

// Both views point at string literals, which last as long as the program, so a lookup can hand out
// `french` without copying it. A table built from temporary strings would break that.
struct Name {
    std::string_view key, french;
};

// The structures of the fields, by their key in the report.
constexpr Name kStructures[] = {
    {"id3v2", "ID3v2"}, {"ape", "APE"},   {"lyrics3", "Lyrics3"}, {"id3v1", "ID3v1"}, {"mpeg", "MPEG"},
    {"xing", "Xing"},   {"vbri", "VBRI"}, {"lame", "LAME"},       {"asf", "ASF"},     {"stream", "Flux"},
};

// The members that recur across the structures; any other keeps its key.
constexpr Name kMembers[] = {
    {"offset", "Position"},
    {"size", "Taille"},
    {"version", "Version"},
    {"revision", "Révision"},
    {"flags", "Drapeaux"},
    {"unsynchronisation", "Désynchronisation"},
    {"extended_header", "En-tête étendu"},
    {"experimental", "Expérimental"},
    {"footer", "Pied de tag"},
    {"tag_size", "Taille annoncée"},
    {"frames", "Trames"},
    {"id", "Identifiant"},
    {"kind", "Nature"},
    {"encoding", "Codage"},
    {"encoding_byte", "Octet de codage"},
    {"values", "Valeurs"},
    {"value", "Valeur"},
    {"text", "Texte"},
    {"description", "Description"},
    {"language", "Langue"},
    {"url", "Adresse"},
    {"mime", "Type MIME"},
    {"filename", "Nom de fichier"},
    {"picture_type", "Type d'image"},
    {"width", "Largeur"},
    {"height", "Hauteur"},
    {"bytes", "Octets"},
    {"element_id", "Identifiant d'élément"},
    {"start_ms", "Début (ms)"},
    {"end_ms", "Fin (ms)"},
    {"start_offset", "Position de début"},
    {"end_offset", "Position de fin"},
    {"children", "Enfants"},
    {"top_level", "Racine"},
    {"ordered", "Ordonnée"},
    {"entry_count", "Entrées"},
    {"email", "Courriel"},
    {"rating", "Note"},
    {"counter", "Compteur"},
    {"owner", "Propriétaire"},
    {"identification", "Identification"},
    {"timestamp_format", "Format des instants"},
    {"content_type", "Type de contenu"},
    {"lines", "Lignes"},
    {"time", "Instant"},
    {"channels", "Canaux"},
    {"adjustment_db", "Ajustement (dB)"},
    {"peak", "Crête"},
    {"peak_bits", "Bits de crête"},
    {"type", "Type"},
    {"title", "Titre"},
    {"artist", "Artiste"},
    {"album", "Album"},
    {"year", "Année"},
    {"comment", "Commentaire"},
    {"track", "Piste"},
    {"genre", "Genre"},
    {"name", "Nom"},
    {"guid", "GUID"},
    {"items", "Éléments"},
    {"duration_ms", "Durée (ms)"},
    {"gapless_duration_ms", "Durée sans blanc (ms)"},
    {"bitrate_kbps", "Débit (kbit/s)"},
    {"sample_rate_hz", "Fréquence (Hz)"},
    {"encoder", "Encodeur"},
    {"encoder_delay", "Délai (encodeur)"},
    {"encoder_padding", "Remplissage (encodeur)"},
    {"audio_offset", "Position de l'audio"},
    {"audio_end", "Fin de l'audio"},
    {"layer", "Couche"},
    {"samples", "Échantillons"},
    {"bitrate_mode", "Mode de débit"},
    {"min_kbps", "Débit minimal (kbit/s)"},
    {"max_kbps", "Débit maximal (kbit/s)"},
    {"avg_kbps", "Débit moyen (kbit/s)"},
    {"junk_before_bytes", "Octets parasites avant"},
    {"junk_bytes", "Octets parasites (entre)"},
    {"first_junk_offset", "Premier parasite"},
    {"mismatched_frames", "Trames dissemblables"},
    {"truncated_last_frame", "Dernière trame tronquée"},
    {"header_packets", "Paquets (en-tête)"},
    {"data_packets", "Paquets (objet Data)"},
    {"whole_packets", "Paquets entiers"},
    {"genre_name", "Nom du genre"},
    {"key", "Clé"},
    {"item_count", "Nombre d'éléments"},
    {"flags_high_byte", "Octet haut des drapeaux"},
    {"data", "Données"},
    {"identifier", "Identifiant"},
    {"identifier_text", "Identifiant (texte)"},
    {"object", "Objet"},
    {"counter_bytes", "Octets du compteur"},
    {"header", "En-tête"},
    {"version_bits", "Bits de version"},
    {"crc_protected", "Protégé par CRC"},
    {"bitrate_index", "Indice de débit"},
    {"sample_rate_index", "Indice de fréquence"},
    {"padding", "Remplissage"},
    {"private", "Bit privé"},
    {"channel_mode", "Mode des canaux"},
    {"mode_extension", "Extension de mode"},
    {"copyright", "Copyright"},
    {"original", "Original"},
    {"emphasis", "Accentuation"},
    {"samples_per_frame", "Échantillons par trame"},
    {"frame_length", "Longueur de trame"},
    {"toc", "Table de positions"},
    {"quality", "Qualité"},
    {"delay", "Délai"},
    {"toc_entries", "Entrées de la table"},
    {"toc_scale", "Échelle de la table"},
    {"toc_entry_size", "Taille d'une entrée"},
    {"frames_per_entry", "Trames par entrée"},
    {"tag_revision", "Révision du tag"},
    {"vbr_method", "Méthode VBR"},
    {"vbr_method_name", "Méthode VBR (nom)"},
    {"lowpass_hz", "Passe-bas (Hz)"},
    {"track_gain_db", "Gain de la piste (dB)"},
    {"album_gain_db", "Gain de l'album (dB)"},
    {"encoding_flags", "Options d'encodage"},
    {"ath_type", "Type ATH"},
    {"misc", "Divers"},
    {"mp3_gain", "Gain MP3"},
    {"preset", "Préréglage"},
    {"music_length", "Longueur musicale"},
    {"music_crc", "CRC musique"},
    {"tag_crc", "CRC du tag"},
    {"tag_crc_ok", "CRC du tag vérifié"},
    {"music_crc_ok", "CRC musique vérifié"},
    {"objects", "Objets"},
    {"attributes", "Attributs"},
};

// Values of a few members, in words; any other is shown as it is.
struct Word {
    // The member's key takes part in the match because the value alone does not settle the word:
    // "none" becomes "aucune" to agree with "Accentuation", and "unknown" becomes "inconnu" to
    // agree with a masculine "Format".
    std::string_view key, value, french;
};
// A pair whose French is the same as its value is listed all the same: "channel_mode" with "mono"
// gives "mono", where a pair that is not here gives an empty view.
constexpr Word kWords[] = {
    {"channel_mode", "stereo", "stéréo"},
    {"channel_mode", "joint_stereo", "stéréo jointe"},
    {"channel_mode", "dual_channel", "double canal"},
    {"channel_mode", "mono", "mono"},
    {"emphasis", "none", "aucune"},
    {"emphasis", "reserved", "réservée"},
    {"timestamp_format", "ms", "millisecondes"},
    {"timestamp_format", "mpeg_frames", "trames MPEG"},
    {"timestamp_format", "unknown", "inconnu"},
};

// The natures of frames and items, in words.
constexpr Name kKinds[] = {
    {"text", "texte"},
    {"user_text", "texte libre"},
    {"comment", "commentaire"},
    {"lyrics", "paroles"},
    {"synchronised_lyrics", "paroles synchronisées"},
    {"url", "adresse"},
    {"user_url", "adresse libre"},
    {"picture", "image"},
    {"chapter", "chapitre"},
    {"table_of_contents", "table des chapitres"},
    {"popularimeter", "popularité"},
    {"play_counter", "compteur d'écoutes"},
    {"unique_file_id", "identifiant unique"},
    {"private", "données privées"},
    {"object", "objet encapsulé"},
    {"relative_volume", "volume relatif"},
    {"podcast", "podcast"},
    {"other", "autre"},
    {"stored", "gardée telle quelle (compressée ou chiffrée)"},
    {"binary", "binaire"},
    {"link", "lien"},
    {"reserved", "réservée"},
    {"podcast_feed", "flux de podcast"},
    {"truncated", "tronquée"},
};

// The ID3v2 picture types, by number.
constexpr std::string_view kPictureTypes[] = {
    "autre",          "icône 32 × 32",          "autre icône",     "couverture (recto)",      "couverture (verso)",
    "livret",         "support",                "soliste",         "artiste",                 "chef d'orchestre",
    "orchestre",      "compositeur",            "parolier",        "lieu d'enregistrement",   "pendant l'enregistrement",
    "pendant le jeu", "capture vidéo",          "poisson coloré",  "illustration",            "logo de l'artiste",
    "logo de l'éditeur",
};

// Compares from the first entry on and stops at the first match, so of two entries with one key
// the later would never be reached. An empty view stands for "not found"; an entry must therefore
// not have an empty French word, or its callers would take it for a miss. The tables need no
// sorting.
std::string_view Lookup(const Name* begin, const Name* end, std::string_view key) {
    for (const Name* n = begin; n != end; ++n)
        if (n->key == key) return n->french;
    return {};
}


}  // namespace

// Returns a string rather than a view because the fallback is the caller's own key, whose storage
// may end before the label is used. "toc" gives "Table de positions"; a key that is not in the
// table, say "foo", comes back as "foo".
std::string MemberLabel(std::string_view key) {
    const std::string_view french = Lookup(std::begin(kMembers), std::end(kMembers), key);
    return std::string(french.empty() ? key : french);
}

// Does not fall back on the key: an unlisted structure gives an empty view, which the caller has
// to test for. The match is exact and minds case, so "ID3v2" is not found where "id3v2" is.
std::string_view StructureWord(std::string_view key) { return Lookup(std::begin(kStructures), std::end(kStructures), key); }

// Empty for an unlisted nature, like StructureWord. Some keys also stand in kMembers with another
// word: "text" is "texte" here as a nature but "Texte" there as a label, so the two tables cannot
// be merged.
std::string_view KindWord(std::string_view kind) { return Lookup(std::begin(kKinds), std::end(kKinds), kind); }

// Key and value must both match in the same entry. "reserved" under "emphasis" gives "réservée",
// while "reserved" under "channel_mode" gives an empty view, and the value is then for the caller
// to show.
std::string_view ValueWord(std::string_view key, std::string_view value) {
    for (const Word& w : kWords)
        if (w.key == key && w.value == value) return w.french;
    return {};
}

// The number is the position in kPictureTypes, so the order of that table is part of its meaning:
// an entry put in the middle would shift the words after it. Type 3 gives "couverture (recto)".
std::string_view PictureTypeWord(int32_t type) {
    // The table has 21 entries, so 0 to 20 pass; 21 and -1 both give an empty view instead of
    // reading outside the array.
    if (type < 0 || static_cast<size_t>(type) >= std::size(kPictureTypes)) return {};
    return kPictureTypes[type];
}

// Tells where a duration comes from, as a phrase to set beside it. "xing" gives "d'après l'en-tête
// Xing"; a source without a phrase is still shown, under its raw name: "foo" gives "source : foo".
std::string DurationSourceText(const std::string& source) {
    static constexpr Name kSources[] = {
        {"frames", "d'après les trames comptées"},
        {"xing", "d'après l'en-tête Xing"},
        {"vbri", "d'après l'en-tête VBRI"},
        {"bitrate", "estimée d'après la taille et le débit"},
        {"asf", "d'après l'en-tête ASF"},
    };
    // Both arms of the choice below must be strings: the found phrase is copied out of its view,
    // and the fallback is a new string that no view could outlive.
    const std::string_view french = Lookup(std::begin(kSources), std::end(kSources), source);
    return french.empty() ? "source : " + source : std::string(french);
}

}  // namespace sondeur::gui
