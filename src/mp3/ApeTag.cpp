// An APE tag (version 2) in the last 1000 bytes, listed below the ID3v1 lines
// of Memo1.
#include <algorithm>
#include <exception>

#include "mp3/Id3v2Facts.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

constexpr std::string_view kApeKey = "APETAGEX";
// Header and footer share one layout; bit 29 of the flags, in their last
// byte, tells them apart.
constexpr int64_t kApeSizeOffset = 12;
constexpr int64_t kApeFlagsHighByte = 23;
constexpr int64_t kApeHeaderSize = 32;
constexpr int32_t kApeIsHeader = 0x20;
// A footer without a header (version 1) would send the scan back forever.
constexpr int kMaxBackSteps = 9;

// The key runs to the first zero byte, which is consumed.
std::string ReadItemKey(TInputFile& file) {
    std::string key;
    for (uint8_t b = file.ReadByte(); b != 0; b = file.ReadByte()) AppendCp1252(key, b);
    return key;
}

// Values are UTF-8, several of them separated by zero bytes; a value that is
// not UTF-8 is shown as bytes.
std::string ApeValueText(std::string_view bytes) {
    if (!IsUtf8(bytes)) return KeptText(bytes);
    return JoinStrings(DecodeStrings(bytes, TextEncoding::Utf8));
}

constexpr const char* kItemKinds[] = {"text", "binary", "link", "reserved"};

struct SummaryItem {
    const char* key;
    std::optional<std::string> Summary::*field;
};
constexpr SummaryItem kSummaryItems[] = {
    {"TITLE", &Summary::title},          {"ARTIST", &Summary::artist},       {"ALBUM", &Summary::album},
    {"YEAR", &Summary::year},            {"TRACK", &Summary::track},         {"GENRE", &Summary::genre},
    {"COMMENT", &Summary::comment},      {"ALBUM ARTIST", &Summary::albumArtist},
    {"ALBUMARTIST", &Summary::albumArtist}, {"COMPOSER", &Summary::composer}, {"DISC", &Summary::disc},
    {"BPM", &Summary::bpm},
};

void AddApeItem(FileFacts& facts, Fact& items, const std::string& key, int32_t itemFlags, const std::string& value,
                int64_t valueOffset) {
    Fact& item = facts.Room(valueOffset) && facts.Detailed() ? items.PushObject() : Fact::Discarded();
    item.SetText("key", key);
    item.Set("flags", static_cast<uint32_t>(itemFlags));  // a field of bits, never negative
    const int kind = itemFlags >> 1 & 3;
    item.SetText("kind", kItemKinds[kind]);
    if (kind == 1 || !IsUtf8(value)) {
        Fact& data = item.AddObject("data");
        data.Set("offset", valueOffset);
        data.Set("size", static_cast<int64_t>(value.size()));
        return;
    }
    const std::vector<std::string> strings = DecodeStrings(value, TextEncoding::Utf8);
    Fact& values = item.AddArray("values");
    for (size_t i = 0; i < strings.size() && facts.Room(valueOffset); ++i) values.PushText(strings[i]);
    if (kind != 0 || strings.empty()) return;
    const std::string upper = UpperCase(key);
    for (const SummaryItem& s : kSummaryItems)
        if (upper == s.key) facts.OfferText(s.field, TagSource::Ape, JoinStrings(strings));
    if (upper == "COMPILATION") facts.OfferCompilation(TagSource::Ape, strings.front());
    if (upper == "LYRICS") facts.summary.lyrics = true;
    OfferReplayGainText(facts, "APE", key, strings.front());
}

struct ApeCounts {
    int32_t version, tagSize, itemCount;
};

// The footer repeats the header's version, size and count of items.
void CheckApeFooter(FileFacts& facts, TInputFile& file, int64_t footer, const ApeCounts& header) {
    const int32_t version = ReadNumber(file, 4, fmHexRev);
    const int32_t tagSize = ReadNumber(file, 4, fmHexRev);
    const int32_t itemCount = ReadNumber(file, 4, fmHexRev);
    if (version == header.version && tagSize == header.tagSize && itemCount == header.itemCount) return;
    facts.AddProblem("ape_header_footer_mismatch", footer,
                     "le pied du tag APE à " + HexOffset(footer) + " (version " + IntToStr(version) + ", " +
                         IntToStr(tagSize) + " octets, " + IntToStr(itemCount) +
                         " éléments) ne répète pas son en-tête (version " + IntToStr(header.version) + ", " +
                         IntToStr(header.tagSize) + " octets, " + IntToStr(header.itemCount) + " éléments)");
}

// Items that run past the tag's declared end, or past the file, are no
// longer the tag's: said once, at the first, and the facts stop there. A read
// past the file still ends the pane's listing as it always has, the tag's
// facts whole.
class ApeItemBounds {
public:
    ApeItemBounds(FileFacts& facts, Fact& tag, int64_t tagEnd) : facts_(facts), tag_(tag), tagEnd_(tagEnd) {}
    ApeItemBounds(const ApeItemBounds&) = delete;
    ApeItemBounds& operator=(const ApeItemBounds&) = delete;
    ~ApeItemBounds() {
        if (!std::uncaught_exceptions()) return;
        try {
            if (inside_ && !done_) Note("dépasse la fin du fichier");
            if (!tag_.Find("footer")) tag_.SetBool("footer", false);
        } catch (...) {
        }
    }
    void Begin(int64_t item) { item_ = item; }
    bool Inside(int64_t itemEnd) {
        if (inside_ && itemEnd > tagEnd_) Note("dépasse la fin du tag (" + HexOffset(tagEnd_) + ")");
        return inside_;
    }
    void Done() { done_ = true; }

private:
    void Note(const std::string& where) {
        inside_ = false;
        facts_.AddProblem("ape_item_past_tag", item_,
                          "l'élément APE à " + HexOffset(item_) + " " + where + " : les suivants ne sont pas décrits");
    }
    FileFacts& facts_;
    Fact& tag_;
    int64_t tagEnd_;
    int64_t item_ = 0;
    bool inside_ = true, done_ = false;
};

}  // namespace

void TForm1::LocateApeTag() {
    TInputFile& file = InputFile;
    const int64_t size = file.Size();
    int64_t p = std::max<int64_t>(size - 1001, 1);
    int backSteps = 0;
    // Where the reads of the last listing ended; no header before it is
    // listed. Items that do not end at the footer bring the scan back to the
    // same header from the footer, and headers nested in a long value, or met
    // by a back-step before one, would each list the same bytes again: so the
    // back-steps run out, and the listings read each byte once at most.
    int64_t listedUpTo = 0;

    while (p < size - 8) {
        // The text of eight bytes is the key only when they are its bytes, so
        // the positions whose first byte is not the key's are passed over
        // unread, a buffer at a time.
        file.Seek(p + 1);
        file.SkipToByte(kApeKey[0]);
        p = file.Position();
        if (p > size - 8) break;
        if (ReadField(file, 8, fmText) != kApeKey) continue;

        const int64_t q = p;
        file.Seek(q + kApeSizeOffset - 4);
        const int32_t apeVersion = ReadNumber(file, 4, fmHexRev);
        const int32_t tagSize = ReadNumber(file, 4, fmHexRev);
        const int32_t itemCount = ReadNumber(file, 4, fmHexRev);
        file.Seek(q + kApeFlagsHighByte);
        const int32_t flags = ReadNumber(file, 1, fmHex);

        if (!(flags & kApeIsHeader)) {
            if (backSteps >= kMaxBackSteps) return;
            // The next position tested is the footer minus the tag size: the header.
            p = q - tagSize - 1;
            ++backSteps;
            continue;
        }
        if (q < listedUpTo) continue;

        backSteps = 0;
        Memo1.Add("____________________\r\n");
        Memo1.Add("Tag APE à la position : " + IntToHex(q, 6));
        Memo1.Add("Longueur Tag : " + IntToHex(tagSize, 4) + "(" + IntToStr(tagSize) + ",d)");
        Memo1.Add("nombre de Tag : " + IntToStr(itemCount));
        Memo1.Add("Début des Tag APE");
        Fact* list = Facts.fields.Find("ape");
        if (!list) list = &Facts.fields.AddArray("ape");
        Fact& tag = list->PushObject();
        tag.Set("offset", q);
        tag.Set("size", int64_t{tagSize} + kApeHeaderSize);
        tag.Set("version", apeVersion);
        tag.Set("item_count", itemCount);
        tag.Set("flags_high_byte", flags);
        Facts.AddTagKind(apeVersion >= 2000 ? "APEv2" : "APEv1", q);
        Fact& items = tag.AddArray("items");
        file.Seek(q + kApeHeaderSize);
        // The facts keep the items inside the tag's declared size; the pane
        // lists them all, as far as the file goes.
        const int64_t tagEnd = q + kApeHeaderSize + tagSize;
        ApeItemBounds bounds{Facts, tag, tagEnd};
        for (int32_t i = 0; i < itemCount; ++i) {
            bounds.Begin(file.Position());
            const int32_t valueLength = ReadNumber(file, 4, fmHexRev);
            const int32_t itemFlags = ReadNumber(file, 4, fmHexRev);
            const std::string key = ReadItemKey(file);
            const int64_t valueOffset = file.Position();
            const std::string value = ReadField(file, valueLength, fmBytes);
            Memo1.Add(key + " -- " + ApeValueText(value));
            if (bounds.Inside(file.Position())) AddApeItem(Facts, items, key, itemFlags, value, valueOffset);
        }
        bounds.Done();
        if (ReadField(file, 8, fmText) == kApeKey) {
            const int64_t footer = file.Position() - 8;
            CheckApeFooter(Facts, file, footer, {apeVersion, tagSize, itemCount});
            file.Seek(footer + kApeFlagsHighByte);
            const int32_t footerFlags = ReadNumber(file, 1, fmHex);
            p = file.Position() + 8;  // the footer's end: the scan goes on past it
            const bool wrong = footerFlags & kApeIsHeader;
            tag.SetBool("footer", true);
            if (wrong)
                Facts.AddProblem("ape_footer_flag", p - 32,
                                 "le pied du tag APE porte le drapeau d'un en-tête");
            Memo1.Add(wrong ? "Problème flag de fin erroné" : "fin des Tag APE");
        } else {
            tag.SetBool("footer", false);
            Facts.AddProblem("ape_no_footer", file.Position() - 8,
                             "le tag APE n'a pas de pied là où ses éléments finissent");
            Memo1.Add("Probleme pas de tag de fin");
        }
        listedUpTo = file.Position();
    }
}

}  // namespace sondeur
