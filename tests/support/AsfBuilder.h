// ASF fixtures from bytes: an object is its GUID, its 64-bit size and its body.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "asf/GuidCatalogue.h"
#include "support/Fixtures.h"

namespace sondeur::test {

inline Bytes operator+(Bytes a, const Bytes& b) { return a.raw(b); }

// An object whose size field covers its 24-byte header and the body.
Bytes AsfObject(std::string_view guid, const Bytes& body);
// An object with the size field given, whatever the body's length.
Bytes AsfObject(std::string_view guid, uint64_t size, const Bytes& body);

// A Header Object around the given objects (its size covers them), then what
// follows the header: the data object, the indexes.
Bytes AsfHeader(const Bytes& objects);
Bytes AsfFile(const Bytes& headerObjects, const Bytes& after = {});

// A Header Extension object holding the nested objects, with a data size that
// matches them unless given.
Bytes AsfHeaderExtension(const Bytes& nested);
Bytes AsfHeaderExtension(const Bytes& nested, uint32_t dataSize);

// A UTF-16LE string with its terminating zero, preceded by its 16-bit byte length.
Bytes AsfString(std::string_view ascii);

// A Metadata Library record of the stream 2, with the data length given or
// that of the data; the object that holds such records.
Bytes MetadataRecord(std::string_view name, uint16_t type, const Bytes& data, uint32_t dataLength);
Bytes MetadataRecord(std::string_view name, uint16_t type, const Bytes& data);
Bytes MetadataLibrary(const std::vector<Bytes>& records);

// A WM/Picture value: picture type, data length, MIME type and description
// (UTF-16LE of ASCII texts, zero-ended), the data.
Bytes WmPicture(uint8_t pictureType, std::string_view mime, std::string_view description,
                const std::vector<uint8_t>& data);

// An ID3v2.3 tag with one APIC frame, as an ASF value holds it. The reader
// knows it by the two bytes 48 53 ("HS") that end the tag size right before
// the frame ID.
Bytes AsfId3PictureTag(const std::string& mime, const std::vector<uint8_t>& picture);

// The analysis of a file made of a header holding the given objects.
struct AsfAnalysis : AnalysedBytes {
    explicit AsfAnalysis(const Bytes& headerObjects, const Bytes& after = {}, const std::string& name = "t.wma")
        : AnalysedBytes(AsfFile(headerObjects, after), name) {}
    // The dispatcher's message for a failure inside the analysis.
    std::vector<std::string> refused() const { return {"Type de fichier incorrect " + path}; }
};

}  // namespace sondeur::test
