#include "mp3/VbrFrame.h"

#include <algorithm>
#include <cstring>

#include "mp3/Crc16.h"

namespace sondeur {

namespace {

// LAME's rule: the bytes of the frame before the CRC field. ffmpeg's writer
// takes the first 190 bytes whatever the frame's layout, the field and what
// lies past a shorter frame counted as zeros (the rules agree for MPEG-1
// stereo only): a file of either rule is sound.
bool TagCrcChecks(const uint8_t* frame, size_t n, size_t field, uint16_t stored) {
    if (Crc16Lame(frame, field) == stored) return true;
    constexpr size_t kFfmpegSpan = 190;
    if (field + 2 > kFfmpegSpan) return false;
    uint8_t span[kFfmpegSpan] = {};
    std::memcpy(span, frame, std::min(n, kFfmpegSpan));
    span[field] = span[field + 1] = 0;
    return Crc16Lame(span, kFfmpegSpan) == stored;
}

}  // namespace

namespace {

int64_t Be32(const uint8_t* b) { return int64_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3]; }

bool Starts(const uint8_t* b, const char* key) { return std::memcmp(b, key, 4) == 0; }

}  // namespace

size_t XingOffset(const FrameHeaderFields& h) {
    // After the side information: 17 or 32 bytes in MPEG-1, 9 or 17 below.
    const bool mono = h.mode == 3;
    return 4 + (h.version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17));
}

std::optional<VbrFrame> ReadVbrFrame(const uint8_t* frame, size_t n, const FrameHeaderFields& h) {
    if (h.layer != 1) return std::nullopt;
    const size_t xing = XingOffset(h);
    VbrFrame v;
    if (xing + 8 <= n && (Starts(frame + xing, "Xing") || Starts(frame + xing, "Info"))) {
        v.key.assign(reinterpret_cast<const char*>(frame + xing), 4);
        v.offset = xing;
        v.flags = static_cast<uint32_t>(Be32(frame + xing + 4));
        size_t at = xing + 8;
        // Each field takes its place whether the frame holds it whole or not.
        auto field = [&](uint32_t flag, size_t size, std::optional<int64_t>* value) {
            if (!(v.flags & flag)) return;
            if (value && at + size <= n) *value = Be32(frame + at);
            at += size;
        };
        field(1, 4, &v.frames);
        field(2, 4, &v.bytes);
        v.toc = v.flags & 4;
        field(4, 100, nullptr);
        field(8, 4, &v.quality);
        v.end = at;
        // The encoder's name, then at +21 the 12-bit delay and the 12-bit padding.
        if (at + 24 <= n && (Starts(frame + at, "LAME") || Starts(frame + at, "Lavc") || Starts(frame + at, "Lavf"))) {
            v.lameOffset = at;
            v.delay = frame[at + 21] << 4 | frame[at + 22] >> 4;
            v.padding = (frame[at + 22] & 0x0F) << 8 | frame[at + 23];
            if (at + kLameTagBytes <= n) {
                const uint8_t* crc = frame + at + kLameTagCrcAt;
                v.musicLength = Be32(frame + at + kLameMusicLengthAt);
                v.musicCrc = static_cast<uint16_t>(frame[at + kLameMusicCrcAt] << 8 | frame[at + kLameMusicCrcAt + 1]);
                v.tagCrcOk = TagCrcChecks(frame, n, at + kLameTagCrcAt, static_cast<uint16_t>(crc[0] << 8 | crc[1]));
            }
        }
        return v;
    }
    // VBRI, 32 bytes after the header: version, delay and quality (2 bytes
    // each), then the bytes and the frames.
    if (kVbriOffset + 18 <= n && Starts(frame + kVbriOffset, "VBRI")) {
        v.key = "VBRI";
        v.offset = kVbriOffset;
        v.bytes = Be32(frame + kVbriOffset + 10);
        v.frames = Be32(frame + kVbriOffset + 14);
        v.end = kVbriOffset + 18;
        return v;
    }
    return std::nullopt;
}

}  // namespace sondeur
