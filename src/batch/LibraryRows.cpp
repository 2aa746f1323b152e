/*
 * Packs a LibraryFile into one run of bytes and reads it back. Pack writes the row into a buffer
 * of its thread, then has the RowStore copy it into a block, so the view it returns lives as long
 * as the store. The bytes carry no field names or version: Writer and Reader agree by order alone,
 * so a value added to a Put function needs its read at the same place in the matching Read
 * function. The path, size, time and stream origin come first, which lets SeenOf stop after them
 * while Unpack goes on through the summary and the problems.
 */
#include "batch/LibraryRows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#if defined(__unix__)
#include <sys/mman.h>
#endif

namespace sondeur::batch {

namespace {

// Blocks of this size hold most rows; a row larger than a quarter of one has
// a block of its own, so that a long comment wastes no block's end.
constexpr size_t kBlockBytes = size_t{1} << 20;

// Numbers as LEB128 (signed ones zigzagged), texts by their length, an
// optional text by its length plus one (0: none).
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    // Seven bits a byte, lowest first, the top bit saying that more follow. 300 goes out as 0xAC
    // (its low seven bits, 0x2C, with 0x80) and then 0x02; a value under 128 takes one byte.
    void U(uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<char>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<char>(v));
    }
    // Zigzag keeps small negatives short: 0, -1, 1, -2 become 0, 1, 2, 3. The size of -1 that a
    // file without a stat keeps thus takes one byte, not ten.
    void I(int64_t v) { U((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // The eight bytes as they lie in memory, in the machine's own byte order: exact, but meant to
    // be read back on the same kind of machine.
    void D(double v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        out_.append(b, sizeof b);
    }
    void Text(std::string_view s) {
        U(s.size());
        out_.append(s);
    }
    // The plus one keeps an empty text apart from an absent one: absent is 0, empty is 1, "abc" is
    // 4 and its three bytes.
    void OptText(const std::optional<std::string>& s) {
        if (!s) return U(0);
        U(s->size() + 1);
        out_.append(*s);
    }

private:
    std::string& out_;
};

// Reads what Writer wrote; past the end (never, but for a fault of ours) it
// gives zeros and empty texts.
class Reader {
public:
    // Holds pointers into the bytes and no copy, so they must outlive the reader. The texts it
    // gives are copied out and do not depend on them afterwards.
    explicit Reader(std::string_view in) : p_(in.data()), end_(in.data() + in.size()) {}
    // Takes ten bytes at most (shifts 0 to 63), so a run of bytes with the top bit set cannot
    // shift beyond the 64 bits.
    uint64_t U() {
        uint64_t v = 0;
        for (int shift = 0; p_ < end_ && shift < 64; shift += 7) {
            const auto b = static_cast<uint8_t>(*p_++);
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        return v;
    }
    // Undoes the zigzag: the low bit, negated, is a mask of all zeros or all ones. 3 gives 1 xor
    // all ones, which is -2.
    int64_t I() {
        const uint64_t u = U();
        return static_cast<int64_t>((u >> 1) ^ (~(u & 1) + 1));
    }
    int32_t I32() { return static_cast<int32_t>(I()); }
    double D() {
        double v = 0;
        if (end_ - p_ >= static_cast<std::ptrdiff_t>(sizeof v)) std::memcpy(&v, p_, sizeof v);
        // With fewer than eight bytes left the value stays 0 and the reader moves to the end, so
        // that what is read after it comes out empty too.
        p_ += std::min<std::ptrdiff_t>(sizeof v, end_ - p_);
        return v;
    }
    // Into a text that may hold one already, whose room it reuses.
    void Text(std::string& into) { Bytes(U(), into); }
    void OptText(std::optional<std::string>& into) {
        const uint64_t n = U();
        if (n == 0) return into.reset();
        // Assigning into the text already there, where there is one, keeps its room; emplace is
        // only for a row that had none.
        Bytes(n - 1, into ? *into : into.emplace());
    }
    // A count of entries, each at least a byte: never more than the bytes left.
    size_t Count() { return static_cast<size_t>(std::min<uint64_t>(U(), static_cast<uint64_t>(end_ - p_))); }

private:
    // A length beyond the bytes left is cut to them, so p_ never passes end_, on which the
    // subtractions in this class rely.
    void Bytes(uint64_t n, std::string& into) {
        const auto take = static_cast<size_t>(std::min<uint64_t>(n, static_cast<uint64_t>(end_ - p_)));
        into.assign(p_, take);
        p_ += take;
    }
    const char* p_;
    const char* end_;
};

// The summary's optional texts, in the order they are packed.
constexpr std::optional<std::string> Summary::*kOptionalTexts[] = {
    &Summary::title,  &Summary::artist,      &Summary::album,    &Summary::year, &Summary::track,
    &Summary::genre,  &Summary::comment,     &Summary::bitrateMode, &Summary::albumArtist,
    &Summary::composer, &Summary::disc,      &Summary::bpm,      &Summary::encoder,
};

// Which of the summary's other values are there, one bit each.
constexpr uint32_t kDuration = 1u << 0, kGaplessDuration = 1u << 1, kBitrate = 1u << 2, kSampleRate = 1u << 3,
                   kChannels = 1u << 4, kCompilation = 1u << 5, kCompilationTrue = 1u << 6, kLyrics = 1u << 7,
                   kCover = 1u << 8, kReplayGain = 1u << 9, kGapless = 1u << 10, kDecoded = 1u << 11,
                   kCodePageGuessed = 1u << 12, kCodePageConfidence = 1u << 13;
// The file's flags.
constexpr uint32_t kStreamed = 1u << 0, kSounded = 1u << 1, kVanished = 1u << 2, kOk = 1u << 3, kShownHeader = 1u << 4;

// A byte of 0 or 1 and then, after a 1, the eight bytes of the value; a replay gain with all four
// values absent thus costs four bytes before its source.
void PutOptReal(Writer& w, const std::optional<double>& v) {
    w.U(v ? 1 : 0);
    if (v) w.D(*v);
}
std::optional<double> OptReal(Reader& r) {
    if (r.U() == 0) return std::nullopt;
    return r.D();
}

// Must stay the first thing in the row and match ReadHead step by step, since SeenOf reads this
// part and nothing after it.
void PutHead(Writer& w, const LibraryFile& f) {
    w.Text(f.path);
    w.I(f.size);
    w.I(f.modifiedNs);
    w.I(f.origin.expectedLayer);
    const uint32_t flags = (f.streamed ? kStreamed : 0) | (f.sounded ? kSounded : 0) | (f.vanished ? kVanished : 0) |
                           (f.ok ? kOk : 0) | (f.origin.shownHeader ? kShownHeader : 0);
    w.U(flags);
    // Written only when its flag is set. ReadHead tests the same flag before reading, or it would
    // take the next value of the row for the header.
    if (f.origin.shownHeader) w.I(*f.origin.shownHeader);
}

// What SeenOf reads too; gives the file's flags.
uint32_t ReadHead(Reader& r, std::string& path, int64_t& size, int64_t& modifiedNs, StreamOrigin& origin) {
    r.Text(path);
    size = r.I();
    modifiedNs = r.I();
    origin.expectedLayer = r.I32();
    const auto flags = static_cast<uint32_t>(r.U());
    origin.shownHeader = flags & kShownHeader ? std::optional<int64_t>(r.I()) : std::nullopt;
    return flags;
}

// The mask of what is there goes out before the values it announces, because the reader has to
// know which of them follow.
void PutSummary(Writer& w, const Summary& s) {
    w.Text(s.format);
    w.U(s.tags.size());
    for (const auto& t : s.tags) w.Text(t);
    for (auto member : kOptionalTexts) w.OptText(s.*member);
    w.Text(s.durationSource);
    uint32_t present = 0;
    if (s.durationS) present |= kDuration;
    if (s.gaplessDurationS) present |= kGaplessDuration;
    if (s.bitrateKbps) present |= kBitrate;
    if (s.sampleRateHz) present |= kSampleRate;
    if (s.channels) present |= kChannels;
    // Two bits hold the three states and no value follows: absent is 0, false is kCompilation
    // alone, true is both bits.
    if (s.compilation) present |= kCompilation | (*s.compilation ? kCompilationTrue : 0);
    if (s.lyrics) present |= kLyrics;
    if (s.cover) present |= kCover;
    if (s.replaygain) present |= kReplayGain;
    if (s.gapless) present |= kGapless;
    if (s.decoded) present |= kDecoded;
    if (s.textCodePage.guessed) present |= kCodePageGuessed;
    if (s.textCodePage.confidence) present |= kCodePageConfidence;
    w.U(present);
    if (s.durationS) w.D(*s.durationS);
    if (s.gaplessDurationS) w.D(*s.gaplessDurationS);
    if (s.bitrateKbps) w.I(*s.bitrateKbps);
    if (s.sampleRateHz) w.I(*s.sampleRateHz);
    if (s.channels) w.I(*s.channels);
    if (const auto& c = s.cover) {
        w.Text(c->mime);
        w.I(c->pictureType);
        w.I(c->width);
        w.I(c->height);
        w.I(c->bytes);
        w.U(c->offset ? 1 : 0);
        if (c->offset) w.I(*c->offset);
        w.U(c->shown ? 1 : 0);
    }
    if (const auto& g = s.replaygain) {
        PutOptReal(w, g->trackGainDb);
        PutOptReal(w, g->trackPeak);
        PutOptReal(w, g->albumGainDb);
        PutOptReal(w, g->albumPeak);
        w.Text(g->source);
    }
    if (s.gapless) {
        w.I(s.gapless->encoderDelay);
        w.I(s.gapless->encoderPadding);
    }
    if (const auto& d = s.decoded) {
        w.I(d->samples);
        w.U(d->ceilingHz ? 1 : 0);
        if (d->ceilingHz) w.I(*d->ceilingHz);
        w.OptText(d->transcode);
    }
    w.Text(s.textCodePage.name);
    // Its bit went out with the mask, but the number itself stands here, after the name;
    // ReadSummary keeps to the same place.
    if (s.textCodePage.confidence) w.I(*s.textCodePage.confidence);
    w.U(s.chapters.size());
    for (const ChapterFacts& c : s.chapters) {
        w.I(c.startMs);
        w.I(c.endMs);
        w.OptText(c.title);
    }
}

// Reads in the exact order of PutSummary. One value too many or too few would shift all that
// follows it.
void ReadSummary(Reader& r, Summary& s) {
    r.Text(s.format);
    // Resizing keeps the texts already in the vector, so their room is used again when the summary
    // held another row.
    s.tags.resize(r.Count());
    for (auto& t : s.tags) r.Text(t);
    for (auto member : kOptionalTexts) r.OptText(s.*member);
    r.Text(s.durationSource);
    const auto present = static_cast<uint32_t>(r.U());
    // Each value set or emptied: the summary may be another row's.
    s.durationS = present & kDuration ? std::optional<double>(r.D()) : std::nullopt;
    s.gaplessDurationS = present & kGaplessDuration ? std::optional<double>(r.D()) : std::nullopt;
    s.bitrateKbps = present & kBitrate ? std::optional<int32_t>(r.I32()) : std::nullopt;
    s.sampleRateHz = present & kSampleRate ? std::optional<int32_t>(r.I32()) : std::nullopt;
    s.channels = present & kChannels ? std::optional<int32_t>(r.I32()) : std::nullopt;
    s.compilation = present & kCompilation ? std::optional<bool>((present & kCompilationTrue) != 0) : std::nullopt;
    s.lyrics = (present & kLyrics) != 0;
    // Emptied first, so that a row without a cover does not show the previous row's. The emplace
    // below then starts from a fresh object, whose offset stays unset when the byte before it is
    // 0.
    s.cover.reset();
    s.replaygain.reset();
    s.gapless.reset();
    s.decoded.reset();
    if (present & kCover) {
        CoverFacts& c = s.cover.emplace();
        r.Text(c.mime);
        c.pictureType = r.I32();
        c.width = r.I32();
        c.height = r.I32();
        c.bytes = r.I();
        if (r.U()) c.offset = r.I();
        c.shown = r.U() != 0;
    }
    if (present & kReplayGain) {
        ReplayGainFacts& g = s.replaygain.emplace();
        g.trackGainDb = OptReal(r);
        g.trackPeak = OptReal(r);
        g.albumGainDb = OptReal(r);
        g.albumPeak = OptReal(r);
        r.Text(g.source);
    }
    if (present & kGapless) {
        GaplessFacts& g = s.gapless.emplace();
        g.encoderDelay = r.I32();
        g.encoderPadding = r.I32();
    }
    if (present & kDecoded) {
        DecodedFacts& d = s.decoded.emplace();
        d.samples = r.I();
        if (r.U()) d.ceilingHz = r.I32();
        r.OptText(d.transcode);
    }
    r.Text(s.textCodePage.name);
    s.textCodePage.guessed = (present & kCodePageGuessed) != 0;
    s.textCodePage.confidence = present & kCodePageConfidence ? std::optional<int32_t>(r.I32()) : std::nullopt;
    s.chapters.resize(r.Count());
    for (ChapterFacts& c : s.chapters) {
        c.startMs = r.I();
        c.endMs = r.I();
        r.OptText(c.title);
    }
}

}  // namespace

// Takes no lock: the threads that keep rows must be done by now. Every view that Keep gave ends
// here.
RowStore::~RowStore() {
    for (const Block& b : blocks_) {
#if defined(__unix__)
        ::munmap(b.data, b.size);
#else
        delete[] b.data;
#endif
    }
}

RowStore::Block RowStore::Take(size_t size) {
#if defined(__unix__)
    // A mapping of its own: unmapped, it is the system's again at once,
    // whatever else the heaps hold.
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap tells of failure by MAP_FAILED, not by a null pointer. Thrown as bad_alloc, it reaches
    // the caller as a failed new does in the other branch.
    if (p == MAP_FAILED) throw std::bad_alloc();
    return {static_cast<char*>(p), size};
#else
    return {new char[size], size};
#endif
}

std::string_view RowStore::Keep(std::string_view bytes) {
    std::lock_guard lock(m_);
    // Above 262,144 bytes the row gets a block of exactly its size. at_ and left_ are not touched,
    // so the shared block goes on being filled by the rows after it.
    if (bytes.size() > kBlockBytes / 4) {
        const Block own = Take(bytes.size());
        blocks_.push_back(own);
        bytes_ += own.size;
        std::memcpy(own.data, bytes.data(), bytes.size());
        return {own.data, bytes.size()};
    }
    // The end of the old block is given up, always less than a quarter of it, as larger rows went
    // their own way above. A new store has left_ at 0, so its first row that is not empty takes a
    // block here.
    if (bytes.size() > left_) {
        const Block b = Take(kBlockBytes);
        blocks_.push_back(b);
        bytes_ += b.size;
        at_ = b.data;
        left_ = b.size;
    }
    char* at = at_;
    // An empty text kept in a new store takes no block, so at is still null, and memcpy may not be
    // given a null pointer even for zero bytes.
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    at_ += bytes.size();
    left_ -= bytes.size();
    return {at, bytes.size()};
}

// Counts whole blocks, not the rows in them: a single row of 300 bytes makes it 1,048,576.
size_t RowStore::Bytes() const {
    std::lock_guard lock(m_);
    return bytes_;
}

PackedFile Pack(const LibraryFile& f, RowStore& store) {
    // One buffer a thread, grown to the largest row it packed.
    thread_local std::string out;
    // Clearing keeps the buffer's capacity, so after the first rows a thread seldom allocates
    // here.
    out.clear();
    Writer w(out);
    PutHead(w, f);
    w.U(static_cast<uint64_t>(f.outcome));
    w.Text(f.failure);
    w.U(static_cast<uint64_t>(f.facts.level));
    PutSummary(w, f.facts.summary);
    w.U(f.facts.problems.size());
    for (const Problem& p : f.facts.problems) {
        w.Text(p.code);
        // The severity takes the low two bits and the offset's presence the third: severity 2 with
        // an offset is 6. A severity above 3 would run into that bit.
        w.U(static_cast<uint64_t>(p.severity) | (p.offset ? 4 : 0));
        if (p.offset) w.I(*p.offset);
        w.Text(p.message);
    }
    PackedFile packed;
    packed.bytes = store.Keep(out);
    packed.index = f.index;
    // An unknown duration counts as 0, so a total over the rows can add this up without a test.
    packed.seconds = f.facts.summary.durationS.value_or(0);
    packed.readable = f.ok && !f.vanished;
    packed.problems = !f.facts.problems.empty();
    packed.decoded = f.facts.summary.decoded.has_value();
    // The swap frees the memory, which clear would keep for as long as the thread lives. The row
    // is already copied into the store, so packed.bytes does not point here.
    if (out.capacity() > 64 * kBlockBytes) std::string().swap(out);  // a row of a huge comment
    return packed;
}

// The index is not among the bytes, so it keeps its default here; the row's own is in PackedFile.
LibraryFile Unpack(std::string_view bytes) {
    LibraryFile f;
    Unpack(bytes, f);
    return f;
}

void Unpack(std::string_view bytes, LibraryFile& f) {
    Reader r(bytes);
    const uint32_t flags = ReadHead(r, f.path, f.size, f.modifiedNs, f.origin);
    f.streamed = flags & kStreamed;
    f.sounded = flags & kSounded;
    f.vanished = flags & kVanished;
    f.ok = flags & kOk;
    f.outcome = static_cast<RunOutcome>(r.U());
    r.Text(f.failure);
    f.facts.level = static_cast<FactsLevel>(r.U());
    ReadSummary(r, f.facts.summary);
    f.facts.problems.resize(r.Count());
    for (Problem& p : f.facts.problems) {
        r.Text(p.code);
        const uint64_t kind = r.U();
        // The low two bits are the severity, and the bit worth 4 says whether an offset follows: 6
        // is severity 2, with an offset to read before the message.
        p.severity = static_cast<Severity>(kind & 3);
        p.offset = kind & 4 ? std::optional<int64_t>(r.I()) : std::nullopt;
        r.Text(p.message);
    }
}

// Stops after the head, so its cost does not grow with the tags, the comment or the chapters of
// the row.
FileSeen SeenOf(std::string_view bytes) {
    FileSeen seen;
    Reader r(bytes);
    ReadHead(r, seen.path, seen.size, seen.modifiedNs, seen.origin);
    return seen;
}

}  // namespace sondeur::batch
