/*
 * Builds tags and frames by chaining Bytes calls, sizes taken from the bodies, so that the small
 * builders nest into whole files such as CoveredTrack's.
 */
#include "support/Mp3Builder.h"

namespace sondeur::test {

Bytes MpegFrame(uint32_t header, size_t length) {
    Bytes b;
    // `length` counts the 4 header bytes; a smaller one would wrap around.
    b.be32(header).zeros(length - 4);
    return b;
}

uint16_t LameCrcBitByBit(const uint8_t* p, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

Bytes LameInfoFrame(uint32_t musicLength, uint16_t musicCrc) {
    Bytes head;
    // All four flags (15) are set, so frame count, byte count, 100-byte table and quality all
    // follow: 156 bytes up to the LAME tag.
    head.raw(kMpeg1Layer3Header).zeros(32).text("Info").be32(15).be32(0).be32(0).zeros(100).be32(57);
    head.text("LAME3.100").u8(0).u8(170).be32(0).be16(0).be16(0);  // CBR, lowpass 17 kHz, no peak nor gain
    // Delay and padding share 24 bits, 12 each: 576 and 1404 give 0x24057C.
    head.u8(0).u8(128).be24(576 << 12 | 1404).u8(0).u8(0).be16(0);  // flags, bitrate, delay and padding
    head.be32(musicLength).be16(musicCrc);
    // Must come last: it covers the 190 bytes written so far.
    head.be16(LameCrcBitByBit(head.data().data(), head.size()));
    // 144 * 128000 / 44100, rounded down, is 417 bytes; the head overwrites the frame's start and
    // the rest stays zero.
    Bytes frame = MpegFrame(0xFFFB9064, 417);
    for (size_t i = 0; i < head.size(); ++i) frame[i] = head.data()[i];
    return frame;
}

Bytes Id3v2Tag(uint8_t version, const Bytes& frames, uint32_t tagSize) {
    Bytes b;
    // A `tagSize` of 0 means the frames' own size, so a false size of zero cannot be asked for.
    b.text("ID3").u8(version).u8(0).u8(0).synchsafe(tagSize ? tagSize : static_cast<uint32_t>(frames.size()));
    return b.raw(frames);
}

Bytes Frame2(std::string_view id, const Bytes& body) {
    return Bytes().text(id).be24(static_cast<uint32_t>(body.size())).raw(body);
}

Bytes Frame3(std::string_view id, const Bytes& body) {
    return Bytes().text(id).be32(static_cast<uint32_t>(body.size())).be16(0).raw(body);
}

Bytes Frame4(std::string_view id, const Bytes& body) {
    return Bytes().text(id).synchsafe(static_cast<uint32_t>(body.size())).be16(0).raw(body);
}

Bytes ApicBody(const std::string& mime, const std::string& description, const std::vector<uint8_t>& picture) {
    return Bytes{0}.text(mime).u8(0).u8(3).text(description).u8(0).raw(picture);
}

Bytes CoveredTrack(const std::vector<uint8_t>& jpeg, std::string_view title) {
    Bytes file = Id3v2Tag(3, Frame3("APIC", ApicBody("image/jpeg", "", jpeg)));
    for (int i = 0; i < 4; ++i) file.raw(MpegFrame(0xFFFB9064, 417));
    return file.raw(Id3v1Tag(title));
}

Bytes Id3v2File(const Bytes& tag, size_t padding) { return Bytes(tag).zeros(padding).fill(128, 0x55); }

Bytes Id3v1Tag(std::string_view title, std::string_view year, uint8_t genre) {
    std::string t(title), y(year);
    // Cut or zero-filled to fixed widths, which keeps the tag at 3 + 30 + 60 + 4 + 30 + 1 = 128
    // bytes.
    t.resize(30, '\0');
    y.resize(4, '\0');
    Bytes b;
    b.text("TAG").text(t).zeros(30 + 30).text(y).zeros(30).u8(genre);
    return b;
}

Bytes ApeBlock(uint32_t tagSize, uint32_t count, uint8_t flagsTop) {
    // Widened before the shift, since 0xA0 << 24 would not fit a signed int.
    return Bytes().text("APETAGEX").le32(2000).le32(tagSize).le32(count).le32(uint32_t{flagsTop} << 24).zeros(8);
}

}  // namespace sondeur::test
