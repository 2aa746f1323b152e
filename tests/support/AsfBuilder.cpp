#include "support/AsfBuilder.h"

#include "support/Mp3Builder.h"

namespace sondeur::test {

Bytes AsfObject(std::string_view guid, const Bytes& body) { return AsfObject(guid, 24 + body.size(), body); }

Bytes AsfObject(std::string_view guid, uint64_t size, const Bytes& body) {
    Bytes b;
    b.guid(guid).le64(size).raw(body);
    return b;
}

Bytes AsfId3PictureTag(const std::string& mime, const std::vector<uint8_t>& picture) {
    const Bytes body = ApicBody(mime, "", picture);
    Bytes tag;
    tag.text("ID3").raw({3, 0, 0, 0, 0, 0x48, 0x53}).text("APIC").be32(static_cast<uint32_t>(body.size()));
    return tag.zeros(2).raw(body);
}

Bytes AsfHeader(const Bytes& objects) {
    Bytes b;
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
    body.guid("11D2D3ABBAA9CF118EE600C00C205365").le16(6).le32(dataSize).raw(nested);
    return AsfObject(AsfHeaderExtensionGuid, body);
}

Bytes AsfString(std::string_view ascii) {
    Bytes b;
    b.le16(static_cast<uint32_t>(2 * ascii.size() + 2)).utf16(ascii);
    return b;
}

Bytes MetadataRecord(std::string_view name, uint16_t type, const Bytes& data, uint32_t dataLength) {
    Bytes b;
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
    b.u8(pictureType).le32(static_cast<uint32_t>(data.size())).utf16(mime).utf16(description);
    return b.raw(data);
}

}  // namespace sondeur::test
