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

// A Content Description object of five strings (their bytes as given).
Bytes AsfContentDescription(const std::vector<Bytes>& strings);
// An Extended Content Description descriptor and the object of such.
Bytes AsfDescriptor(std::string_view name, uint16_t type, const Bytes& value);
Bytes AsfExtendedContent(const std::vector<Bytes>& descriptors);

// A File Properties object of these fields.
struct AsfFileProps {
    uint64_t size = 1000, created = 0x01C7282D72EB2180ULL, packets = 12345;
    uint64_t play = 2150000000ULL, send = 10000000000ULL, preroll = 3000;
    uint32_t flags = 1, minPacket = 3200, maxPacket = 3200, bitrate = 128000;
};
Bytes AsfFileProperties(const AsfFileProps& f);

// The fixed part of an Extended Stream Properties object, and 10 bytes of a
// variable part.
struct AsfStreamExtension {
    uint64_t start = 0, end = 0;
    uint32_t bitrate = 128000, buffer = 3000, fullness = 0, altBitrate = 128000, altBuffer = 3000, altFullness = 0;
    uint32_t maxObject = 1000000, flags = 2;
    uint16_t stream = 1, language = 0;
    uint64_t frame = 400000;
    uint16_t names = 0, payloads = 3;
};
Bytes AsfExtendedStreamProperties(const AsfStreamExtension& s);
// The same with the variable part given.
Bytes AsfExtendedStreamProperties(const AsfStreamExtension& s, const Bytes& variable);

// A Codec List entry (lengths in characters, strings without terminator)
// and the object with the count given.
Bytes AsfCodecEntry(uint16_t type, std::string_view name, std::string_view description, const Bytes& info);
Bytes AsfCodecList(uint32_t count, const std::vector<Bytes>& entries);

// A Stream Properties object of that stream type, flags and type-specific
// data (an error correction of 8 bytes after it); and the data of an audio
// stream (WAVEFORMATEX with 2 bytes of codec data) and of a video stream
// (the encoded size, then a BITMAPINFOHEADER with that four-character code).
Bytes AsfStreamProperties(std::string_view type, uint16_t flags, const Bytes& typeSpecific);
Bytes AsfAudioFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond, uint16_t align,
                     uint16_t bits);
Bytes AsfVideoFormat(uint32_t width, uint32_t height, std::string_view fourcc, uint16_t bitsPerPixel);

// The analysis of a file made of a header holding the given objects.
struct AsfAnalysis : AnalysedBytes {
    explicit AsfAnalysis(const Bytes& headerObjects, const Bytes& after = {}, const std::string& name = "t.wma")
        : AnalysedBytes(AsfFile(headerObjects, after), name) {}
    // The dispatcher's message for a failure inside the analysis.
    std::vector<std::string> refused() const { return {"Type de fichier incorrect " + path}; }
};

}  // namespace sondeur::test
