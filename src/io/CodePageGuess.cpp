#include "io/CodePageGuess.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "io/Text.h"

namespace sondeur {

namespace {

struct CharWeight {
    uint32_t cp;
    int16_t weight;
};
struct PairWeight {
    uint32_t a, b;
    int16_t weight;
};
// flags: 1 a letter, 2 a capital, 4 a small letter.
struct CharClass {
    uint32_t cp, letter;
    uint8_t flags;
};
struct LanguageModel {
    const char* name;
    std::span<const CharWeight> chars;
    std::span<const PairWeight> pairs;
};
struct Candidate {
    const char* page;
    int model;
};

#include "io/CodePageModels.inc"

constexpr double kScale = 64;
constexpr double kUnknownChar = -13.8;  // ln 1e-6: a character the family does not use
constexpr double kUndefined = -20.7;    // ln 1e-9: a byte the page leaves undefined
constexpr double kCapitalInside = -6.9; // ln 1e-3: a capital right after a small letter
constexpr double kUnknownPair = -3.0;   // a letter pair the family does not use
// How much more likely another reading must be than Windows-1252's: per
// byte over 127, and in all (so that a word or two of accents stays Western).
constexpr double kMargin = 1.0;
constexpr double kTotalMargin = 8.0;
// Below this the guess is not taken.
constexpr int32_t kConfident = 60;

constexpr uint32_t kBlank = ' ';

struct Class {
    uint32_t letter = kBlank;
    uint8_t flags = 0;
};

Class ClassOf(uint32_t cp) {
    if (cp < 0x80) {
        if (cp >= 'a' && cp <= 'z') return {cp, 5};
        if (cp >= 'A' && cp <= 'Z') return {cp + 32, 3};
        return {};
    }
    const auto it = std::lower_bound(std::begin(kCharClasses), std::end(kCharClasses), cp,
                                     [](const CharClass& c, uint32_t v) { return c.cp < v; });
    if (it != std::end(kCharClasses) && it->cp == cp) return {it->flags & 1 ? it->letter : kBlank, it->flags};
    return {cp, 1};  // ideographs, syllables and the rest: a letter of no case
}

double CharWeightOf(const LanguageModel& m, uint32_t cp) {
    const auto it = std::lower_bound(m.chars.begin(), m.chars.end(), cp,
                                     [](const CharWeight& c, uint32_t v) { return c.cp < v; });
    return it != m.chars.end() && it->cp == cp ? it->weight / kScale : kUnknownChar;
}

double PairWeightOf(const LanguageModel& m, uint32_t a, uint32_t b) {
    const auto it = std::lower_bound(m.pairs.begin(), m.pairs.end(), std::pair{a, b},
                                     [](const PairWeight& p, std::pair<uint32_t, uint32_t> v) {
                                         return p.a < v.first || (p.a == v.first && p.b < v.second);
                                     });
    return it != m.pairs.end() && it->a == a && it->b == b ? it->weight / kScale : kUnknownPair;
}

// The log-likelihood of one reading under its family's model.
double Weigh(const std::u32string& points, const LanguageModel& m) {
    double total = 0;
    Class prev;
    const bool pairs = !m.pairs.empty();
    for (size_t i = 0; i < points.size(); ++i) {
        const uint32_t cp = points[i];
        const Class c = ClassOf(cp);
        if (cp >= 0x80) {
            total += cp == 0xFFFD || cp < 0xA0 ? kUndefined : CharWeightOf(m, cp);
            if (pairs) {
                total += PairWeightOf(m, prev.letter, c.letter);
                const uint32_t next = i + 1 < points.size() ? ClassOf(points[i + 1]).letter : kBlank;
                if (next < 0x80) total += PairWeightOf(m, c.letter, next);
            }
        }
        if ((c.flags & 2) && (prev.flags & 4)) total += kCapitalInside;
        prev = c;
    }
    return total;
}

const std::array<const CodePage*, std::size(kCandidates)>& CandidatePages() {
    static const auto pages = [] {
        std::array<const CodePage*, std::size(kCandidates)> p{};
        for (size_t i = 0; i < p.size(); ++i) p[i] = CodePage::Find(kCandidates[i].page);
        return p;
    }();
    return pages;
}

size_t HighBytes(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; }));
}

// Valid UTF-8 with a multi-byte sequence, a sequence cut at the very end
// (a field's fixed length) forgiven.
bool ReadsAsUtf8(std::string_view s) {
    if (HighBytes(s) == 0) return false;
    if (IsUtf8(s)) return true;
    for (size_t cut = 1; cut <= 3 && cut < s.size(); ++cut) {
        const auto b = static_cast<uint8_t>(s[s.size() - cut]);
        if ((b & 0xC0) == 0xC0) return IsUtf8(s.substr(0, s.size() - cut));
        if ((b & 0xC0) != 0x80) return false;
    }
    return false;
}

struct Weighed {
    size_t candidate;
    double total;
    bool western;  // reads every text as Windows-1252 does
};

std::vector<Weighed> WeighAll(std::span<const std::string_view> texts) {
    std::vector<Weighed> all;
    all.reserve(std::size(kCandidates));
    const auto& pages = CandidatePages();
    thread_local std::vector<std::u32string> western;
    thread_local std::u32string points;
    western.resize(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        western[k].clear();
        CodePage::Western().Decode(texts[k], [&](uint32_t cp) { western[k].push_back(static_cast<char32_t>(cp)); });
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        if (!pages[i]) continue;
        double total = 0;
        bool same = true;
        for (size_t k = 0; k < texts.size(); ++k) {
            points.clear();
            pages[i]->Decode(texts[k], [](uint32_t cp) { points.push_back(static_cast<char32_t>(cp)); });
            same = same && points == western[k];
            total += Weigh(points, kModels[kCandidates[i].model]);
        }
        all.push_back({i, total, same});
    }
    std::stable_sort(all.begin(), all.end(), [](const Weighed& a, const Weighed& b) { return a.total > b.total; });
    return all;
}

}  // namespace

CodePageGuess GuessCodePage(std::span<const std::string> given) {
    std::vector<std::string_view> texts;
    size_t high = 0;
    for (const std::string& t : given)
        if (const size_t n = HighBytes(t)) {
            texts.push_back(t);
            high += n;
        }
    if (texts.empty()) return {};
    if (std::all_of(texts.begin(), texts.end(), ReadsAsUtf8)) return {CodePage::Find("UTF-8"), 100};

    const std::vector<Weighed> all = WeighAll(texts);
    // A page that reads the bytes as Windows-1252 does changes nothing: its
    // weight counts for Windows-1252.
    if (all.empty() || all.front().western) return {};
    const auto western = std::find_if(all.begin(), all.end(), [](const Weighed& w) { return w.western; });
    const double n = static_cast<double>(high);
    if (western != all.end() &&
        (western->total / n >= all.front().total / n - kMargin || all.front().total - western->total < kTotalMargin))
        return {};
    // The chance of the best family against the others, each at its best page.
    double sum = 0;
    std::array<bool, std::size(kModels)> seen{};
    for (const Weighed& w : all) {
        const int model = kCandidates[w.candidate].model;
        if (seen[static_cast<size_t>(model)]) continue;
        seen[static_cast<size_t>(model)] = true;
        sum += std::exp(std::max(-700.0, w.total - all.front().total));
    }
    const auto confidence = static_cast<int32_t>(std::lround(100 / sum));
    if (confidence < kConfident) return {};
    return {CandidatePages()[all.front().candidate], confidence};
}

std::vector<Reading> LikelyReadings(std::string_view bytes, size_t count) {
    std::vector<Reading> readings;
    auto add = [&](const CodePage& page) {
        std::string text = DecodeText(bytes, TextEncoding::Cp1252, page);
        for (const Reading& r : readings)
            if (r.text == text) return;
        readings.push_back({&page, std::move(text)});
    };
    if (ReadsAsUtf8(bytes))
        if (const CodePage* utf8 = CodePage::Find("UTF-8")) add(*utf8);
    const std::string_view one[] = {bytes};
    for (const Weighed& w : WeighAll(one)) {
        if (readings.size() >= count) break;
        add(*CandidatePages()[w.candidate]);
    }
    if (readings.size() > count) readings.resize(count);
    return readings;
}

}  // namespace sondeur
