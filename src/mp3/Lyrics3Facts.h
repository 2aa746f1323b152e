// A Lyrics3 tag before the ID3v1 tag, as facts.
#pragma once
#include "facts/Facts.h"
#include "io/InputFile.h"

namespace sondeur {

// Adds `lyrics3` when the file ends with a Lyrics3 tag (before its ID3v1 and
// APE tags, in either order). `start` is where the audio may begin.
void AddLyrics3Facts(FileFacts& facts, TInputFile& file, int64_t start);

}  // namespace sondeur
