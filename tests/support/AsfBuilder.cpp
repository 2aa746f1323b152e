/*
 * Serialises ASF structures field by field, in the order a reader meets them. Strings, records and
 * descriptors are made first, then wrapped by AsfObject, which puts GUID and size before a body;
 * AsfFile places finished objects in a header and appends what follows. Sizes come from the data
 * unless a parameter gives them, which lets a caller make a field disagree with the bytes behind
 * it. No state is kept between calls.
 */
#include "support/AsfBuilder.h"

#include "support/Mp3Builder.h"

namespace sondeur::test {

// The 24 bytes are 16 of GUID and 8 of size: a body of 10 bytes gives a size field of 34.
Bytes AsfObject(std::string_view guid, const Bytes& body) { return AsfObject(guid, 24 + body.size(), body); }

Bytes AsfObject(std::string_view guid, uint64_t size, const Bytes& body) {
    Bytes b;
    b.guid(guid).le64(size).raw(body);
    return b;
}

Bytes AsfId3PictureTag(const std::string& mime, const std::vector<uint8_t>& picture) {
    const Bytes body = ApicBody(mime, "", picture);
    Bytes tag;
    // The tag size is fixed: read as a synchsafe number, 48 53 gives 72 * 128 + 83 = 9299,
    // whatever the picture's length. The frame's own size does follow its body.
    tag.text("ID3").raw({3, 0, 0, 0, 0, 0x48, 0x53}).text("APIC").be32(static_cast<uint32_t>(body.size()));
    return tag.zeros(2).raw(body);
}

Bytes AsfHeader(const Bytes& objects) {
    Bytes b;
    // The 30 is the 24 bytes of GUID and size, the 4-byte field and the two single bytes ahead of
    // the objects.
    b.guid(AsfHeaderObjectGuid).le64(30 + objects.size()).le32(0).u8(1).u8(2).raw(objects);
    return b;
}

Bytes AsfFile(const Bytes& headerObjects, const Bytes& after) {
    Bytes b = AsfHeader(headerObjects);
    return b.raw(after);
}

Bytes AsfHeaderExtension(const Bytes& nested) {
    return AsfHeaderExtension(nested, static_cast<uint32_t>(nested.size()));
}

Bytes AsfHeaderExtension(const Bytes& nested, uint32_t dataSize) {
    Bytes body;
    // Just the inner data size can be made to lie. The outer size is taken from the real body: 24
    // + 22 + the nested bytes.
    body.guid("11D2D3ABBAA9CF118EE600C00C205365").le16(6).le32(dataSize).raw(nested);
    return AsfObject(AsfHeaderExtensionGuid, body);
}

Bytes AsfString(std::string_view ascii) {
    Bytes b;
    // The length counts bytes, terminator included: "abc" gives 2 * 3 + 2 = 8.
    b.le16(static_cast<uint32_t>(2 * ascii.size() + 2)).utf16(ascii);
    return b;
}

Bytes MetadataRecord(std::string_view name, uint16_t type, const Bytes& data, uint32_t dataLength) {
    Bytes b;
    // The name length is in bytes with its terminator, so a name of 10 characters gives 22. Both
    // lengths stand before the name, and dataLength is written unchecked against the data.
    b.le16(1).le16(2).le16(static_cast<uint32_t>(2 * name.size() + 2)).le16(type).le32(dataLength).utf16(name);
    return b.raw(data);
}

Bytes MetadataRecord(std::string_view name, uint16_t type, const Bytes& data) {
    return MetadataRecord(name, type, data, static_cast<uint32_t>(data.size()));
}

Bytes MetadataLibrary(const std::vector<Bytes>& records) {
    Bytes body;
    body.le16(static_cast<uint32_t>(records.size()));
    for (const Bytes& r : records) body.raw(r);
    return AsfObject(AsfMetadataLibraryGuid, body);
}

Bytes WmPicture(uint8_t pictureType, std::string_view mime, std::string_view description,
                const std::vector<uint8_t>& data) {
    Bytes b;
    // The length counts the image data alone, although the two strings stand between it and that
    // data.
    b.u8(pictureType).le32(static_cast<uint32_t>(data.size())).utf16(mime).utf16(description);
    return b.raw(data);
}

Bytes AsfContentDescription(const std::vector<Bytes>& strings) {
    Bytes body;
    // The lengths form a table ahead of the strings, hence two passes over the same list in the
    // same order.
    for (const Bytes& s : strings) body.le16(static_cast<uint32_t>(s.size()));
    for (const Bytes& s : strings) body.raw(s);
    return AsfObject(AsfContentDescriptionGuid, body);
}

Bytes AsfDescriptor(std::string_view name, uint16_t type, const Bytes& value) {
    Bytes b = AsfString(name);
    return b.le16(type).le16(static_cast<uint32_t>(value.size())).raw(value);
}

Bytes AsfExtendedContent(const std::vector<Bytes>& descriptors) {
    Bytes body;
    body.le16(static_cast<uint32_t>(descriptors.size()));
    for (const Bytes& d : descriptors) body.raw(d);
    return AsfObject(AsfExtendedContentDescriptionGuid, body);
}

Bytes AsfFileProperties(const AsfFileProps& f) {
    Bytes body;
    // The body is a 16-byte GUID, six 64-bit and four 32-bit fields: 80 bytes, so the object
    // measures 104.
    body.guid("000102030405060708090A0B0C0D0E0F").le64(f.size).le64(f.created).le64(f.packets).le64(f.play);
    body.le64(f.send).le64(f.preroll).le32(f.flags).le32(f.minPacket).le32(f.maxPacket).le32(f.bitrate);
    return AsfObject(AsfFilePropertiesGuid, body);
}

Bytes AsfExtendedStreamProperties(const AsfStreamExtension& s) {
    return AsfExtendedStreamProperties(s, Bytes().zeros(10));  // a variable part that the panes never read
}

Bytes AsfExtendedStreamProperties(const AsfStreamExtension& s, const Bytes& variable) {
    Bytes body;
    // The fixed part takes 64 bytes, which puts the variable part at offset 88 of the object.
    // names and payloads are written as given and do not follow what the variable part holds.
    body.le64(s.start).le64(s.end).le32(s.bitrate).le32(s.buffer).le32(s.fullness).le32(s.altBitrate);
    body.le32(s.altBuffer).le32(s.altFullness).le32(s.maxObject).le32(s.flags).le16(s.stream).le16(s.language);
    body.le64(s.frame).le16(s.names).le16(s.payloads);
    return AsfObject(AsfExtendedStreamPropertiesGuid, body.raw(variable));
}

Bytes AsfCodecEntry(uint16_t type, std::string_view name, std::string_view description, const Bytes& info) {
    Bytes b;
    // Unlike AsfString, this length counts characters and the text has no terminator: "abc" is
    // written as 3, then 6 bytes.
    b.le16(type).le16(static_cast<uint32_t>(name.size())).utf16(name, false);
    b.le16(static_cast<uint32_t>(description.size())).utf16(description, false);
    return b.le16(static_cast<uint32_t>(info.size())).raw(info);
}

Bytes AsfCodecList(uint32_t count, const std::vector<Bytes>& entries) {
    Bytes body;
    // The count is independent of entries, so a list can announce more or fewer than it holds.
    body.guid("4152D1861D31D011A3A400A0C90348F6").le32(count);
    for (const Bytes& e : entries) body.raw(e);
    return AsfObject(AsfCodecListGuid, body);
}

Bytes AsfStreamProperties(std::string_view type, uint16_t flags, const Bytes& typeSpecific) {
    Bytes body;
    body.guid(type).guid("50CDC3BF8F61CF118BB200AA00B4E220").le64(0);
    // The 8 is the length of the error correction data and must match the fill below, which
    // follows the type-specific bytes.
    body.le32(static_cast<uint32_t>(typeSpecific.size())).le32(8).le16(flags).le32(0);
    body.raw(typeSpecific).fill(8, 0x01);
    return AsfObject(AsfStreamPropertiesGuid, body);
}

Bytes AsfAudioFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t align,
                     uint16_t bits) {
    Bytes b;
    b.le16(tag).le16(channels).le32(rate).le32(bytesPerSecond).le16(align).le16(bits);
    // The 2 is the length of the extra data after the 18-byte WAVEFORMATEX, so the whole is 20
    // bytes.
    return b.le16(2).raw({0xAA, 0xBB});
}

Bytes AsfVideoFormat(uint32_t width, uint32_t height, std::string_view fourcc, uint16_t bitsPerPixel) {
    Bytes b;
    b.le32(width).le32(height).u8(2).le16(40);
    // The first 40 is this header's own size: the fields from here to the 16 zeros add up to it,
    // and the 16-bit 40 above announces the same length. The image size assumes 3 bytes a pixel
    // whatever bitsPerPixel says.
    b.le32(40).le32(width).le32(height).le16(1).le16(bitsPerPixel).text(fourcc).le32(width * height * 3);
    return b.zeros(16);
}

}  // namespace sondeur::test
