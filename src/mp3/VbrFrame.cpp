#include "mp3/VbrFrame.h"

#include <cstring>

namespace sondeur {

namespace {

int64_t Be32(const uint8_t* b) { return int64_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3]; }

bool Starts(const uint8_t* b, const char* key) { return std::memcmp(b, key, 4) == 0; }

}  // namespace

std::optional<VbrFrame> ReadVbrFrame(const uint8_t* frame, size_t n, const FrameHeaderFields& h) {
    if (h.layer != 1) return std::nullopt;
    // The Xing or Info header follows the side information: 17 or 32 bytes
    // in MPEG-1, 9 or 17 below.
    const bool mono = h.mode == 3;
    const size_t xing = 4 + (h.version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17));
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
        }
        return v;
    }
    // VBRI, 32 bytes after the header: version, delay and quality (2 bytes
    // each), then the bytes and the frames.
    if (36 + 18 <= n && Starts(frame + 36, "VBRI")) {
        v.key = "VBRI";
        v.offset = 36;
        v.bytes = Be32(frame + 46);
        v.frames = Be32(frame + 50);
        v.end = 36 + 18;
        return v;
    }
    return std::nullopt;
}

}  // namespace sondeur
