/*
 * Decides from the version and format flags whether a frame holds zlib data, strips the bytes
 * stored ahead of it and inflates the rest within a bound. InflateFrame reads the flags and passes
 * a view of the compressed bytes to Inflate, which gives back the whole output or nothing.
 * Versions 3 and 4 take separate branches, as their leading bytes and their order of steps differ.
 */
#include "mp3/Id3v2Inflate.h"

#include <zlib.h>

#include <algorithm>

namespace sondeur {

namespace {

// The same bit differs by version: 0x40 is encryption in version 3 and grouping in version 4, so a
// flag is tested only inside its own version's branch.
constexpr int32_t kV3Compressed = 0x80, kV3Encrypted = 0x40, kV3Grouped = 0x20;
constexpr int32_t kV4Grouped = 0x40, kV4Compressed = 0x08, kV4Encrypted = 0x04, kV4Unsynchronised = 0x02,
                  kV4LengthIndicator = 0x01;

uint32_t BigEndian(std::string_view b) {
    uint32_t v = 0;
    for (char c : b.substr(0, 4)) v = v << 8 | static_cast<uint8_t>(c);
    return v;
}

// Seven bits count in each byte and the top one is dropped: 00 00 02 01 gives 2 * 128 + 1 = 257.
uint32_t Synchsafe(std::string_view b) {
    uint32_t v = 0;
    for (char c : b.substr(0, 4)) v = v << 7 | (static_cast<uint8_t>(c) & 0x7F);
    return v;
}

// The whole zlib stream inflated, in at most `limit` bytes; nothing when it
// is damaged, cut, or longer.
std::optional<std::string> Inflate(std::string_view data, size_t limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    std::string out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    char buffer[16384];
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t made = sizeof buffer - z.avail_out;
        // Checked before the append, so `out` never grows past `limit`; output of exactly `limit`
        // bytes still passes.
        if (out.size() + made > limit) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.append(buffer, made);
        if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut before its end
        if (rc == Z_BUF_ERROR) rc = Z_OK;
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace

std::string Resynchronised(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        out.push_back(bytes[i]);
        // Only one zero is dropped after each FF: FF 00 00 becomes FF 00.
        if (static_cast<uint8_t>(bytes[i]) == 0xFF && i + 1 < bytes.size() && bytes[i + 1] == 0) ++i;
    }
    return out;
}

InflatedFrame InflateFrame(int32_t version, int32_t flags, bool unsynchronised, std::string_view content) {
    InflatedFrame r;
    std::string resynchronised;
    std::string_view data;
    if (version == 3) {
        r.encrypted = flags & kV3Encrypted;
        if (!(flags & kV3Compressed) || r.encrypted) return r;
        r.compressed = true;
        // Here the size bytes are resynchronised too, so this comes before they are read.
        // `resynchronised` owns the bytes that the view points into until Inflate is done.
        if (unsynchronised) content = resynchronised = Resynchronised(content);
        if (content.size() < 4) return r;
        r.declaredSize = BigEndian(content);
        data = content.substr(std::min(content.size(), size_t{4} + ((flags & kV3Grouped) ? 1 : 0)));
    } else if (version == 4) {
        r.encrypted = flags & kV4Encrypted;
        if (!(flags & kV4Compressed) || r.encrypted) return r;
        r.compressed = true;
        const size_t lead = ((flags & kV4Grouped) ? 1 : 0) + ((flags & kV4LengthIndicator) ? 4 : 0);
        if (content.size() < lead) return r;
        // The length is the last four of the leading bytes: with a group byte, `lead` is 5 and
        // reading starts at 1.
        if (flags & kV4LengthIndicator) r.declaredSize = Synchsafe(content.substr(lead - 4));
        data = content.substr(lead);
        if (unsynchronised || (flags & kV4Unsynchronised)) data = resynchronised = Resynchronised(data);
    } else {
        return r;
    }
    // 100 stored bytes may inflate to 6400; a declared size of 1000 lowers that to 1000. Output
    // shorter than declared is still returned.
    size_t limit = std::min(kInflatedFrameLimit, data.size() * kInflatedFrameRatio);
    if (r.declaredSize >= 0) limit = std::min(limit, static_cast<size_t>(r.declaredSize));
    r.content = Inflate(data, limit);
    return r;
}

}  // namespace sondeur
