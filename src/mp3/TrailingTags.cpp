#include "mp3/TrailingTags.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "io/ReadField.h"

namespace sondeur {

namespace {

constexpr int64_t kId3v1Size = 128;
constexpr int64_t kApeFooterSize = 32;
// Lyrics3 v1 holds at most 5100 bytes between its two keys.
constexpr int64_t kLyrics3v1Span = 5100 + 11 + 9;
constexpr std::string_view kLyricsBegin = "LYRICSBEGIN";

std::string TextAt(TInputFile& file, int64_t pos, int32_t count) {
    file.Seek(pos);
    return ReadField(file, count, fmText);
}

// Whether the bytes at `pos` are the key: as TextAt's text of as many bytes
// would be, since a byte that the text drops or widens makes it differ from
// letters, but without making the text.
bool KeyAt(TInputFile& file, int64_t pos, std::string_view key) {
    uint8_t bytes[16];
    const auto n = static_cast<int32_t>(std::min(key.size(), sizeof bytes));
    file.Seek(pos);
    file.Read(bytes, n);
    return std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)) == key;
}

// The length of an APE tag whose footer ends at `end`, or 0.
int64_t ApeTagLength(TInputFile& file, int64_t end, int64_t room) {
    if (room < kApeFooterSize || !KeyAt(file, end - kApeFooterSize, "APETAGEX")) return 0;
    file.Seek(end - kApeFooterSize + 12);
    const int64_t size = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    file.Seek(end - kApeFooterSize + 23);
    const bool hasHeader = (ReadNumber(file, 1, fmHex) & 0x80) != 0;
    const int64_t length = size + (hasHeader ? kApeFooterSize : 0);
    return length >= kApeFooterSize && length <= room ? length : 0;
}

// A Lyrics3 v2 tag ends with its size in six digits and "LYRICS200".
int64_t Lyrics3v2Length(TInputFile& file, int64_t end, int64_t room) {
    if (room < 15 || !KeyAt(file, end - 9, "LYRICS200")) return 0;
    const std::string digits = TextAt(file, end - 15, 6);
    if (digits.size() != 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    const int64_t length = std::stoll(digits) + 15;
    if (length > room || !KeyAt(file, end - length, kLyricsBegin)) return 0;
    return length;
}

// A Lyrics3 v1 tag ends with "LYRICSEND"; its start is the last
// "LYRICSBEGIN" within reach.
int64_t Lyrics3v1Length(TInputFile& file, int64_t end, int64_t room) {
    if (room < 20 || !KeyAt(file, end - 9, "LYRICSEND")) return 0;
    const int64_t from = end - std::min(room, kLyrics3v1Span);
    // By bytes: the text of the span drops some, and the key's place with them.
    std::string bytes(static_cast<size_t>(end - from), '\0');
    file.Seek(from);
    file.Read(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    const size_t at = bytes.rfind(kLyricsBegin);
    return at == std::string::npos ? 0 : end - (from + static_cast<int64_t>(at));
}

// An ID3v2.4 tag with a footer ("3DI", then the header's fields) that ends at `end`.
int64_t Id3v2FooterLength(TInputFile& file, int64_t end, int64_t room) {
    if (room < 20 || !KeyAt(file, end - 10, "3DI")) return 0;
    file.Seek(end - 4);
    int64_t size = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t b = file.ReadByte();
        if (b & 0x80) return 0;
        size = size * 128 + b;
    }
    const int64_t length = size + 20;
    return length <= room && KeyAt(file, end - length, "ID3") ? length : 0;
}

}  // namespace

std::vector<TrailingTag> TrailingTagsOf(TInputFile& file, int64_t start) {
    std::vector<TrailingTag> tags;
    int64_t end = file.Size();
    int id3 = 0;
    bool ape = false, lyrics = false, id3v2 = false;
    for (int round = 0; round < 5; ++round) {
        const int64_t room = end - start;
        // A second ID3v1 tag only right before the first.
        const bool id3Wanted = id3 == 0 || (id3 == 1 && tags.back().kind == TrailingKind::Id3v1);
        if (id3Wanted && room >= kId3v1Size && KeyAt(file, end - kId3v1Size, "TAG")) {
            end -= kId3v1Size;
            tags.push_back({TrailingKind::Id3v1, end, kId3v1Size});
            ++id3;
            continue;
        }
        if (!id3v2) {
            if (const int64_t length = Id3v2FooterLength(file, end, room)) {
                end -= length;
                tags.push_back({TrailingKind::Id3v2, end, length});
                id3v2 = true;
                continue;
            }
        }
        if (!ape) {
            if (const int64_t length = ApeTagLength(file, end, room)) {
                end -= length;
                tags.push_back({TrailingKind::Ape, end, length});
                ape = true;
                continue;
            }
        }
        if (!lyrics) {
            TrailingKind kind = TrailingKind::Lyrics3v2;
            int64_t length = Lyrics3v2Length(file, end, room);
            if (!length) {
                kind = TrailingKind::Lyrics3v1;
                length = Lyrics3v1Length(file, end, room);
            }
            if (length) {
                end -= length;
                tags.push_back({kind, end, length});
                lyrics = true;
                continue;
            }
        }
        break;
    }
    return tags;
}

int64_t AudioEndBeforeTrailingTags(TInputFile& file, int64_t start) {
    const std::vector<TrailingTag> tags = TrailingTagsOf(file, start);
    // Offsets fall as the list grows, so the last entry is the tag nearest the audio.
    return tags.empty() ? file.Size() : tags.back().offset;
}

std::string Id3v2AfterAudioText(int64_t offset) {
    return "un tag ID3v2 à " + HexOffset(offset) + " suit l'audio, où les lecteurs du début ne le voient pas";
}

}  // namespace sondeur
