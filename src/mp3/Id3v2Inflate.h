// The content of a compressed ID3v2 frame (zlib), inflated for the facts:
// version 2.3 puts the inflated size before the data, version 2.4 a data
// length indicator after the group and encryption bytes.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sondeur {

struct InflatedFrame {
    bool compressed = false;  // the flags say so, and the frame is not encrypted
    bool encrypted = false;   // nothing of it can be read
    std::optional<std::string> content;  // inflated; nothing when it does not inflate within the bound
    int64_t declaredSize = -1;           // the inflated size the frame states, -1 when it states none
};

// Unsynchronisation undone: each FF 00 stands for FF.
std::string Resynchronised(std::string_view bytes);

// `content` is the frame's bytes after its header, as stored; `flags` the
// format flags byte (the second of the two). `unsynchronised`: the tag's flag.
InflatedFrame InflateFrame(int32_t version, int32_t flags, bool unsynchronised, std::string_view content);

// No frame inflates past this many bytes, nor past this many times its
// stored size: a crafted frame of a few bytes costs little.
inline constexpr size_t kInflatedFrameLimit = 16u << 20;
inline constexpr size_t kInflatedFrameRatio = 64;

}  // namespace sondeur
