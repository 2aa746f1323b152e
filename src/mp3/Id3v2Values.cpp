// The values of ID3v2 text that the summary reads by their meaning: genres
// by their standard names, ReplayGain in decibels.
#include "mp3/Id3v2Values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "mp3/Genres.h"
#include "mp3/Id3v2Facts.h"
#include "io/Text.h"

namespace sondeur {

namespace {

// A genre reference: a number of the table, RX (remix) or CR (cover).
std::optional<std::string> GenreReference(std::string_view ref) {
    if (const auto g = GenreNumberOf(ref)) return std::string(StandardGenreName(*g));
    if (ref == "RX") return "Remix";
    if (ref == "CR") return "Cover";
    return std::nullopt;
}

std::optional<double> Decibels(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end == text.data() || !std::isfinite(v)) return std::nullopt;
    return v;
}

void ReplayGainText(FileFacts& facts, std::string_view source, const std::string& description,
                    const std::string& value) {
    static constexpr std::pair<const char*, std::optional<double> ReplayGainFacts::*> kKeys[] = {
        {"REPLAYGAIN_TRACK_GAIN", &ReplayGainFacts::trackGainDb},
        {"REPLAYGAIN_TRACK_PEAK", &ReplayGainFacts::trackPeak},
        {"REPLAYGAIN_ALBUM_GAIN", &ReplayGainFacts::albumGainDb},
        {"REPLAYGAIN_ALBUM_PEAK", &ReplayGainFacts::albumPeak},
    };
    const std::string key = UpperCase(description);
    for (const auto& [name, field] : kKeys) {
        if (key != name) continue;
        const std::optional<double> v = Decibels(value);
        if (!v) return;
        if (ReplayGainFacts* rg = facts.ReplayGainFrom(source)) rg->*field = v;
        return;
    }
}

}  // namespace

// Applies a decoded ReplayGain text (TXXX or APE item) to the summary.
void OfferReplayGainText(FileFacts& facts, std::string_view source, const std::string& key, const std::string& value) {
    ReplayGainText(facts, source, key, value);
}

// The genres of the values of a TCON frame, by their standard names: "17",
// "(17)", "(17)(18)", "(4)Eurodisco" (a reference, then its refinement),
// "((texte" (a text that begins with a parenthesis); anything else as written.
std::string GenreText(const std::vector<std::string>& values) {
    std::vector<std::string> genres;
    for (const std::string& value : values) {
        std::string_view v = value;
        if (auto whole = GenreReference(v)) {
            genres.push_back(std::move(*whole));
            continue;
        }
        std::vector<std::string> named;
        while (v.size() > 2 && v[0] == '(' && v[1] != '(') {
            const size_t close = v.find(')');
            if (close == std::string_view::npos) break;
            auto ref = GenreReference(v.substr(1, close - 1));
            if (!ref) break;
            named.push_back(std::move(*ref));
            v.remove_prefix(close + 1);
        }
        if (v.substr(0, 2) == "((") v.remove_prefix(1);
        if (!v.empty() && std::find(named.begin(), named.end(), v) == named.end()) named.emplace_back(v);
        genres.insert(genres.end(), named.begin(), named.end());
    }
    return JoinStrings(genres);
}

}  // namespace sondeur
