/*
 * Finds tag text whose bytes depend on a code page, reports it, and guesses the page. CheckOldText
 * takes one ID3v2 frame at a time: it stores title, artist and album in facts.id3v2Texts and keeps
 * the bytes of frames that declare Latin-1 but go past ASCII. CheckId3v1AgainstId3v2 then compares
 * those stored texts with the ID3v1 fields, so it has to run after both tags are in the facts.
 * GuessTextCodePage works from the file itself: GatherOldText makes its own light pass over the
 * ID3v2 and ID3v1 tags.
 */
#include "mp3/OldText.h"

#include <algorithm>

#include "io/CodePage.h"
#include "io/CodePageGuess.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "mp3/Id3v2Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

// The cast matters: where char is signed, a byte over 127 is negative and would never compare as
// 0x80 or more.
bool HasHighByte(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

// Plain ASCII is valid UTF-8 too, so a high byte is required before the text counts as UTF-8.
bool HasMultiByte(std::string_view bytes) { return HasHighByte(bytes) && IsUtf8(bytes); }

bool IsOneOf(std::string_view id, int32_t version, std::string_view v2, std::string_view v3) {
    return SameId(id, version == 2 ? v2 : v3);
}

// Where the text of a frame of encoding 0 starts in its content, and the
// strings it holds there; no strings for another encoding or no text.
struct FrameText {
    // The strings are views into the content given to Latin1Text, which must outlive them.
    size_t start = 0;
    std::vector<std::string_view> strings;
};

bool HoldsOldText(std::string_view id, int32_t version) {
    return HoldsDeclaredText(id, version) || IsOneOf(id, version, "SLT", "SYLT");
}

// `id` holds text by its encoding byte (HoldsOldText).
FrameText Latin1Text(std::string_view id, int32_t version, std::string_view content) {
    FrameText t;
    if (content.empty() || content[0] != 0) return t;
    const bool sylt = IsOneOf(id, version, "SLT", "SYLT");
    const bool languaged = sylt || IsOneOf(id, version, "COM", "COMM") || IsOneOf(id, version, "ULT", "USLT");
    // Bytes before the text: the encoding alone (1), with a three-letter language (4), and for
    // synchronised lyrics also a time stamp format and a content type (6).
    t.start = sylt ? 6 : languaged ? 4 : 1;
    if (content.size() < t.start) return t;
    std::string_view text = content.substr(t.start);
    if (sylt) {
        // The description, then lines of a string and a time stamp of four bytes.
        for (bool first = true; !text.empty(); first = false) {
            const size_t n = text.find('\0');
            t.strings.push_back(text.substr(0, n));
            if (n == std::string_view::npos) break;
            // Skips the string, its zero and, except after the description, the four-byte stamp:
            // "Hi" takes 3 bytes as the description but 7 as a line. The minimum covers a stamp
            // cut by the frame's end, since remove_prefix may not go past the view.
            text.remove_prefix(std::min(text.size(), n + 1 + (first ? 0 : 4)));
        }
    } else if (IsOneOf(id, version, "WXX", "WXXX")) {
        t.strings.push_back(text.substr(0, text.find('\0')));  // the URL after it is Latin-1 by definition
    } else {
        t.strings = SplitStrings(text, TextEncoding::Cp1252);
    }
    return t;
}

// `key` names both the member of the `id3v1` fact and the end of the "ID3v1 ..." label under which
// old bytes are kept; `name` goes into the French message.
struct CheckedField {
    const char* key;
    std::string_view v2;
    std::string_view v3;
    const char* name;
};
// The order is that of the fields in an ID3v1 tag: CheckId3v1AgainstId3v2 computes a field's
// offset from its index here.
constexpr CheckedField kChecked[] = {
    {"title", "TT2", "TIT2", "le titre"},
    {"artist", "TP1", "TPE1", "l'artiste"},
    {"album", "TAL", "TALB", "l'album"},
};

// Cuts spaces and replacement characters in whatever order they end the text. An ID3v1 field of 30
// bytes can split a multi-byte character, whose decoded remnant would otherwise spoil the prefix
// comparison.
std::string_view TrimEnd(std::string_view s) {
    constexpr std::string_view kCut = "\xEF\xBF\xBD";  // a character cut by the field's end
    for (;;) {
        if (s.ends_with(' '))
            s.remove_suffix(1);
        else if (s.ends_with(kCut))
            s.remove_suffix(kCut.size());
        else
            return s;
    }
}

// The first of DecodeStrings' values, without decoding the others.
std::string FirstValue(const StoredText& t, const CodePage& page) {
    TextEncoding e;
    if (!Id3v2TextEncoding(t.encodingByte, e)) return {};
    const std::string_view bytes = t.bytes;
    return DecodeText(bytes.substr(0, StringLength(bytes, e)), e, page);
}

// Prefers the raw bytes kept in oldText, because PrefixInSomeReading has to decode them again
// under other pages.
std::string Id3v1Bytes(const FileFacts& facts, const Fact& v1, const CheckedField& c) {
    const std::string where = std::string("ID3v1 ") + c.key;
    for (const OldText& t : facts.oldText)
        if (t.where == where) return t.bytes;
    const Fact* text = v1.Find(c.key);  // no byte over 127: the text is its bytes
    return text ? text->AsText() : std::string();
}

// Whether the ID3v1 text begins the ID3v2 one when both are read with the same page. The current
// page is tried first, then the other offered ones.
bool PrefixInSomeReading(const std::string& v1, const StoredText& v2, const CodePage& current) {
    auto prefix = [&](const CodePage& page) {
        const std::string a = KeptText(v1, page);
        return FirstValue(v2, page).starts_with(TrimEnd(a));
    };
    if (prefix(current)) return true;
    // Another page is worth trying only if some high byte depends on it: one in the ID3v1 text, or
    // one in an ID3v2 text of encoding 0.
    if (!HasHighByte(v1) && (v2.encodingByte != 0 || !HasHighByte(v2.bytes))) return false;
    for (const CodePage::Offered& o : CodePage::OfferedPages())
        if (const CodePage* page = CodePage::Find(o.name); page && page != &current && prefix(*page)) return true;
    return false;
}

}  // namespace

void CheckOldText(FileFacts& facts, std::string_view id, int32_t version, std::string_view content,
                  int64_t contentOffset) {
    // Keeps the first frame of each checked id, split into its encoding byte and the rest. This
    // comes before the return below because the comparison with ID3v1 needs Unicode texts as well.
    for (const CheckedField& c : kChecked)
        if (IsOneOf(id, version, c.v2, c.v3) && !content.empty() &&
            std::none_of(facts.id3v2Texts.begin(), facts.id3v2Texts.end(),
                         [&](const StoredText& t) { return t.id == id; }))
            facts.id3v2Texts.push_back({std::string(id), static_cast<uint8_t>(content[0]), std::string(content.substr(1))});

    // Only content of encoding 0 holds old text (Latin1Text): the others are done with.
    if (content.empty() || content[0] != 0 || !HoldsOldText(id, version)) return;
    const FrameText t = Latin1Text(id, version, content);
    if (std::none_of(t.strings.begin(), t.strings.end(), HasHighByte)) return;
    // A negative contentOffset means no known place in the file: the bytes are kept with -1 and
    // the problem carries no offset.
    const int64_t offset = contentOffset < 0 ? -1 : contentOffset + static_cast<int64_t>(t.start);
    facts.KeepOldText("ID3v2 " + std::string(id), offset, content.substr(t.start));
    const std::string frame = "la trame " + std::string(id);
    const std::optional<int64_t> at = offset < 0 ? std::nullopt : std::optional(offset);
    // At least one string has a high byte here, so this can't hold for ASCII alone. A single
    // string that isn't UTF-8 is enough for the other problem: "é" passes as C3 A9, not as a lone
    // E9.
    const bool utf8 = std::all_of(t.strings.begin(), t.strings.end(),
                                  [](std::string_view s) { return !HasHighByte(s) || HasMultiByte(s); });
    if (utf8)
        facts.AddProblem("id3v2_utf8_as_latin1", at,
                         frame + " déclare ISO-8859-1 mais tient du texte UTF-8");
    else
        facts.AddProblem("id3v2_latin1_non_ascii", at,
                         frame + " déclare ISO-8859-1 et tient des octets au-delà de 127, que d'autres programmes "
                                 "peuvent lire dans leur propre page de codes");
}

void CheckId3v1AgainstId3v2(FileFacts& facts) {
    const Fact* v1 = facts.fields.Find("id3v1");
    if (!v1 || facts.id3v2Texts.empty()) return;
    const Fact* v1Offset = v1->Find("offset");
    for (size_t i = 0; i < std::size(kChecked); ++i) {
        const CheckedField& c = kChecked[i];
        // Accepts the id of either form, as the stored texts don't record their tag's version.
        const auto v2 = std::find_if(facts.id3v2Texts.begin(), facts.id3v2Texts.end(),
                                     [&](const StoredText& t) { return t.id == c.v2 || t.id == c.v3; });
        if (v2 == facts.id3v2Texts.end()) continue;
        const std::string bytes = Id3v1Bytes(facts, *v1, c);
        if (TrimEnd(bytes).empty() || PrefixInSomeReading(bytes, *v2, facts.TextPage())) continue;
        // The fields follow "TAG" at 30 bytes each: title at 3, artist at 33, album at 63.
        const std::optional<int64_t> at =
            v1Offset ? std::optional(v1Offset->AsInt() + 3 + 30 * static_cast<int64_t>(i)) : std::nullopt;
        facts.AddProblem("id3v1_id3v2_differ", at,
                         std::string(c.name) + " du tag ID3v1 n'est le début de celui du tag ID3v2 dans aucune "
                                               "lecture : l'un des deux tags n'est plus à jour");
    }
}

void TForm1::GuessTextCodePage() {
    const std::vector<std::string> texts = GatherOldText(InputFile);
    const CodePageGuess guess = GuessCodePage(texts);
    if (!guess.page) return;  // nothing but ASCII, or no guess confident: the default stays
    Facts.SetTextPage(*guess.page, true, guess.confidence);
    Facts.AddProblem("text_codepage_guessed", std::nullopt,
                     "page de codes du texte ancien devinée : " + guess.page->Name() + " (confiance " +
                         std::to_string(guess.confidence) + " %)");
}

// Returns copies of the strings that hold a high byte, and puts the file back at the position it
// had.
std::vector<std::string> GatherOldText(TInputFile& file) {
    std::vector<std::string> texts;
    const int64_t size = file.Size(), back = file.Position();
    // The ID3v2 tag at the start: frame headers walked, text frames read.
    if (size >= 10) {
        file.Seek(0);
        const std::string header = ReadField(file, 10, fmBytes);
        const int32_t version = static_cast<uint8_t>(header[3]);
        if (header.starts_with("ID3") && version >= 2 && version <= 4) {
            int64_t tagSize = 0;
            // The tag's size has seven bits per byte, so 00 00 02 01 is 2 * 128 + 1 = 257; it
            // leaves out the ten-byte header.
            for (int i = 6; i < 10; ++i) tagSize = tagSize * 128 + (static_cast<uint8_t>(header[i]) & 0x7F);
            const int64_t end = std::min(size, 10 + tagSize);
            const int64_t idLength = version == 2 ? 3 : 4, headerLength = version == 2 ? 6 : 10;
            int64_t at = 10;
            // In version 2 this flag bit doesn't announce an extended header, hence the test.
            if (version != 2 && (static_cast<uint8_t>(header[5]) & 0x40) && at + 4 <= end) {
                file.Seek(at);
                const std::string ext = ReadField(file, 4, fmBytes);
                int64_t n = 0;
                for (char ch : ext) n = n * (version == 3 ? 256 : 128) + static_cast<uint8_t>(ch);
                // Version 3 doesn't count the four size bytes in the extended header's size,
                // version 4 does: a size of 6 skips 10 bytes in the first and 6 in the second.
                at += version == 3 ? 4 + n : n;
            }
            while (at + headerLength <= end) {
                file.Seek(at);
                const std::string h = ReadField(file, static_cast<int32_t>(headerLength), fmBytes);
                // Frame ids begin with a capital letter; the zero bytes of padding end the walk
                // here.
                if (h[0] < 'A' || h[0] > 'Z') break;
                int64_t n = 0;
                // Three bytes of size in version 2, four in the others, with seven bits each in
                // version 4 alone: 00 00 01 00 is 256 in version 3 and 128 in version 4.
                for (int64_t i = idLength; i < idLength + (version == 2 ? 3 : 4); ++i)
                    n = n * (version == 4 ? 128 : 256) + static_cast<uint8_t>(h[static_cast<size_t>(i)]);
                const std::string id = h.substr(0, static_cast<size_t>(idLength));
                // A frame that claims more than the tag holds is read up to the tag's end; the
                // full n added below then takes `at` past it and ends the loop.
                const int64_t bodyEnd = std::min(end, at + headerLength + n);
                if (bodyEnd > at + headerLength && HoldsOldText(id, version)) {
                    // The start of a long text tells its code page as well as the whole.
                    constexpr int64_t kEnough = 1 << 16;
                    const std::string content =
                        ReadField(file, static_cast<int32_t>(std::min(kEnough, bodyEnd - at - headerLength)), fmBytes);
                    // The views point into `content`, which dies with this block, so emplace_back
                    // makes strings of them.
                    for (std::string_view s : Latin1Text(id, version, content).strings)
                        if (HasHighByte(s)) texts.emplace_back(s);
                }
                at += headerLength + n;
            }
        }
    }
    // The ID3v1 tag at the end.
    if (size >= 128) {
        file.Seek(size - 128);
        const std::string tag = ReadField(file, 128, fmBytes);
        if (tag.starts_with("TAG"))
            for (const auto& [from, length] : {std::pair{3, 30}, {33, 30}, {63, 30}, {97, 30}}) {
                const std::string_view field = std::string_view(tag).substr(from, length);
                // Stopping at the first zero also leaves out the track number that ID3v1.1 puts
                // after a zero at the end of the comment, the field at 97.
                const std::string_view text = field.substr(0, field.find('\0'));
                if (HasHighByte(text)) texts.emplace_back(text);
            }
    }
    file.Seek(back);
    return texts;
}

}  // namespace sondeur
