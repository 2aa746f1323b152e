// What a file holds, typed: one record per analysed file, filled by the
// analyses as they read, beside the pane lines. Scripts read it in the JSON
// and CSV reports, users in "Détails" and the library view.
#pragma once
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondeur {

// The name of an object's member: one copy of each name for the whole
// process, so that a member costs a pointer and not a string. Names are the
// program's own (never read from a file), so the set of them stays small.
const std::string& FactKey(std::string_view key);

namespace detail {
// Most names are literals: each thread remembers where it last saw one, and
// checks the letters, since a passing string may reuse the place. Two
// pointers a place, so that the places a run takes fill fewer pages.
struct SeenKey {
    const char* data;
    const std::string* key;
};
inline constexpr size_t kSeenKeys = 1024;
inline thread_local SeenKey seenKeys[kSeenKeys] = {};
inline SeenKey& SeenSlot(std::string_view key) {
    const auto at = reinterpret_cast<uintptr_t>(key.data()) + key.size();
    return seenKeys[(at * 0x9E3779B97F4A7C15u) >> 54];
}
const std::string& FactKeySlow(std::string_view key, SeenKey& slot);
}  // namespace detail

inline const std::string& FactKey(std::string_view key) {
    detail::SeenKey& s = detail::SeenSlot(key);
    if (s.data == key.data() && s.key && s.key->size() == key.size() &&
        std::memcmp(s.key->data(), key.data(), key.size()) == 0)
        return *s.key;
    return detail::FactKeySlow(key, s);
}
class CodePage;

// A typed value of the structures read: what JSON can hold. An object's
// members keep the order in which they were set; an array's items have no key.
// A node is a key, a kind and one payload (a number, a text or the members),
// so that a list of a hundred thousand entries costs some megabytes.
class Fact {
public:
    enum class Kind : uint8_t { Null, Bool, Int, Real, Text, Object, Array };

    Fact() noexcept {}
    static Fact Object() { return Fact(Kind::Object); }
    static Fact Array() { return Fact(Kind::Array); }
    // A node that keeps nothing: what is set on it is dropped, and each
    // member or item added to it is that node again. An analysis fills it
    // where a run asks for none of the detail, so that the same code gives
    // the same summary and problems without building the structures.
    static Fact& Discarded();
    // Whether what is set on this node is kept: false on Discarded, where a
    // value need not even be made.
    bool Keeps() const { return !discard_; }
    Fact(const Fact& o);
    Fact(Fact&& o) noexcept;
    Fact& operator=(const Fact& o);
    Fact& operator=(Fact&& o) noexcept;
    ~Fact() { Release(); }

    Kind kind() const { return kind_; }
    const std::string& key() const { return key_ ? *key_ : NoText(); }
    bool AsBool() const { return held_ == Held::Number && kind_ != Kind::Real && int_ != 0; }
    int64_t AsInt() const { return held_ == Held::Number && kind_ != Kind::Real ? int_ : 0; }
    double AsReal() const { return held_ == Held::Number && kind_ == Kind::Real ? real_ : 0; }
    const std::string& AsText() const { return held_ == Held::Text ? text_ : NoText(); }
    const std::vector<Fact>& Children() const { return held_ == Held::Children ? children_ : NoChildren(); }
    bool Empty() const { return held_ != Held::Children || children_.empty(); }

    // Members of an object (each returns the member, for chaining into it).
    Fact& Set(std::string_view key, int64_t v) { return Add(key, Kind::Int).SetInt(v); }
    Fact& Set(std::string_view key, int32_t v) { return Set(key, int64_t{v}); }
    Fact& Set(std::string_view key, uint32_t v) { return Set(key, int64_t{v}); }
    Fact& SetReal(std::string_view key, double v) { return Add(key, Kind::Real).SetRealValue(v); }
    Fact& SetBool(std::string_view key, bool v) { return Add(key, Kind::Bool).SetInt(v ? 1 : 0); }
    Fact& SetText(std::string_view key, std::string v) { return Add(key, Kind::Text).SetTextValue(std::move(v)); }
    Fact& SetNull(std::string_view key) { return Add(key, Kind::Null); }
    Fact& SetOrNull(std::string_view key, const std::optional<int64_t>& v) { return v ? Set(key, *v) : SetNull(key); }
    Fact& AddObject(std::string_view key) { return Add(key, Kind::Object); }
    Fact& AddArray(std::string_view key) { return Add(key, Kind::Array); }
    Fact& Adopt(std::string_view key, Fact f) {
        if (discard_) return *this;
        f.key_ = key.empty() ? nullptr : &FactKey(key);
        std::vector<Fact>& members = Members();
        if (members.size() == members.capacity()) Grow(members);
        return members.emplace_back(std::move(f));
    }
    // Items of an array.
    Fact& Push(int64_t v) { return Add({}, Kind::Int).SetInt(v); }
    Fact& PushText(std::string v) { return Add({}, Kind::Text).SetTextValue(std::move(v)); }
    Fact& PushReal(double v) { return Add({}, Kind::Real).SetRealValue(v); }
    Fact& PushObject() { return Add({}, Kind::Object); }
    Fact& PushArray() { return Add({}, Kind::Array); }

    // Room for that many members, for a structure known to hold them.
    Fact& Reserve(size_t n);
    // The last member or item, or nothing, to go on filling it.
    Fact* Last() { return Empty() ? nullptr : &children_.back(); }

    // A value known later than its place: the member made null now true or false.
    void BecomeBool(bool v) {
        SetInt(v ? 1 : 0);
        kind_ = Kind::Bool;
    }

    // The first member of that key, or nothing.
    const Fact* Find(std::string_view key) const;
    Fact* Find(std::string_view key);

    void Clear();

    // What the nodes under this one take: the nodes, the members' tables and
    // the texts that do not fit in a node.
    size_t Nodes() const;
    size_t Bytes() const;

private:
    // Which member of the payload lives: a node set as a number holds a
    // number, whatever kind it says; a node given members holds members.
    enum class Held : uint8_t { None, Number, Text, Children };

    explicit Fact(Kind k) : kind_(k) {}
    static const std::string& NoText();
    static const std::vector<Fact>& NoChildren();
    std::vector<Fact>& Members() {
        if (held_ != Held::Children) Hold(Held::Children);
        return children_;
    }
    Fact& Add(std::string_view key, Kind k) {
        if (discard_) return *this;
        std::vector<Fact>& members = Members();
        // The first member makes room for a few: most structures hold a handful.
        if (members.size() == members.capacity()) Grow(members);
        Fact& f = members.emplace_back();
        f.kind_ = k;
        if (!key.empty()) f.key_ = &FactKey(key);
        return f;
    }
    static void Grow(std::vector<Fact>& members);
    static void Counted(size_t before, size_t after);
    // A block of the heap costs its header besides what it holds; a short
    // text sits in its node.
    static constexpr size_t kBlock = 16, kInPlace = 15;
    Fact& SetInt(int64_t v) {
        if (discard_) return *this;
        Hold(Held::Number);
        int_ = v;
        return *this;
    }
    Fact& SetRealValue(double v) {
        if (discard_) return *this;
        Hold(Held::Number);
        real_ = v;
        return *this;
    }
    Fact& SetTextValue(std::string v);
    void Hold(Held h);
    void Release() noexcept;
    void CopyFrom(const Fact& o);
    void MoveFrom(Fact& o) noexcept;

    const std::string* key_ = nullptr;  // none for an array's item
    union {
        int64_t int_;
        double real_;
        std::string text_;
        std::vector<Fact> children_;
    };
    Kind kind_ = Kind::Null;
    Held held_ = Held::None;
    bool discard_ = false;  // the node of Discarded, never copied into another
};

struct CoverFacts {
    std::string mime;
    int32_t pictureType = 0;
    int32_t width = 0, height = 0;  // as decoded, else as its header states; 0 without one
    int64_t bytes = 0;
    std::optional<int64_t> offset;  // of the picture's bytes in the file, when they lie there as read
    bool shown = false;   // in the picture window
};

struct ChapterFacts {
    int64_t startMs = 0, endMs = 0;
    std::optional<std::string> title;
};

struct ReplayGainFacts {
    std::optional<double> trackGainDb, trackPeak, albumGainDb, albumPeak;
    std::string source;  // "TXXX", "RVA2", "APE" or "LAME"
};

struct GaplessFacts {
    int32_t encoderDelay = 0, encoderPadding = 0;
};

// The code page that read the file's text of no declared encoding.
struct TextCodePageFacts {
    std::string name = "WINDOWS-1252";
    bool guessed = false;               // chosen by "Automatique" from the bytes
    std::optional<int32_t> confidence;  // in percent, when guessed
};

// What decoding the audio gave, when it was asked for.
struct DecodedFacts {
    int64_t samples = 0;  // per channel, as decoded
    std::optional<int32_t> ceilingHz;
    std::optional<std::string> transcode;  // "probable", "possible" or "non"
};

// The answers most asked for, each from the structure that states it.
struct Summary {
    std::string format;             // "MPEG-1 Layer III", "ASF audio", ...; empty when unknown
    std::vector<std::string> tags;  // the kinds present, in the file's order: "ID3v2.4", "APEv2", "ID3v1.1"
    std::optional<std::string> title, artist, album, year, track, genre, comment;
    std::optional<double> durationS;
    std::string durationSource;  // "frames", "xing", "vbri", "bitrate" or "asf"; empty without a duration
    std::optional<int32_t> bitrateKbps;
    std::optional<std::string> bitrateMode;  // "CBR" or "VBR"
    std::optional<int32_t> sampleRateHz, channels;
    std::optional<CoverFacts> cover;
    std::vector<ChapterFacts> chapters;
    std::optional<ReplayGainFacts> replaygain;
    std::optional<GaplessFacts> gapless;
    std::optional<std::string> albumArtist, composer, disc, bpm;
    std::optional<bool> compilation;
    bool lyrics = false;                 // unsynchronised or synchronised lyrics present
    std::optional<std::string> encoder;  // TSSE, else TENC, the LAME tag's string, WM/EncodingSettings
    std::optional<double> gaplessDurationS;  // the exact duration less the encoder's delay and padding
    TextCodePageFacts textCodePage;
    // Only when the audio was decoded: its keys are in the report then alone.
    std::optional<DecodedFacts> decoded;
};

// A value of text that declares no encoding, as the file holds it: Détails
// shows its bytes and its other readings, the checks compare tags by it.
struct OldText {
    std::string where;  // "ID3v1 title", "ID3v2 TIT2", "Lyrics3 ETT"
    int64_t offset = -1;  // of its bytes, -1 when they were stored otherwise
    std::string bytes;
};

enum class Severity : uint8_t { Info, Warning, Error };
std::string_view SeverityName(Severity s);  // "info", "warning", "error"

// A fault found in the file. Codes are stable (docs/facts.md lists them);
// the message is French, for the user.
struct Problem {
    std::string code;
    Severity severity = Severity::Warning;
    std::optional<int64_t> offset;
    std::string message;
};

// Every text candidate of a summary field, from the structure that gave it:
// the summary takes ID3v2 first, then APE, then ID3v1 (ASF: Content
// Description, then the WM/ attributes), whatever order they were read in.
// Secondary: a frame that stands in for another (TENC for TSSE) or a
// structure that is no tag (the LAME tag's encoder string).
enum class TagSource : uint8_t { Id3v2 = 0, Ape = 1, Id3v1 = 2, Secondary = 3, AsfContent = 0, AsfAttribute = 1 };

// What a run asks of the facts: the summary and the problems only (the text
// and CSV reports, the library's rows), or the structures too (the JSON
// report, "Détails"). The summary and the problems are the same at both.
enum class FactsLevel : uint8_t { Summary, Full };

// The entries of lists (frames, sub-frames, lines, items, values) that one
// file's facts list at most: past them the file's structures stop growing,
// and say so.
inline constexpr int64_t kMaxFactEntries = int64_t{1} << 18;
// The text of an ID3v2 title, artist or album frame as stored (without its
// encoding byte), for the ID3v1 tag to be checked against it in any reading.
struct StoredText {
    std::string id;
    int32_t encodingByte = 0;
    std::string bytes;
};

class FileFacts {
public:
    Summary summary;
    Fact fields = Fact::Object();
    std::vector<Problem> problems;
    FactsLevel level = FactsLevel::Full;  // a setting of the run: Clear keeps it
    std::vector<OldText> oldText;
    std::vector<StoredText> id3v2Texts;

    // The page that reads text of no declared encoding; Windows-1252 unless
    // the run chose another.
    const CodePage& TextPage() const;
    void SetTextPage(const CodePage& page, bool guessed, std::optional<int32_t> confidence);
    // Keeps the bytes of a value of old text, when they hold a byte over 127.
    void KeepOldText(std::string where, int64_t offset, std::string_view bytes);

    void Clear();

    // Whether the structures are built, or only what the summary reads back.
    bool Detailed() const { return level == FactsLevel::Full; }
    // Counts one more entry of a list, found at `offset`: false past
    // kMaxFactEntries (said once, as a problem), and then the entry is not
    // listed. At every level alike, so that the problems do not depend on it.
    bool Room(std::optional<int64_t> offset) {
        if (++entries_ <= kMaxFactEntries) return true;
        if (entries_ == kMaxFactEntries + 1) SayFull(offset);
        return false;
    }

    // The structure of that name, made on first use.
    Fact& Structure(std::string_view name);
    void AddProblem(std::string code, Severity severity, std::optional<int64_t> offset, std::string message);
    // At the severity that the table of codes gives it (facts/ProblemCodes).
    void AddProblem(std::string code, std::optional<int64_t> offset, std::string message);
    bool HasProblem(std::string_view code) const;
    // A text value for a summary field, kept if no source of higher rank gave one.
    void OfferText(std::optional<std::string> Summary::*field, TagSource source, std::string value);
    // A compilation flag as a tag writes it ("1", "0", a boolean), kept alike.
    void OfferCompilation(TagSource source, std::string_view value);
    void OfferCompilation(TagSource source, bool value);
    // The ReplayGain record that `source` fills, if no source of higher rank
    // (TXXX, then RVA2, APE, the LAME tag) has given one; else nothing.
    ReplayGainFacts* ReplayGainFrom(std::string_view source);
    // Chapters that end past the duration, as it stands now (an estimate,
    // then the walk's exact one): said once, against the latest duration.
    void CheckChaptersAgainstDuration();
    // A tag found at that offset; the summary lists them in the file's order.
    void AddTagKind(std::string kind, int64_t offset);

private:
    void SayFull(std::optional<int64_t> offset);

    int64_t entries_ = 0;
    const CodePage* textPage_ = nullptr;
    std::vector<int64_t> tagOffsets_;
    // Rank of the source that gave each text field of the summary, and the compilation flag.
    uint8_t rank_[13] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
};

}  // namespace sondeur
