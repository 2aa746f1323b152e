#include "facts/Facts.h"

#include <algorithm>

#include "facts/ProblemCodes.h"

namespace sondeur {

const Fact* Fact::Find(std::string_view key) const {
    for (const Fact& c : children_)
        if (c.key_ == key) return &c;
    return nullptr;
}

Fact* Fact::Find(std::string_view key) {
    for (Fact& c : children_)
        if (c.key_ == key) return &c;
    return nullptr;
}

std::string_view SeverityName(Severity s) {
    switch (s) {
        case Severity::Info: return "info";
        case Severity::Warning: return "warning";
        case Severity::Error: return "error";
    }
    return "warning";
}

void FileFacts::Clear() {
    summary = Summary();
    fields = Fact::Object();
    problems.clear();
    tagOffsets_.clear();
    std::fill(std::begin(rank_), std::end(rank_), uint8_t{255});
}

Fact& FileFacts::Structure(std::string_view name) {
    if (Fact* f = fields.Find(name)) return *f;
    return fields.AddObject(name);
}

void FileFacts::AddProblem(std::string code, Severity severity, std::optional<int64_t> offset, std::string message) {
    problems.push_back({std::move(code), severity, offset, std::move(message)});
}

void FileFacts::AddProblem(std::string code, std::optional<int64_t> offset, std::string message) {
    const ProblemCode* known = FindProblemCode(code);
    AddProblem(std::move(code), known ? known->severity : Severity::Warning, offset, std::move(message));
}

bool FileFacts::HasProblem(std::string_view code) const {
    return std::any_of(problems.begin(), problems.end(), [&](const Problem& p) { return p.code == code; });
}

void FileFacts::OfferText(std::optional<std::string> Summary::*field, TagSource source, std::string value) {
    static constexpr std::optional<std::string> Summary::*kFields[] = {
        &Summary::title, &Summary::artist, &Summary::album, &Summary::year,
        &Summary::track, &Summary::genre,  &Summary::comment};
    const auto it = std::find(std::begin(kFields), std::end(kFields), field);
    if (it == std::end(kFields) || value.empty()) return;
    uint8_t& rank = rank_[it - std::begin(kFields)];
    const auto r = static_cast<uint8_t>(source);
    if (r >= rank) return;  // first of equal rank wins: the first frame of a kind
    rank = r;
    summary.*field = std::move(value);
}

ReplayGainFacts* FileFacts::ReplayGainFrom(std::string_view source) {
    static constexpr std::string_view kRanks[] = {"TXXX", "RVA2", "APE", "LAME"};
    auto rankOf = [](std::string_view s) {
        return std::find(std::begin(kRanks), std::end(kRanks), s) - std::begin(kRanks);
    };
    if (summary.replaygain) {
        const auto held = rankOf(summary.replaygain->source), offered = rankOf(source);
        if (held < offered) return nullptr;
        if (held == offered) return &*summary.replaygain;
    }
    summary.replaygain = ReplayGainFacts();
    summary.replaygain->source = std::string(source);
    return &*summary.replaygain;
}

void FileFacts::CheckChaptersAgainstDuration() {
    constexpr std::string_view kCode = "id3v2_chap_past_end";
    std::erase_if(problems, [&](const Problem& p) { return p.code == kCode; });
    if (!summary.durationS) return;
    // A frame's worth of slack: chapter times are written from the encoder's count.
    const auto limit = static_cast<int64_t>(*summary.durationS * 1000 + 0.5) + 100;
    for (const ChapterFacts& c : summary.chapters)
        if (c.endMs > limit || c.startMs > limit)
            AddProblem(std::string(kCode), std::nullopt,
                       "un chapitre finit à " + std::to_string(c.endMs) + " ms, après la fin du flux (" +
                           std::to_string(limit - 100) + " ms)");
}

void FileFacts::AddTagKind(std::string kind, int64_t offset) {
    const auto at = std::upper_bound(tagOffsets_.begin(), tagOffsets_.end(), offset);
    summary.tags.insert(summary.tags.begin() + (at - tagOffsets_.begin()), std::move(kind));
    tagOffsets_.insert(at, offset);
}

}  // namespace sondeur
