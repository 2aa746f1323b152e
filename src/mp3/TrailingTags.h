// Where the audio of an MPEG file ends: before the tags that writers append
// to it (ID3v1, APE, Lyrics3).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/InputFile.h"

namespace sondeur {

// The ID3v1 tag is last; an APE tag, a Lyrics3 tag and an ID3v2 tag with a
// footer may stand before it, in any order, and a second ID3v1 tag right
// before the last. None of them reaches below `start`. Gives the file size
// when there are none.
int64_t AudioEndBeforeTrailingTags(TInputFile& file, int64_t start);

enum class TrailingKind { Id3v1, Ape, Lyrics3v1, Lyrics3v2, Id3v2 };
struct TrailingTag {
    TrailingKind kind;
    int64_t offset, length;
};
// The same tags, each with where it lies, from the last one back.
std::vector<TrailingTag> TrailingTagsOf(TInputFile& file, int64_t start);

// The problem's words for an ID3v2 tag found after the audio at `offset`.
std::string Id3v2AfterAudioText(int64_t offset);

}  // namespace sondeur
