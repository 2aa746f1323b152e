/*
 * Stores what the analyses find in a file: a tree of typed nodes, a summary whose fields go to the
 * best-ranked source, and a list of problems. A node holds one payload in a union, which Hold,
 * Release, CopyFrom and MoveFrom switch by hand. Node names are shared by the whole process behind
 * a mutex, while the rest of a record has no lock. Growth of members and long texts is counted
 * against a budget as it happens. Clear readies a record for the next file.
 */
#include "facts/Facts.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory_resource>
#include <mutex>
#include <new>
#include <unordered_set>

#include "facts/FactsBudget.h"
#include "facts/ProblemCodes.h"
#include "io/ReadField.h"

#include "io/CodePage.h"

namespace sondeur {

namespace {

// The transparent hash lets the table be searched by string_view without building a string for
// each lookup.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

std::mutex keysMutex;
// Node-based: a name keeps its address for the life of the process. The
// names are never given back, so their nodes and buckets come one after the
// other from a few blocks rather than each from the allocator: a one-file
// run meets some hundred names, and their allocations were a twentieth of
// its instructions.
struct KeyTable {
    std::pmr::monotonic_buffer_resource memory{16 * 1024};
    std::pmr::unordered_set<std::string, KeyHash, std::equal_to<>> names{&memory};
};
std::pmr::unordered_set<std::string, KeyHash, std::equal_to<>>& Keys() {
    // Never deleted, so the names that nodes and the threads' slots point to stay valid even while
    // the process exits. Callers hold keysMutex.
    static auto* table = new KeyTable();
    return table->names;
}

}  // namespace

namespace detail {

// Taken when the thread's slot does not hold the name: finds or adds it under the lock, then fills
// the slot so that the next call with the same literal needs no lock.
const std::string& FactKeySlow(std::string_view key, SeenKey& slot) {
    const std::string* found;
    {
        std::lock_guard lock(keysMutex);
        auto& keys = Keys();
        auto it = keys.find(key);
        if (it == keys.end()) it = keys.emplace(key).first;
        found = &*it;
    }
    slot = {key.data(), found};
    return *found;
}

}  // namespace detail

Fact& Fact::Discarded() {
    thread_local Fact sink = [] {
        Fact f;
        f.discard_ = true;
        return f;
    }();
    return sink;
}

const std::string& Fact::NoText() {
    static const std::string none;
    return none;
}

const std::vector<Fact>& Fact::NoChildren() {
    static const std::vector<Fact> none;
    return none;
}

// Ends the life of whichever union member is live. The node then holds nothing, so a second call
// does nothing.
void Fact::Release() noexcept {
    switch (held_) {
        case Held::Text: text_.~basic_string(); break;
        case Held::Children: children_.~vector(); break;
        case Held::None:
        case Held::Number: break;
    }
    held_ = Held::None;
}

// Makes `h` the live payload. One already of that sort is left as it is, which is how Members
// keeps the existing children; a different one is destroyed first.
void Fact::Hold(Held h) {
    if (held_ == h) return;
    Release();
    switch (h) {
        case Held::Text: new (&text_) std::string(); break;
        case Held::Children: new (&children_) std::vector<Fact>(); break;
        case Held::Number: int_ = 0; break;
        case Held::None: break;
    }
    held_ = h;
}

// Expects a node without a payload, since placement new would overwrite a live one without
// destroying it. The discard mark is not copied, so a copy of the discarding node is an ordinary
// one.
void Fact::CopyFrom(const Fact& o) {
    key_ = o.key_;
    kind_ = o.kind_;
    switch (o.held_) {
        case Held::Text: new (&text_) std::string(o.text_); break;
        case Held::Children: new (&children_) std::vector<Fact>(o.children_); break;
        case Held::Number: int_ = o.int_; break;
        case Held::None: break;
    }
    held_ = o.held_;
}

// The source keeps its payload type with moved-from contents, which its own destructor still
// releases.
void Fact::MoveFrom(Fact& o) noexcept {
    key_ = o.key_;
    kind_ = o.kind_;
    switch (o.held_) {
        case Held::Text: new (&text_) std::string(std::move(o.text_)); break;
        case Held::Children: new (&children_) std::vector<Fact>(std::move(o.children_)); break;
        case Held::Number: int_ = o.int_; break;
        case Held::None: break;
    }
    held_ = o.held_;
}

Fact::Fact(const Fact& o) { CopyFrom(o); }
Fact::Fact(Fact&& o) noexcept { MoveFrom(o); }

Fact& Fact::operator=(const Fact& o) {
    if (this != &o) {
        // The copy is complete before this node changes, so a failed allocation leaves it intact,
        // and the source may be one of its own descendants.
        Fact copy(o);
        *this = std::move(copy);
    }
    return *this;
}

Fact& Fact::operator=(Fact&& o) noexcept {
    if (this != &o) {
        // The source may lie under this node: taken before this node lets go.
        Fact moved;
        moved.MoveFrom(o);
        Release();
        MoveFrom(moved);
    }
    return *this;
}

void Fact::Grow(std::vector<Fact>& members) {
    // Four, for an entry of a list (a line of lyrics, a channel), then twelve,
    // what a frame or a header holds, then twice as many.
    const size_t n = members.size();
    // Called only when the table is full, so `n` is also the old capacity: 0, 4, 12, 24, 48.
    // Growing moves the members, so a reference to one is no longer valid once a sibling has made
    // the table grow.
    members.reserve(n == 0 ? 4 : n == 4 ? 12 : 2 * n);
    Counted(n, members.capacity());
}

// What a table of members grown from `before` to `after` places took, with
// the header of its block: counted against the budget of the facts.
void Fact::Counted(size_t before, size_t after) {
    // The block's header is counted only on leaving zero: 0 to 4 counts four nodes and 16 bytes, 4
    // to 12 counts eight nodes.
    if (after > before)
        CountFactBytes(static_cast<int64_t>((after - before) * sizeof(Fact) + (before == 0 ? kBlock : 0)));
}

Fact& Fact::Reserve(size_t n) {
    if (discard_) return *this;
    std::vector<Fact>& members = Members();
    const size_t before = members.capacity();
    members.reserve(n);
    Counted(before, members.capacity());
    return *this;
}

Fact& Fact::SetTextValue(std::string v) {
    if (discard_) return *this;
    Hold(Held::Text);
    text_ = std::move(v);
    // Up to 15 characters fit in the node and cost nothing more. A capacity of 30 counts 47 bytes:
    // the text, its terminator and the block's header.
    if (text_.capacity() > kInPlace) CountFactBytes(static_cast<int64_t>(text_.capacity() + 1 + kBlock));
    return *this;
}

// Keeps the key, the kind and the allocated room for refilling; a number is left unchanged.
void Fact::Clear() {
    if (held_ == Held::Children) children_.clear();
    if (held_ == Held::Text) text_.clear();
}

size_t Fact::Nodes() const {
    size_t n = 1;
    for (const Fact& c : Children()) n += c.Nodes();
    return n;
}

size_t Fact::Bytes() const {
    size_t n = sizeof(Fact);
    if (held_ == Held::Text && text_.capacity() > kInPlace) n += text_.capacity() + 1 + kBlock;
    if (held_ == Held::Children) {
        // Only the spare places are added here, because each child counts its own node in the loop
        // below. Three members in a table of four add one node and 16 bytes.
        if (children_.capacity()) n += (children_.capacity() - children_.size()) * sizeof(Fact) + kBlock;
        for (const Fact& c : children_) n += c.Bytes();
    }
    return n;
}

namespace {
// A member's name against the one asked for: the lengths first, which tell
// most names apart.
bool Named(const std::string* name, std::string_view key) {
    // A node without a name matches the empty key only.
    return name ? name->size() == key.size() && std::memcmp(name->data(), key.data(), key.size()) == 0 : key.empty();
}
}  // namespace

// A linear search in the order of setting. Adding does not look for an existing name, so of two
// members with the same key the first is found.
const Fact* Fact::Find(std::string_view key) const {
    for (const Fact& c : Children())
        if (Named(c.key_, key)) return &c;
    return nullptr;
}

Fact* Fact::Find(std::string_view key) {
    if (held_ != Held::Children) return nullptr;
    for (Fact& c : children_)
        if (Named(c.key_, key)) return &c;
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

const CodePage& FileFacts::TextPage() const { return textPage_ ? *textPage_ : CodePage::Western(); }

void FileFacts::SetTextPage(const CodePage& page, bool guessed, std::optional<int32_t> confidence) {
    // Only the address is kept, so the page must outlive its use by this record.
    textPage_ = &page;
    summary.textCodePage = {page.Name(), guessed, confidence};
}

void FileFacts::KeepOldText(std::string where, int64_t offset, std::string_view bytes) {
    // The cast matters where char is signed: 0xE9 would be negative and pass for ASCII. An empty
    // value is dropped too.
    if (std::none_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; })) return;
    oldText.push_back({std::move(where), offset, std::string(bytes)});
}

void FileFacts::Clear() {
    summary = Summary();
    textPage_ = nullptr;
    oldText.clear();
    id3v2Texts.clear();
    fields = Fact::Object();
    problems.clear();
    entries_ = 0;
    tagOffsets_.clear();
    // 255 is worse than any source's rank, so the next file's first offer is accepted. Ranks left
    // from the previous file would refuse it.
    std::fill(std::begin(rank_), std::end(rank_), uint8_t{255});
}

// The reference lasts until another structure is added, which may move them all.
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

// Room calls this only for the first entry past the limit, so the problem appears once per file.
void FileFacts::SayFull(std::optional<int64_t> offset) {
    AddProblem("facts_entries_limit", offset,
               "faits limités à " + GroupedDigits(IntToStr(kMaxFactEntries)) + " entrées de listes pour ce fichier" +
                   (offset ? " : la suite, dès " + HexOffset(*offset) + ", n'est pas décrite"
                           : " : la suite n'est pas décrite"));
}

bool FileFacts::HasProblem(std::string_view code) const {
    return std::any_of(problems.begin(), problems.end(), [&](const Problem& p) { return p.code == code; });
}

void FileFacts::OfferText(std::optional<std::string> Summary::*field, TagSource source, std::string value) {
    // The position here is the field's index in rank_, whose last place belongs to the compilation
    // flag; the assertion keeps the two sizes in step.
    static constexpr std::optional<std::string> Summary::*kFields[] = {
        &Summary::title,       &Summary::artist,   &Summary::album, &Summary::year, &Summary::track,
        &Summary::genre,       &Summary::comment,  &Summary::albumArtist, &Summary::composer,
        &Summary::disc,        &Summary::bpm,      &Summary::encoder};
    static_assert(std::size(kFields) + 1 == sizeof(rank_));
    const auto it = std::find(std::begin(kFields), std::end(kFields), field);
    // An empty value takes no rank, so it cannot block a real one from a lower source.
    if (it == std::end(kFields) || value.empty()) return;
    uint8_t& rank = rank_[it - std::begin(kFields)];
    const auto r = static_cast<uint8_t>(source);
    // A lower number wins. A title from ID3v1 (2) is replaced by one from ID3v2 (0), after which
    // APE (1) is refused.
    if (r >= rank) return;  // first of equal rank wins: the first frame of a kind
    rank = r;
    summary.*field = std::move(value);
}

void FileFacts::OfferCompilation(TagSource source, bool value) {
    uint8_t& rank = rank_[std::size(rank_) - 1];
    const auto r = static_cast<uint8_t>(source);
    if (r >= rank) return;
    rank = r;
    summary.compilation = value;
}

void FileFacts::OfferCompilation(TagSource source, std::string_view value) {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    // Any other text leaves both the flag and its rank untouched.
    if (value == "1")
        OfferCompilation(source, true);
    else if (value == "0")
        OfferCompilation(source, false);
}

// The place in kRanks is the rank, and an unlisted source comes after LAME. With APE held, LAME
// gets nothing, APE gets the same record to go on filling, and RVA2 gets a new one.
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
    // Starts empty, so values from two sources are never mixed in one record.
    summary.replaygain = ReplayGainFacts();
    summary.replaygain->source = std::string(source);
    return &*summary.replaygain;
}

void FileFacts::CheckChaptersAgainstDuration() {
    constexpr std::string_view kCode = "id3v2_chap_past_end";
    // Earlier findings go first, since they were judged against a duration that may have changed
    // since.
    std::erase_if(problems, [&](const Problem& p) { return p.code == kCode; });
    if (!summary.durationS) return;
    // A frame's worth of slack: chapter times are written from the encoder's count.
    const auto limit = static_cast<int64_t>(*summary.durationS * 1000 + 0.5) + 100;
    // For a duration of 10 s the limit is 10100 ms: a chapter ending at 10100 passes, one at 10101
    // is reported against 10000 ms.
    for (const ChapterFacts& c : summary.chapters)
        if (c.endMs > limit || c.startMs > limit)
            AddProblem(std::string(kCode), std::nullopt,
                       "un chapitre finit à " + std::to_string(c.endMs) + " ms, après la fin du flux (" +
                           std::to_string(limit - 100) + " ms)");
}

void FileFacts::AddTagKind(std::string kind, int64_t offset) {
    const auto at = std::upper_bound(tagOffsets_.begin(), tagOffsets_.end(), offset);
    // tagOffsets_ runs parallel to summary.tags, so both get the same position, worked out before
    // the second insertion invalidates `at`. With tags at 0 and 9000, one at 5000 goes to index 1;
    // equal offsets keep the order of the calls.
    summary.tags.insert(summary.tags.begin() + (at - tagOffsets_.begin()), std::move(kind));
    tagOffsets_.insert(at, offset);
}

}  // namespace sondeur
