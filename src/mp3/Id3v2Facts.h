// The ID3v2 frames as facts: each frame typed from the bytes the lister read,
// the summary's text fields, chapters and ReplayGain.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <string_view>

#include "facts/Facts.h"
#include "mp3/Id3v2Text.h"

namespace sondeur {

// The tag's own structure, made when its header has been read at `offset`.
Fact& Id3v2TagFact(FileFacts& facts, int32_t version, int32_t revision, int32_t flags, int32_t tagSize,
                   int64_t offset = 0);

// Adds the frame `id` whose content (as stored, unsynchronisation undone)
// starts at `contentOffset`. Never fails: what does not decode is a problem.
// `text` is the content of a frame of text as the lister decoded it, if it did.
void AddId3v2Frame(FileFacts& facts, Fact& tag, std::string_view id, int64_t frameOffset, int32_t size, int32_t flags,
                   std::string_view content, int64_t contentOffset, int32_t version, bool opaque,
                   const DeclaredText* text = nullptr);

// A ReplayGain value written as text ("REPLAYGAIN_TRACK_GAIN" = "-6.54 dB"),
// from a TXXX frame or an APE item, offered to the summary.
void OfferReplayGainText(FileFacts& facts, std::string_view source, const std::string& key, const std::string& value);

// Whether four bytes begin a frame: an identifier of capital letters and digits.
inline bool StartsFrame(std::string_view b) {
    if (b.size() < 4 || b[0] < 'A' || b[0] > 'Z') return false;
    for (char ch : b.substr(0, 4))
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) return false;
    return true;
}

// Four size bytes read synchsafe as the lister reads them (each byte whole)
// and as a plain number.
inline std::pair<uint64_t, uint64_t> SizeReadings(std::string_view bytes) {
    uint64_t synchsafe = 0, plain = 0;
    for (char c : bytes.substr(0, 4)) {
        synchsafe = synchsafe * 128 + static_cast<uint8_t>(c);
        plain = plain << 8 | static_cast<uint8_t>(c);
    }
    return {synchsafe, plain};
}

// Some taggers write a version 2.4 size as a plain number: a frame whose
// size read synchsafe ends where no frame, no padding and not the end is,
// and read plain ends on a frame (a header whose size fits) or at the end,
// is read plain for the facts.
// Padding is zeros up to the end, or over the 4 KiB looked at at most.
// `peek(offset, n)` gives the bytes there, fewer near the end.
template <typename Peek>
bool ReadsPlain(int64_t contentStart, uint64_t synchsafe, uint64_t plain, int64_t end, Peek peek) {
    if (synchsafe == plain || contentStart > end) return false;
    const auto room = static_cast<uint64_t>(end - contentStart);
    auto landsOn = [&](uint64_t size, bool padding) {
        if (size > room) return false;
        const int64_t at = contentStart + static_cast<int64_t>(size);
        if (at == end) return true;
        if (const std::string h = peek(at, 10); StartsFrame(h) && h.size() == 10) {
            // A frame header, whose own size (either reading) fits before the end.
            const auto [synchsafeNext, plainNext] = SizeReadings(h.substr(4));
            const auto left = static_cast<uint64_t>(end - at - 10);
            if (synchsafeNext <= left || plainNext <= left) return true;
        }
        if (!padding) return false;
        const std::string zeros = peek(at, static_cast<size_t>(std::min<int64_t>(end - at, 4096)));
        return !zeros.empty() && zeros.find_first_not_of('\0') == std::string::npos;
    };
    return !landsOn(synchsafe, true) && landsOn(plain, false);
}

// Once the tag is listed: the chapters in their table's order, and the checks
// that need every frame.
void FinishId3v2Tag(FileFacts& facts, Fact& tag, int64_t tagEnd, int64_t fileSize);

}  // namespace sondeur
