// The ID3v2 frames as facts: each frame typed from the bytes the lister read,
// the summary's text fields, chapters and ReplayGain.
#pragma once
#include <cstdint>
#include <string>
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

// Once the tag is listed: the chapters in their table's order, and the checks
// that need every frame.
void FinishId3v2Tag(FileFacts& facts, Fact& tag, int64_t tagEnd, int64_t fileSize);

}  // namespace sondeur
