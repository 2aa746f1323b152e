/*
 * Turns Lyrics3 tags at the file's end into facts and marks the summary when they hold lyrics.
 * AddLyrics3Facts takes the Lyrics3 entries among the tags that TrailingTagsOf returns and reads
 * each one's bytes whole. A version 2 body goes to Version2Fields, which walks its sized fields; a
 * version 1 body is a single text between two fixed markers, decoded in place. Both decode with
 * the page that facts.TextPage() gives at that moment.
 */
#include "mp3/Lyrics3Facts.h"

#include <algorithm>
#include <string>

#include "mp3/TrailingTags.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

constexpr size_t kBegin = 11;  // "LYRICSBEGIN"
constexpr std::pair<const char*, const char*> kFieldNames[] = {
    {"IND", "indications"}, {"LYR", "lyrics"},       {"INF", "information"}, {"AUT", "author"},
    {"EAL", "album"},       {"EAR", "artist"},       {"ETT", "title"},       {"IMG", "images"},
};

const char* FieldName(std::string_view id) {
    for (const auto& [key, name] : kFieldNames)
        if (id == key) return name;
    return nullptr;
}

// Version 2: fields of a three-letter id, a five-digit size and the text,
// between "LYRICSBEGIN" and the tag's size and "LYRICS200".
void Version2Fields(FileFacts& facts, Fact& tag, std::string_view body, int64_t offset) {
    Fact& fields = tag.AddArray("fields");
    size_t p = kBegin;
    // The last 15 bytes are a six-digit size and "LYRICS200"; a shorter body gives 0 and the loop
    // never runs. A 49-byte body with an IND of 2 bytes and a LYR of 5 has its end at 34: p goes
    // 11, 21, 34 and stops.
    const size_t end = body.size() >= 15 ? body.size() - 15 : 0;
    while (p + 8 <= end) {
        const std::string_view id = body.substr(p, 3), digits = body.substr(p + 3, 5);
        // std::stoul throws on text without a number, so the digits are checked first; five of
        // them also keep the size at 99999 or less.
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) break;
        const size_t size = std::stoul(std::string(digits));
        if (p + 8 + size > end) {
            facts.AddProblem("lyrics3_field_past_end", offset + static_cast<int64_t>(p),
                             "le champ Lyrics3 " + KeptText(id) + " dépasse la fin de son tag");
            break;
        }
        // Set apart from the detail test below, so the summary learns of the lyrics even when the
        // field's own facts are discarded.
        if (id == "LYR" && size > 0) facts.summary.lyrics = true;
        Fact& f = facts.Room(offset + static_cast<int64_t>(p)) && facts.Detailed() ? fields.PushObject()
                                                                                   : Fact::Discarded();
        f.SetText("id", KeptText(id));
        if (const char* name = FieldName(id)) f.SetText("name", name);
        f.Set("offset", offset + static_cast<int64_t>(p));
        f.Set("size", static_cast<int64_t>(size));
        f.SetText("value", DecodeText(body.substr(p + 8, size), TextEncoding::Cp1252, facts.TextPage()));
        facts.KeepOldText("Lyrics3 " + KeptText(id), offset + static_cast<int64_t>(p) + 8, body.substr(p + 8, size));
        p += 8 + size;
    }
}

}  // namespace

void AddLyrics3Facts(FileFacts& facts, TInputFile& file, int64_t start) {
    for (const TrailingTag& t : TrailingTagsOf(file, start)) {
        if (t.kind != TrailingKind::Lyrics3v1 && t.kind != TrailingKind::Lyrics3v2) continue;
        const bool v2 = t.kind == TrailingKind::Lyrics3v2;
        Fact& tag = facts.Structure("lyrics3");
        tag.Set("offset", t.offset);
        tag.Set("size", t.length);
        tag.SetText("version", v2 ? "2.00" : "1.00");
        facts.AddTagKind(v2 ? "Lyrics3v2" : "Lyrics3v1", t.offset);
        file.Seek(t.offset);
        const std::string body = ReadField(file, static_cast<int32_t>(t.length), fmBytes);
        if (v2)
            Version2Fields(facts, tag, body, t.offset);
        else if (body.size() >= kBegin + 9) {
            // Leaves out "LYRICSBEGIN" and the 9 bytes of "LYRICSEND"; the size test above keeps
            // this unsigned subtraction from wrapping.
            std::string lyrics =
                DecodeText(std::string_view(body).substr(kBegin, body.size() - kBegin - 9), TextEncoding::Cp1252,
                           facts.TextPage());
            if (!lyrics.empty()) facts.summary.lyrics = true;
            tag.SetText("lyrics", std::move(lyrics));
        }
    }
}

}  // namespace sondeur
