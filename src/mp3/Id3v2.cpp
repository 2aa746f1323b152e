// The frames of an ID3v2 tag at the start of the file, one line each, into Memo2.
#include <algorithm>
#include <utility>

#include "mp3/Genres.h"
#include "mp3/Id3v2Checks.h"
#include "mp3/Id3v2Facts.h"
#include "mp3/Id3v2Inflate.h"
#include "mp3/Id3v2Text.h"
#include "pictures/PictureFrames.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

// A synchsafe size: seven bits a byte, big-endian. A byte with its top bit
// set (which a synchsafe byte never has) still counts whole.
int32_t ReadSynchsafe(TInputFile& file) {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value * 128 + file.ReadByte();
    return static_cast<int32_t>(value);
}

// "(17)..." gets " -- Rock". A number that does not read, or lies outside
// the genre table, leaves the value as it was.
void NameGenre(std::string& value) {
    if (value.empty() || value[0] != '(') return;
    const size_t close = value.find(')');
    if (close == std::string::npos) return;
    if (const auto name = GenreNameOf(std::string_view(value).substr(1, close - 1)))
        value += " -- " + std::string(*name);
}

struct FrameLayout {
    int32_t idLength;
    std::string_view picture;
    std::string_view genre;
};

// Tag and frame flags of versions 3 and 4.
constexpr int32_t kTagUnsynchronised = 0x80;
constexpr int32_t kTagExtendedHeader = 0x40;
constexpr int32_t kFrameGrouped = 0x40;
constexpr int32_t kFrameCompressed = 0x08;
constexpr int32_t kFrameEncrypted = 0x04;
constexpr int32_t kFrameUnsynchronised = 0x02;
constexpr int32_t kFrameLengthIndicator = 0x01;

// Where the first frame starts: after the extended header when the tag has
// one whose size fits inside the tag, else right after the tag header.
int64_t FirstFramePosition(TInputFile& file, int32_t version, int32_t flags, int32_t tagSize, int64_t base) {
    const int64_t kHeader = base + 10;
    if ((version != 3 && version != 4) || !(flags & kTagExtendedHeader)) return kHeader;
    // Version 3 counts the size without its own 4 bytes, version 4 with them.
    const int64_t extended = version == 3 ? int64_t{4} + ReadNumber(file, 4, fmHex) : ReadSynchsafe(file);
    const bool fits = extended >= 4 && extended <= tagSize;
    return fits ? kHeader + extended : kHeader;
}

// How the content of a frame lies in the file. A version 4 frame may put a
// group byte, an encryption method byte and a data length before it, in
// that order, and may be unsynchronised (each FF 00 stands for FF).
// Compressed and encrypted content, and a frame too short for what its
// flags announce, are shown as the bytes stored.
enum class Stored { Plain, Opaque, LaidOut };

struct ContentLayout {
    Stored stored = Stored::Plain;
    int32_t lead = 0;
    bool unsynchronised = false;
};

ContentLayout LayoutOf(int32_t version, int32_t tagFlags, int32_t frameFlags, int32_t size) {
    ContentLayout l;
    if (version != 4) return l;
    if (frameFlags & (kFrameCompressed | kFrameEncrypted)) {
        l.stored = Stored::Opaque;
        return l;
    }
    l.lead = ((frameFlags & kFrameGrouped) ? 1 : 0) + ((frameFlags & kFrameLengthIndicator) ? 4 : 0);
    l.unsynchronised = (frameFlags & kFrameUnsynchronised) || (tagFlags & kTagUnsynchronised);
    if (size < l.lead)
        l.stored = Stored::Opaque;
    else if (l.lead > 0 || l.unsynchronised)
        l.stored = Stored::LaidOut;
    return l;
}

// Up to n bytes at an offset, fewer near the file's end; the position is left anywhere.
std::string PeekBytes(TInputFile& file, int64_t offset, int64_t n) {
    n = std::clamp<int64_t>(file.Size() - offset, 0, n);
    std::string bytes(static_cast<size_t>(n), '\0');
    if (n > 0) {
        file.Seek(offset);
        file.Read(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(n));
    }
    return bytes;
}

// Whether the facts read the version 2.4 frame at `frameOffset` with a plain size; the position is kept.
bool FactsReadPlain(TInputFile& file, int64_t frameOffset, int64_t tagEnd) {
    const int64_t at = file.Position();
    const auto peek = [&](int64_t offset, size_t n) { return PeekBytes(file, offset, static_cast<int64_t>(n)); };
    const std::string header = peek(frameOffset, 10);
    bool plain = false;
    if (header.size() == 10) {
        const auto [synchsafe, asPlain] = SizeReadings(std::string_view(header).substr(4));
        plain = ReadsPlain(frameOffset + 10, synchsafe, asPlain, tagEnd, peek);
    }
    file.Seek(at);
    return plain;
}

// The facts of the version 2.4 frames from `from` to the tag's end, read
// apart from the pane's walk once a size written plain has parted them;
// the pictures' bytes are not read again. The position is kept.
void AddFramesFrom(FileFacts& facts, Fact& tag, TInputFile& file, int64_t from, int64_t tagEnd, int32_t tagFlags) {
    const int64_t at = file.Position();
    const auto peek = [&](int64_t offset, size_t n) { return PeekBytes(file, offset, static_cast<int64_t>(n)); };
    const int64_t end = std::min(tagEnd, file.Size());
    for (int64_t p = from; p + 10 <= end;) {
        const std::string header = peek(p, 10);
        const std::string id = header.substr(0, 4);
        if (!StartsFrame(id)) break;
        auto [size, plain] = SizeReadings(std::string_view(header).substr(4));
        if (ReadsPlain(p + 10, size, plain, tagEnd, peek)) {
            size = plain;
            facts.AddProblem("id3v2_size_not_synchsafe", p,
                             "la taille de la trame " + id + " est un nombre entier, non « synchsafe » : lue ainsi");
        }
        const auto frameSize = static_cast<int32_t>(std::min<uint64_t>(size, INT32_MAX));
        const int32_t flags = static_cast<uint8_t>(header[9]);
        const ContentLayout layout = LayoutOf(4, tagFlags, flags, frameSize);
        const bool opaque = layout.stored == Stored::Opaque;
        const int64_t lead = opaque ? 0 : layout.lead;
        std::string content = id == "APIC" ? std::string() : peek(p + 10 + lead, frameSize - lead);
        int64_t contentOffset = p + 10 + lead;
        if (!opaque && layout.unsynchronised) {
            content = Resynchronised(content);
            contentOffset = -1;
        }
        std::optional<DeclaredText> text;
        if (!opaque && HoldsDeclaredText(id, 4)) text = DecodeDeclaredText(id, content, 4);
        AddId3v2Frame(facts, tag, id, p, frameSize, flags, content, contentOffset, 4, opaque, text ? &*text : nullptr);
        p += 10 + static_cast<int64_t>(size);
    }
    file.Seek(at);
}

}  // namespace

void TForm1::ListId3v2Frames() { ListId3v2FramesAt(0); }

void TForm1::ListId3v2FramesAt(int64_t base) {
    InputFile.Seek(base);
    if (ReadField(InputFile, 3, fmText) != "ID3") {
        Memo2.SetText("Pas de tag ID3v2");
        return;
    }
    const int32_t version = ReadNumber(InputFile, 1, fmHex);
    Memo2.SetText("Tag version \"0" + IntToStr(version) + "\"");

    const int32_t revision = ReadNumber(InputFile, 1, fmHex);
    const int32_t tagFlags = ReadNumber(InputFile, 1, fmHex);
    const int32_t tagSize = ReadSynchsafe(InputFile);
    Memo2.Add("Longueur Tag : " + IntToHex(tagSize, 6) + "(" + IntToStr(tagSize) + ",d)");
    Fact& tagFacts = Id3v2TagFact(Facts, version, revision, tagFlags, tagSize, base);

    if (version >= 2 && version <= 4) {
        InputFile.Seek(FirstFramePosition(InputFile, version, tagFlags, tagSize, base));
        const FrameLayout layout = version == 2 ? FrameLayout{3, "PIC", "TCO"} : FrameLayout{4, "APIC", "TCON"};
        Id3v2Checks checks(Facts, InputFile, version, base + 10 + tagSize);
        // Every pass reads a frame header at the least, so the walk moves
        // forward until an identifier is not a capital letter or the file ends.
        int64_t frameOffset = InputFile.Position();
        std::string id = ReadField(InputFile, layout.idLength, fmText);
        int64_t factsFrom = -1;  // where the facts part from the pane's walk, on a size written plain
        do {
            // From there the facts read the rest at once, before the pane's walk may fail on its reading.
            if (version == 4 && factsFrom < 0 && FactsReadPlain(InputFile, frameOffset, base + 10 + tagSize)) {
                factsFrom = frameOffset;
                AddFramesFrom(Facts, tagFacts, InputFile, factsFrom, base + 10 + tagSize, tagFlags);
            }
            int32_t size;
            int32_t frameFlags = 0, rawFlags = 0;
            if (version == 2) {
                size = ReadNumber(InputFile, 3, fmHex);
            } else {
                size = version == 3 ? ReadNumber(InputFile, 4, fmHex) : ReadSynchsafe(InputFile);
                rawFlags = ReadNumber(InputFile, 2, fmHex);
                frameFlags = rawFlags & 0xFF;  // the format flags, of use in version 4
            }
            const ContentLayout content = LayoutOf(version, tagFlags, frameFlags, size);

            std::string value;
            std::string bytesRead;  // the content as read, for the facts
            std::optional<DeclaredText> text;  // decoded once, for the line and the facts
            int64_t contentOffset = -1;
            const bool picture = SameId(id, layout.picture);
            if (picture && FactsOnly) {
                // Listed for the facts alone: the picture window keeps its picture.
                InputFile.Skip(size);
            } else if (picture) {
                if (PictureSeen) host.ShowMessage("OK");
                PictureSeen = true;
                if (content.stored != Stored::LaidOut) {
                    ReadApicFrame(*this, size, value, version);
                } else {
                    InputFile.Skip(content.lead);
                    // A body over the bound is refused before it is read.
                    if (content.unsynchronised && size - content.lead <= PictureBytesLimit)
                        ReadApicFrame(*this, Resynchronised(ReadField(InputFile, size - content.lead, fmBytes)),
                                      value, version);
                    else
                        ReadApicFrame(*this, size - content.lead, value, version);
                }
            } else if (content.stored == Stored::Opaque ||
                       (content.stored == Stored::Plain && !HoldsDeclaredText(id, version))) {
                contentOffset = InputFile.Position();
                bytesRead = ReadField(InputFile, size, fmBytes);
                value = KeptText(bytesRead);
            } else {
                InputFile.Skip(content.lead);
                if (!content.unsynchronised) contentOffset = InputFile.Position();
                std::string bytes = ReadField(InputFile, size - content.lead, fmBytes);
                if (content.unsynchronised) bytes = Resynchronised(bytes);
                // Content that declares no encoding is shown as bytes.
                text = DecodeDeclaredText(id, bytes, version, Facts.TextPage());
                value = text ? DeclaredTextLine(*text) : KeptText(bytes);
                bytesRead = std::move(bytes);
            }
            AudioSearchStart = InputFile.Position();
            // Past a size written plain, the facts and the checks are those of the plain reading.
            if (factsFrom < 0) {
                AddId3v2Frame(Facts, tagFacts, id, frameOffset, size, frameFlags, bytesRead, contentOffset, version,
                              content.stored == Stored::Opaque, text ? &*text : nullptr);
                checks.Frame({id, frameOffset, size, rawFlags, bytesRead, text ? &*text : nullptr,
                              content.stored == Stored::LaidOut, content.unsynchronised});
            }

            if (SameId(id, layout.genre)) NameGenre(value);
            if (picture) value = PictureLineValue(size, value);
            Memo2.Add(id + " : " + value);

            frameOffset = InputFile.Position();
            id = ReadField(InputFile, layout.idLength, fmText);
        } while (!id.empty() && id[0] >= 'A' && id[0] <= 'Z');
        if (factsFrom < 0) checks.Finish(frameOffset, id);
    } else {
        Memo2.SetText("Version tag inconnu");
    }
    const int64_t tagEnd = base + 10 + tagSize;
    FinishId3v2Tag(Facts, tagFacts, tagEnd, InputFile.Size());
    const int64_t end = InputFile.Position();
    Memo2.Add("Fin des tags trouvée : " + IntToStr(end));
    // Taggers that do not find a tag write another in front of the audio.
    if (tagEnd + 3 <= InputFile.Size()) {
        InputFile.Seek(tagEnd);
        if (ReadField(InputFile, 3, fmText) == "ID3")
            Facts.AddProblem("id3v2_several_tags", tagEnd,
                             "un second tag ID3v2 suit le premier, à " + HexOffset(tagEnd));
        InputFile.Seek(end);
    }
}

}  // namespace sondeur
