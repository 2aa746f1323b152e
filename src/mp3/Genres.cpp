/*
 * Turns ID3 genre numbers into names through one table whose index is the genre number, so the
 * order of its entries must not change. Text goes through a strict parse that yields an index
 * inside the table or nothing, and the name lookup for text builds on that parse. A second lookup
 * takes a number already known and puts a short list of corrected spellings before the table, so
 * the same genre can read differently in the panes and in the facts.
 */
#include "mp3/Genres.h"

#include <charconv>
#include <utility>

namespace sondeur {

// Entries 0..191 spelled as this viewer has always shown them, braces of 120 included.
const std::array<std::string_view, 192> GenreNames = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
    "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap",
    "Reggae", "Rock", "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks",
    "Soundtrack", "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
    "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
    "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop", "Instrumental Rock",
    "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream",
    "Southern Rock", "Comedy", "Cult", "Gangsta Rap", "Top 40", "Christian Rap", "Pop/Funk", "Jungle",
    "Native American", "Cabaret", "New Wave", "Psychedelic", "Rave", "Showtunes", "Trailer", "Lo-Fi",
    "Tribal", "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebop", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock", "Symphonic Rock", "Slow Rock",
    "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour", "Speech", "Chanson", "Opera",
    "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam",
    "Club", "Tango", "Samba", "Folklore", "Ballad", "Power Ballad", "Rhytmic Soul", "Freestyle",
    "{120}Duet", "Punk Rock", "Drum Solo", "A Cappella", "Euro-House", "Dance Hall", "Goa", "Drum & Bass",
    "Club-House", "Hardcore", "Terror", "Indie", "britPop", "Afro-punk", "Polsk Punk", "Beat",
    "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover", "Contemporary Christian", "Christian Rock", "Merengue", "Salsa",
    "Thrash Metal", "Anime", "Jpop", "Synthpop", "Abstract", "Art Rock", "Baroque", "Bhangra",
    "BigBeat", "Breakbeat", "Chillout", "Downtempo", "Dub", "EBM", "Eclectic", "Electro",
    "Electroclash", "Emo", "Experimental", "Garage", "Global", "IDM", "Illbient", "Industro-Goth",
    "Jam Band", "Krautrock", "Leftfield", "Lounge", "Math Rock", "New Romantic", "Nu-Breakz", "Post-Punk",
    "Post-Rock", "Psytrance", "Shoegaze", "Space Rock", "Trop Rock", "World Music", "Neoclassical", "Audiobook",
    "Audio Theatre", "Neue Deutsche Welle", "Podcast", "Indie Rock", "G-Funk", "Dubstep", "Garage Rock", "Psybient",
};

std::optional<size_t> GenreNumberOf(std::string_view number) {
    // std::from_chars takes no plus sign, so one is dropped here; a second one makes the parse
    // fail.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    int32_t g = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), g);
    // The parse must use up the whole text: "17" gives 17, while "17a", " 17" and a number too big
    // for int32_t give nothing.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    // from_chars does read a minus sign, hence the lower bound; 191 passes and 192 does not.
    if (g < 0 || g >= static_cast<int32_t>(GenreNames.size())) return std::nullopt;
    return static_cast<size_t>(g);
}

// The view returned points into the static table, not into the argument, so it stays valid after
// the caller's string changes. "17" gives "Rock", and "120" gives "{120}Duet" with its braces.
std::optional<std::string_view> GenreNameOf(std::string_view number) {
    const std::optional<size_t> g = GenreNumberOf(number);
    if (!g) return std::nullopt;
    return GenreNames[*g];
}

namespace {
// Where the table above parts from the names of the ID3 list and its Winamp extension.
constexpr std::pair<size_t, std::string_view> kStandardSpellings[] = {
    {118, "Rhythmic Soul"}, {120, "Duet"}, {132, "BritPop"}, {133, "Afro-Punk"}, {146, "JPop"}, {152, "Big Beat"},
};
}  // namespace

std::string_view StandardGenreName(size_t number) {
    // The exceptions come first: 118 returns "Rhythmic Soul" and never reaches the table's
    // "Rhytmic Soul".
    for (const auto& [n, name] : kStandardSpellings)
        if (n == number) return name;
    // A number past 191 throws std::out_of_range, so callers check the range first, as the ID3v1
    // reader does.
    return GenreNames.at(number);
}

}  // namespace sondeur
