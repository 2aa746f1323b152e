/*
 * Turns the frames of an ID3v2 tag into a tree of facts, and offers the summary what they say of
 * the whole file. Id3v2TagFact opens the tag's entry, and AddId3v2Frame, called for each frame
 * after it, relies on the offset, size and frame list set there. It inflates the content where
 * needed and hands it to DecodeContent, which picks a decoder by the frame's kind. Chapters and
 * tables of contents hold frames of their own: DecodeFrames leads back into DecodeContent one
 * level deeper, with topLevel off so that a chapter's title is not taken for the file's. Frames
 * that are not to be listed go to Fact::Discarded() and are decoded all the same, for the summary
 * and the problems.
 */
#include "mp3/Id3v2Facts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>

#include "mp3/Genres.h"
#include "mp3/Id3v2Values.h"
#include "mp3/Id3v2Content.h"
#include "mp3/Id3v2Inflate.h"
#include "mp3/OldText.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

// Indexed by the encoding byte, so the order is that of the bytes 0 to 3.
constexpr const char* kEncodingNames[] = {"ISO-8859-1", "UTF-16", "UTF-16BE", "UTF-8"};

// Sub-frames of a chapter may hold chapters in turn; past this depth they are
// listed by id and size only, so a crafted nesting costs nothing.
constexpr int kMaxDepth = 2;

// The same frame under its version 2.2 and 2.3/2.4 identifiers.
struct SummaryFrame {
    std::string_view v2;
    std::string_view v3;
    // A pointer to a member, so that one loop serves every field of the summary.
    std::optional<std::string> Summary::*field;
    // TENC is offered as Secondary, where TSSE, which feeds the same field, is offered as Id3v2.
    TagSource source = TagSource::Id3v2;
};
// Versions 2.3 and 2.4 share the second column: TYER and TDRC are both taken, whichever of the two
// the tag is.
constexpr SummaryFrame kSummaryFrames[] = {
    {"TT2", "TIT2", &Summary::title},       {"TP1", "TPE1", &Summary::artist},   {"TAL", "TALB", &Summary::album},
    {"TYE", "TYER", &Summary::year},        {"TYE", "TDRC", &Summary::year},     {"TRK", "TRCK", &Summary::track},
    {"TCO", "TCON", &Summary::genre},       {"TP2", "TPE2", &Summary::albumArtist},
    {"TCM", "TCOM", &Summary::composer},    {"TPA", "TPOS", &Summary::disc},     {"TBP", "TBPM", &Summary::bpm},
    {"TSS", "TSSE", &Summary::encoder},     {"TEN", "TENC", &Summary::encoder, TagSource::Secondary},
};

// iTunes' compilation flag, which no version of the format defines.
constexpr std::string_view kCompilationIds[] = {"TCP", "TCMP"};

using id3v2::Content;

// A negative offset means the bytes have no place of their own in the file; null keeps that apart
// from a real offset of 0.
void SetOffset(Fact& f, std::string_view key, int64_t offset) {
    if (offset < 0)
        f.SetNull(key);
    else
        f.Set(key, offset);
}

// Binary bytes by where they lie and how many, never as themselves.
void Binary(Fact& parent, std::string_view key, int64_t offset, size_t size) {
    Fact& b = parent.AddObject(key);
    SetOffset(b, "offset", offset);
    b.Set("size", static_cast<int64_t>(size));
}

// On false the caller must stop: without a known encoding, the end of the strings that follow
// cannot be found. An unknown byte is recorded as a number, a missing one leaves no trace.
bool Encoding(Content& c, Fact& f, TextEncoding& e) {
    const auto byte = c.Number(1);
    if (!byte) return false;
    if (!Id3v2TextEncoding(static_cast<int32_t>(*byte), e)) {
        f.Set("encoding_byte", static_cast<int64_t>(*byte));
        return false;
    }
    f.SetText("encoding", kEncodingNames[*byte]);
    return true;
}

// For fields without an encoding byte. Always code page 1252, whatever page the content carries.
std::string Latin1(std::string_view bytes) { return DecodeText(bytes, TextEncoding::Cp1252); }


// Stops at the first string for which the facts have no room.
void Values(FileFacts& facts, Fact& f, const std::vector<std::string>& strings, size_t first = 0) {
    Fact& values = f.AddArray("values");
    for (size_t i = first; i < strings.size() && facts.Room(std::nullopt); ++i)
        if (values.Keeps()) values.PushText(strings[i]);
}

// Passed by value: a nested frame gets its own depth and topLevel, while `facts` stays the one
// object.
struct FrameContext {
    FileFacts& facts;
    int32_t version;
    int depth;
    bool topLevel;  // a frame of the tag, not a chapter's sub-frame
};

// Declared ahead because the calls go round: DecodeFrames, DecodeContent, DecodeChapter, and
// DecodeFrames again.
void DecodeFrames(FrameContext ctx, Fact& list, Content& c);

// A frame of text, a TXXX, a comment, lyrics or a WXXX, from the lister's
// one decoding of it.
void DeclaredTextFacts(FrameContext ctx, Fact& f, std::string_view id, const DeclaredText* decoded,
                       std::string_view content) {
    // Text that did not decode leaves its raw encoding byte as the only clue, and nothing reaches
    // the summary.
    if (!decoded) {
        if (!content.empty()) f.Set("encoding_byte", int64_t{static_cast<uint8_t>(content[0])});
        return;
    }
    const DeclaredText& t = *decoded;
    using Shape = DeclaredText::Shape;
    // Where the structures are not kept, their texts are not even copied.
    if (f.Keeps()) {
        f.SetText("encoding", kEncodingNames[t.encodingByte]);
        if (t.shape == Shape::Commented) f.SetText("language", t.language);
        if (t.shape != Shape::Plain) f.SetText("description", t.description);
    }
    if (t.shape == Shape::UserUrl) {
        if (f.Keeps()) f.SetText("url", t.values.empty() ? std::string() : t.values.front());
        return;
    }
    // Comments and lyrics both come here; only the id, tested below, tells them apart, so that
    // lyrics are not offered as the comment.
    if (t.shape == Shape::Commented) {
        const std::string text = JoinStrings(t.values);
        if (f.Keeps()) f.SetText("text", text);
        // iTunes keeps its own values in comments (iTunNORM, iTunSMPB...): they are no comment of the user's.
        const bool comment = SameId(id, ctx.version == 2 ? "COM" : "COMM");
        // rfind from position 0 looks at the start alone: "iTunNORM" is refused, "my iTunes" is
        // not.
        if (comment && ctx.topLevel && !text.empty() && t.description.rfind("iTun", 0) != 0)
            ctx.facts.OfferText(&Summary::comment, TagSource::Id3v2, text);
        return;
    }
    Values(ctx.facts, f, t.values);
    // Sub-frames stop here: a chapter's TIT2 names the chapter, not the file.
    if (!ctx.topLevel || t.values.empty()) return;
    // A TXXX is offered only as ReplayGain, by its description; the table below is for the fixed
    // ids.
    if (t.shape == Shape::Described) {
        OfferReplayGainText(ctx.facts, "TXXX", t.description, t.values.front());
        return;
    }
    for (const SummaryFrame& s : kSummaryFrames) {
        if (!SameId(id, ctx.version == 2 ? s.v2 : s.v3)) continue;
        // Genres go through GenreText with all their values; other fields have theirs joined into
        // one string.
        ctx.facts.OfferText(s.field, s.source, s.field == &Summary::genre ? GenreText(t.values) : JoinStrings(t.values));
        // One field a frame: a second row of its id (TYE) offers the same again, which the first offer's rank refuses.
        break;
    }
    if (SameId(id, kCompilationIds[ctx.version == 2 ? 0 : 1])) ctx.facts.OfferCompilation(TagSource::Id3v2, t.values.front());
}

// The fields are read in the order they are stored, each one moving the cursor: encoding, three
// bytes of language, time format, content type, description, then the lines.
void DecodeSynchronisedLyrics(FileFacts& facts, Fact& f, Content& c) {
    TextEncoding e;
    if (!Encoding(c, f, e)) return;
    f.SetText("language", Latin1(c.Take(3)));
    const auto format = c.Number(1), type = c.Number(1);
    if (!format || !type) return;
    // 1: MPEG frames, 2: milliseconds.
    f.SetText("timestamp_format", *format == 2 ? "ms" : *format == 1 ? "mpeg_frames" : "unknown");
    f.Set("content_type", static_cast<int64_t>(*type));
    f.SetText("description", c.Text(e));
    Fact& lines = f.AddArray("lines");
    while (!c.AtEnd()) {
        // Taken before the text is read, since reading moves the cursor on.
        const int64_t at = c.Where();
        std::string text = c.Text(e);
        const auto time = c.Number(4);
        if (!time) break;  // a text without its time stamp ends the list
        if (!facts.Room(at)) break;
        Fact& line = lines.PushObject();
        line.Set("time", static_cast<int64_t>(*time));
        line.SetText("text", std::move(text));
    }
}

void DecodeUrl(Fact& f, Content& c) { f.SetText("url", Latin1(c.Terminated(TextEncoding::Cp1252))); }

// Takes all that is left of the content as one number, so it must come last in its frame. With no
// bytes left, the key is not set at all.
void Counter(Fact& f, std::string_view key, Content& c) {
    const size_t n = c.Left();
    if (n == 0) return;
    // Nine bytes give a null under the key and 9 under the key with "_bytes".
    if (n > 8) {
        // More than 64 bits: said, not clamped.
        f.SetNull(key);
        f.Set(std::string(key) + "_bytes", static_cast<int64_t>(n));
        return;
    }
    // One to eight bytes, most significant first. Integers in the facts are signed: from 2^63 on,
    // the number is kept as decimal text rather than turned negative.
    const uint64_t v = *c.Number(n);
    if (v > static_cast<uint64_t>(INT64_MAX))
        f.SetText(key, std::to_string(v));
    else
        f.Set(key, static_cast<int64_t>(v));
}

void DecodePopularimeter(Fact& f, Content& c) {
    f.SetText("email", Latin1(c.Terminated(TextEncoding::Cp1252)));
    // A frame that ends after the address has neither rating nor counter: Counter finds nothing
    // left and sets nothing.
    if (const auto rating = c.Number(1)) f.Set("rating", static_cast<int64_t>(*rating));
    Counter(f, "counter", c);
}

// Serves UFID and PRIV alike; the key tells which, and only an identifier may be shown as text.
void DecodeOwned(Fact& f, Content& c, std::string_view dataKey) {
    f.SetText("owner", Latin1(c.Terminated(TextEncoding::Cp1252)));
    // Read before Rest, which moves the cursor to the end. It is -1 when the bytes do not lie in
    // the file as decoded.
    const int64_t at = c.Offset();
    const std::string_view data = c.Rest();
    Binary(f, dataKey, at, data.size());
    // A unique file identifier is most often printable: then it is shown.
    if (dataKey == "identifier" && !data.empty() &&
        std::all_of(data.begin(), data.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
        f.SetText("identifier_text", std::string(data));
}

void DecodeObject(Fact& f, Content& c) {
    TextEncoding e;
    if (!Encoding(c, f, e)) return;
    f.SetText("mime", Latin1(c.Terminated(TextEncoding::Cp1252)));
    f.SetText("filename", c.Text(e));
    f.SetText("description", c.Text(e));
    // Taken first, in a statement of its own, because Rest moves the cursor.
    const int64_t at = c.Offset();
    Binary(f, "object", at, c.Rest().size());
}

void DecodeRelativeVolume(FrameContext ctx, Fact& f, Content& c) {
    const std::string identification = Latin1(c.Terminated(TextEncoding::Cp1252));
    f.SetText("identification", identification);
    Fact& channels = f.AddArray("channels");
    std::optional<double> masterGain, masterPeak;
    // Four bytes are the fixed part of a channel: type, two of adjustment, peak width. The test
    // covers the three unchecked reads below.
    while (c.Left() >= 4) {
        const auto type = *c.Number(1);
        // The cast gives the sign back: FE 00 is read as 65024, becomes -512, and -512 / 512 is -1
        // dB.
        const auto raw = static_cast<int16_t>(*c.Number(2));
        const auto bits = *c.Number(1);
        // Without room the channel is still read: the master gain may be in it, and the cursor
        // must reach the next one.
        Fact& ch = ctx.facts.Room(c.Where()) ? channels.PushObject() : Fact::Discarded();
        ch.Set("type", static_cast<int64_t>(type));
        const double gain = raw / 512.0;
        ch.SetReal("adjustment_db", gain);
        ch.Set("peak_bits", static_cast<int64_t>(bits));
        // Rounded up to whole bytes: a peak of 12 bits takes 2.
        const size_t peakBytes = (bits + 7) / 8;
        // The channel keeps the adjustment already set, but leaves the loop before it can become
        // the master gain.
        if (peakBytes > c.Left()) break;
        std::optional<double> peak;
        if (bits > 0 && peakBytes <= 8) {
            const uint64_t p = *c.Number(peakBytes);
            // Full scale is 2^(bits - 1): for 16 bits, 0x8000 is 32768 / 32768 = 1.0.
            peak = static_cast<double>(p) / std::ldexp(1.0, static_cast<int>(bits) - 1);
            ch.SetReal("peak", *peak);
        } else {
            // Skips a peak wider than 64 bits, so that the next channel is read from its first
            // byte; for a width of 0 it takes nothing.
            c.Take(peakBytes);
        }
        // Type 1 is the master volume, the only channel that counts for the summary; if it comes
        // twice, the last one holds.
        if (type == 1) {
            masterGain = gain;
            masterPeak = peak;
        }
    }
    if (!ctx.topLevel || !masterGain) return;
    // Only "album" and "track", in any case, say which gain this is; under another name it stays
    // in the facts alone.
    const std::string which = UpperCase(identification);
    const bool album = which == "ALBUM";
    if (!album && which != "TRACK") return;
    if (ReplayGainFacts* rg = ctx.facts.ReplayGainFrom("RVA2")) {
        (album ? rg->albumGainDb : rg->trackGainDb) = masterGain;
        // Without a peak in this frame, one already there is left alone.
        if (masterPeak) (album ? rg->albumPeak : rg->trackPeak) = masterPeak;
    }
}

// 0xFFFFFFFF: the byte offset is not given.
void ChapterOffset(Fact& f, std::string_view key, uint64_t v) {
    if (v == 0xFFFFFFFFu)
        f.SetNull(key);
    else
        f.Set(key, static_cast<int64_t>(v));
}

void DecodeChapter(FrameContext ctx, Fact& f, Content& c) {
    const int64_t at = c.Where();
    f.SetText("element_id", Latin1(c.Terminated(TextEncoding::Cp1252)));
    const auto start = c.Number(4), end = c.Number(4), startOffset = c.Number(4), endOffset = c.Number(4);
    // Testing the last is enough: a failed Number consumes nothing, so once one of the four lacks
    // its four bytes, those after it fail too.
    if (!endOffset) {
        ctx.facts.AddProblem("id3v2_chap_short", Severity::Warning, at,
                             "trame CHAP trop courte pour ses temps");
        return;
    }
    f.Set("start_ms", static_cast<int64_t>(*start));
    f.Set("end_ms", static_cast<int64_t>(*end));
    ChapterOffset(f, "start_offset", *startOffset);
    ChapterOffset(f, "end_offset", *endOffset);
    // What is left after the times is sub-frames, read with the same cursor.
    DecodeFrames(ctx, f.AddArray("frames"), c);
}

void DecodeTableOfContents(FrameContext ctx, Fact& f, Content& c) {
    const int64_t at = c.Where();
    f.SetText("element_id", Latin1(c.Terminated(TextEncoding::Cp1252)));
    const auto flags = c.Number(1), count = c.Number(1);
    // Stands for both reads: when the flags are missing, the count is too.
    if (!count) {
        ctx.facts.AddProblem("id3v2_ctoc_short", Severity::Warning, at,
                             "trame CTOC trop courte pour ses indicateurs et son nombre d'entrées");
        return;
    }
    f.SetBool("top_level", *flags & 2);
    f.SetBool("ordered", *flags & 1);
    f.Set("entry_count", static_cast<int64_t>(*count));
    Fact& children = f.AddArray("children");
    // The count is a claim, the end of the content a fact: with 5 announced and 3 present,
    // entry_count is 5 and children holds 3.
    for (uint64_t i = 0; i < *count && !c.AtEnd(); ++i) children.PushText(Latin1(c.Terminated(TextEncoding::Cp1252)));
    DecodeFrames(ctx, f.AddArray("frames"), c);
}

// The values index kKindNames: a kind added here needs its name there, at the same place.
enum class Kind { Text, Described, Comment, Lyrics, SyncLyrics, Url, UserUrl, Picture, Chapter, Toc, Popularimeter,
                  PlayCounter, UniqueId, Private, Object, RelativeVolume, Podcast, Feed, Other };

struct FrameKind {
    // Views, not pointers: a comparison looks at the lengths before the letters.
    std::string_view v2;
    // An empty v2 beside it means the frame has no version 2.2 identifier in this table.
    std::string_view v3;
    Kind kind;
};
constexpr FrameKind kKinds[] = {
    {"TXX", "TXXX", Kind::Described}, {"COM", "COMM", Kind::Comment},       {"ULT", "USLT", Kind::Lyrics},
    {"SLT", "SYLT", Kind::SyncLyrics}, {"WXX", "WXXX", Kind::UserUrl},      {"PIC", "APIC", Kind::Picture},
    {"", "CHAP", Kind::Chapter},       {"", "CTOC", Kind::Toc},             {"POP", "POPM", Kind::Popularimeter},
    {"CNT", "PCNT", Kind::PlayCounter}, {"UFI", "UFID", Kind::UniqueId},    {"", "PRIV", Kind::Private},
    {"GEO", "GEOB", Kind::Object},     {"", "RVA2", Kind::RelativeVolume}, {"", "PCST", Kind::Podcast},
    {"", "WFED", Kind::Feed},
};

// The table goes first, and the letters T and W decide for what it does not list; the other way
// round, TXXX would be plain text and WFED a plain URL.
Kind KindOf(std::string_view id, int32_t version) {
    for (const FrameKind& k : kKinds)
        if (SameId(id, version == 2 ? k.v2 : k.v3)) return k.kind;
    if (!id.empty() && id[0] == 'T') return Kind::Text;
    if (!id.empty() && id[0] == 'W') return Kind::Url;
    return Kind::Other;
}

// In the order of Kind, whose value is the index.
constexpr const char* kKindNames[] = {"text", "user_text", "comment", "lyrics", "synchronised_lyrics", "url",
                                      "user_url", "picture", "chapter", "table_of_contents", "popularimeter",
                                      "play_counter", "unique_file_id", "private", "object",
                                      "relative_volume", "podcast", "podcast_feed", "other"};

// `kind` is KindOf(id, ctx.version), which the caller has found already.
void DecodeContent(FrameContext ctx, Fact& f, std::string_view id, Kind kind, Content& c,
                   const DeclaredText* text = nullptr) {
    // A look that consumes nothing: the text decoders want the content whole, with its encoding
    // byte.
    const std::string_view content = c.Peek();
    auto declared = [&] {
        // The lister's decoding is reused when there is one. Sub-frames and inflated frames come
        // without, and are decoded here.
        if (text) return DeclaredTextFacts(ctx, f, id, text, content);
        const std::optional<DeclaredText> decoded = DecodeDeclaredText(id, content, ctx.version, c.Page());
        DeclaredTextFacts(ctx, f, id, decoded ? &*decoded : nullptr, content);
    };
    f.SetText("kind", kKindNames[static_cast<int>(kind)]);
    // Set before decoding, so lyrics whose text cannot be read still count as present.
    if (ctx.topLevel && (kind == Kind::Lyrics || kind == Kind::SyncLyrics)) ctx.facts.summary.lyrics = true;
    switch (kind) {
        case Kind::Text:
        case Kind::Described:
        case Kind::Comment:
        case Kind::Lyrics:
        case Kind::UserUrl: declared(); break;
        case Kind::SyncLyrics: DecodeSynchronisedLyrics(ctx.facts, f, c); break;
        case Kind::Url: DecodeUrl(f, c); break;
        case Kind::Picture: break;  // described with the cover, as the picture readers read it
        case Kind::Chapter:
        case Kind::Toc:
            // The tag's own frames are at depth 0: a chapter there and one inside it are decoded,
            // a third level is not.
            if (ctx.depth >= kMaxDepth) {
                ctx.facts.AddProblem("id3v2_subframes_too_deep", Severity::Info, c.Where(),
                                     "sous-trames " + Latin1(id) + " imbriquées trop profondément : non décodées");
                break;
            }
            if (kind == Kind::Chapter)
                DecodeChapter(ctx, f, c);
            else
                DecodeTableOfContents(ctx, f, c);
            break;
        case Kind::Popularimeter: DecodePopularimeter(f, c); break;
        case Kind::PlayCounter: Counter(f, "counter", c); break;
        case Kind::UniqueId: DecodeOwned(f, c, "identifier"); break;
        case Kind::Private: DecodeOwned(f, c, "data"); break;
        case Kind::Object: DecodeObject(f, c); break;
        case Kind::RelativeVolume: DecodeRelativeVolume(ctx, f, c); break;
        case Kind::Podcast: Counter(f, "value", c); break;
        case Kind::Feed:
            // iTunes writes the feed as text, with an encoding byte; other taggers as a bare URL.
            if (!content.empty() && static_cast<uint8_t>(content[0]) <= 3) {
                // The first byte tells the two forms apart: a bare URL starts with a printable
                // character, far above 3.
                const std::optional<DeclaredText> decoded = DecodePlainText(content, c.Page());
                DeclaredTextFacts(ctx, f, id, decoded ? &*decoded : nullptr, content);
            } else {
                DecodeUrl(f, c);
            }
            break;
        case Kind::Other: break;
    }
}

// A synchsafe number of four bytes: seven bits a byte.
uint64_t Synchsafe(uint64_t v) {
    // 00 00 01 7F gives 128 + 127 = 255, where a plain reading gives 383.
    return ((v >> 24) & 0x7F) << 21 | ((v >> 16) & 0x7F) << 14 | ((v >> 8) & 0x7F) << 7 | (v & 0x7F);
}

// The sub-frames of a chapter or table of contents, laid out as the tag's frames.
void DecodeFrames(FrameContext ctx, Fact& list, Content& c) {
    const size_t idLength = ctx.version == 2 ? 3 : 4;
    const size_t headerLength = ctx.version == 2 ? 6 : 10;
    while (c.Left() >= headerLength) {
        // Both places are taken before the header is read, while the cursor is still on its first
        // byte.
        const int64_t frameOffset = c.Offset();
        const int64_t where = c.Where();
        const std::string_view id = c.Take(idLength);
        if (id[0] < 'A' || id[0] > 'Z') break;  // padding
        uint64_t size = ctx.version == 2 ? *c.Number(3) : *c.Number(4);
        const uint64_t flags = ctx.version == 2 ? 0 : *c.Number(2);
        if (ctx.version == 4) {
            const std::string_view rest = c.Peek();
            const auto peek = [&](int64_t at, size_t n) { return std::string(rest.substr(static_cast<size_t>(at), n)); };
            // Some tags hold plain sizes in version 2.4: 00 00 01 02 is 130 as synchsafe and 258
            // as plain. ReadsPlain is given both readings and the bytes after the header to choose
            // between them.
            if (ReadsPlain(0, Synchsafe(size), size, static_cast<int64_t>(rest.size()), peek))
                ctx.facts.AddProblem("id3v2_size_not_synchsafe", where,
                                     "la taille de la sous-trame " + Latin1(id) +
                                         " est un nombre entier, non « synchsafe » : lue ainsi");
            else
                size = Synchsafe(size);
        }
        // Past the bound, decoded all the same, for what it says of the file.
        Fact& f = ctx.facts.Room(where) ? list.PushObject() : Fact::Discarded();
        f.SetText("id", Latin1(id));
        SetOffset(f, "offset", frameOffset);
        f.Set("size", static_cast<int64_t>(size));
        if (ctx.version != 2) f.Set("flags", static_cast<int64_t>(flags));
        // The stated size is kept as it is. The loop ends here, as nothing says where a next
        // header would be.
        if (size > c.Left()) {
            f.SetText("kind", "truncated");
            ctx.facts.AddProblem("id3v2_subframe_past_end", Severity::Warning, where,
                                 "la sous-trame " + Latin1(id) + " dépasse la trame qui la contient");
            break;
        }
        Content sub(c.Take(static_cast<size_t>(size)), c.Offset() < 0 ? -1 : c.Offset() - static_cast<int64_t>(size),
                    where, c.Page());
        // One level deeper and no longer of the tag itself: what is found below stays out of the
        // summary's fields.
        DecodeContent({ctx.facts, ctx.version, ctx.depth + 1, false}, f, id, KindOf(id, ctx.version), sub);
    }
}

}  // namespace

Fact& Id3v2TagFact(FileFacts& facts, int32_t version, int32_t revision, int32_t flags, int32_t tagSize,
                   int64_t offset) {
    Fact* list = facts.fields.Find("id3v2");
    // A file may hold several tags: the first makes the list, the others add to it.
    if (!list) list = &facts.fields.AddArray("id3v2");
    // Its eleven members at once, and room for what the tag's end adds.
    Fact& tag = list->PushObject().Reserve(12);
    tag.Set("offset", offset);
    // The whole length in the file: a tag_size of 257 gives 267 with the header, and 277 with a
    // version 2.4 footer. AddId3v2Frame finds the tag's end from it.
    tag.Set("size", int64_t{10} + tagSize + ((version == 4 && (flags & 0x10)) ? 10 : 0));
    tag.Set("version", version);
    tag.Set("revision", revision);
    tag.Set("flags", flags);
    tag.SetBool("unsynchronisation", flags & 0x80);
    tag.SetBool("extended_header", flags & 0x40);
    tag.SetBool("experimental", flags & 0x20);
    tag.SetBool("footer", version == 4 && (flags & 0x10));
    tag.Set("tag_size", tagSize);
    // Made even for a tag without frames: those who add or read frames later do not test for it.
    tag.AddArray("frames");
    // An unknown version still has its facts, but is not named among the file's kinds of tag.
    if (version >= 2 && version <= 4) facts.AddTagKind("ID3v2." + std::to_string(version), offset);
    return tag;
}

void AddId3v2Frame(FileFacts& facts, Fact& tag, std::string_view id, int64_t frameOffset, int32_t size, int32_t flags,
                   std::string_view content, int64_t contentOffset, int32_t version, bool opaque,
                   const DeclaredText* text) {
    // iTunes writes version 2.2 frames, of three-letter ids, into version 2.3 tags: read as what they are.
    const int32_t idVersion = version != 2 && id.size() == 3 ? 2 : version;
    // Chapters and tables of contents give the summary's chapters once the
    // tag is read: they are kept whatever the level.
    const Kind kind = KindOf(id, idVersion);
    // Without details only chapters and tables are listed, as the summary is built from them after
    // the last frame.
    const bool listed = facts.Room(frameOffset) && (facts.Detailed() || kind == Kind::Chapter || kind == Kind::Toc);
    Fact& f = listed ? tag.Find("frames")->PushObject() : Fact::Discarded();
    if (f.Keeps()) f.SetText("id", std::string(id));
    f.Set("offset", frameOffset);
    // The size field is unsigned: four bytes of version 2.3 may exceed what the lister's number holds.
    const int64_t stated = static_cast<uint32_t>(size);
    f.Set("size", stated);
    const int64_t tagEnd = tag.Find("offset")->AsInt() + tag.Find("size")->AsInt();
    // In a tag at 0 with a size of 267, a frame at 250 that states 20 bytes would end at 250 + 10
    // + 20 = 280: past the tag.
    if (frameOffset + (version == 2 ? 6 : 10) + stated > tagEnd)
        facts.AddProblem("id3v2_frame_past_tag", frameOffset,
                         "la trame " + std::string(id) + " dépasse la fin du tag");
    if (version != 2) f.Set("flags", flags);
    // A frame without format flags is neither compressed nor encrypted: the tag's unsynchronisation is not asked.
    const Fact* tagUnsynchronised = flags != 0 ? tag.Find("unsynchronisation") : nullptr;
    const InflatedFrame inflated =
        InflateFrame(version, flags, tagUnsynchronised && tagUnsynchronised->AsBool(), content);
    if (inflated.encrypted) opaque = true;
    if (inflated.compressed) {
        f.SetBool("compressed", true);
        // A negative size means that none was declared.
        if (inflated.declaredSize >= 0) f.Set("inflated_size", inflated.declaredSize);
        if (!inflated.content) {
            facts.AddProblem("id3v2_frame_not_inflated", frameOffset,
                             "la trame " + std::string(id) + " compressée ne se décompresse pas dans sa taille annoncée");
            // Its bytes are still compressed, and a decoder would take them for text or numbers.
            opaque = true;
        } else {
            // Its bytes lie nowhere in the file as read: no offsets inside it.
            content = *inflated.content;
            contentOffset = -1;
            text = nullptr;
            opaque = false;
        }
    }
    if (opaque) {
        // Returning here keeps bytes that mean nothing as they stand from the decoders and the
        // summary.
        f.SetText("kind", "stored");  // encrypted, or compressed and not inflated: kept as stored
        return;
    }
    // The frame's own offset is the anchor, so a problem inside inflated content still has a
    // place.
    Content c(content, contentOffset, frameOffset, facts.TextPage());
    // The lister decoded under the tag's version, so its text is passed on only when the id is of
    // that version too; otherwise DecodeContent decodes again under version 2.2 rules.
    DecodeContent({facts, idVersion, 0, true}, f, id, kind, c, idVersion == version ? text : nullptr);
    CheckOldText(facts, id, version, content, contentOffset);
}

}  // namespace sondeur
