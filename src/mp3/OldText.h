// Text that declares no encoding of its own in an MPEG file's tags: its
// checks, and the gathering of all of it for a guess of its code page.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "facts/Facts.h"
#include "io/InputFile.h"

namespace sondeur {

// A top-level ID3v2 frame's text of encoding 0: its bytes kept for Détails,
// and a problem when they go over 127 (UTF-8 bytes among them, or others).
void CheckOldText(FileFacts& facts, std::string_view id, int32_t version, std::string_view content,
                  int64_t contentOffset);

// Once the ID3v1 tag is read: its title, artist and album against the ID3v2
// tag's, in every offered reading of both.
void CheckId3v1AgainstId3v2(FileFacts& facts);

// The strings of every ID3v1 field and every ID3v2 text of encoding 0 of the
// file, as stored, for a guess of their code page. Reads only inside the file
// and the tag and leaves the file's position where it was.
std::vector<std::string> GatherOldText(TInputFile& file);

}  // namespace sondeur
