// The VBR headers of a Layer III frame, read from the frame's first bytes:
// the one reader of where the Xing, Info, VBRI and LAME headers lie and of
// what they count, for the stream walk and the facts alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "mp3/FrameHeader.h"

namespace sondeur {

struct VbrFrame {
    std::string key;     // "Xing", "Info" or "VBRI"
    size_t offset = 0;   // of the key, from the frame's start
    uint32_t flags = 0;  // Xing and Info: the fields present
    std::optional<int64_t> frames, bytes, quality;
    bool toc = false;
    size_t end = 0;  // where the fields end: Xing and Info as their flags say, VBRI at its counts
    // LAME's extension, after the Xing fields (FFmpeg writes its own name
    // there): where it lies, and its encoder delay and padding.
    std::optional<size_t> lameOffset;
    int32_t delay = 0, padding = 0;
    // When the frame holds LAME's tag whole: the CRC of the music that it
    // carries, and whether the tag's own CRC (over the frame up to it) checks.
    std::optional<uint16_t> musicCrc;
    int64_t musicLength = 0;  // the bytes from the LAME frame's start to the music's end
    bool tagCrcOk = false;
};

// The farthest byte that a VBR header of a frame may need: the LAME tag's
// end after a Xing header of every field.
constexpr size_t kVbrFrameBytes = 4 + 32 + 120 + 36;

// The LAME tag's bytes, and where its two CRC stand in it.
constexpr size_t kLameTagBytes = 36;
constexpr size_t kLameMusicLengthAt = 28;
constexpr size_t kLameMusicCrcAt = 32;
constexpr size_t kLameTagCrcAt = 34;

// Where a Layer III frame's Xing or Info key stands, from the frame's start,
// and its VBRI key.
size_t XingOffset(const FrameHeaderFields& h);
constexpr size_t kVbriOffset = 36;

// `n` bytes from the frame's start, no further than the frame ends. Nothing
// for a frame of another layer than III or without such a header.
std::optional<VbrFrame> ReadVbrFrame(const uint8_t* frame, size_t n, const FrameHeaderFields& h);

}  // namespace sondeur
