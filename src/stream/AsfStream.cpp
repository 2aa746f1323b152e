#include "stream/AsfStream.h"

#include <algorithm>

#include "asf/GuidCatalogue.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

constexpr int64_t kObjectHeader = 24;
constexpr int64_t kFilePropertiesSize = 104;
constexpr int64_t kDataObjectHeader = 50;  // the object header, the file ID, the count, two reserved bytes
constexpr int32_t kBroadcast = 1;          // then the counts and durations are not known

struct FileProperties {
    int64_t packets = 0;
    int64_t play = 0;     // 100-ns units
    int64_t preroll = 0;  // milliseconds
    int32_t flags = 0;
    uint32_t minPacket = 0, maxPacket = 0;
};

FileProperties ReadFileProperties(TInputFile& file, int64_t pos) {
    FileProperties p;
    file.Seek(pos + kObjectHeader + 16 + 8 + 8);  // past the file ID, the file size, the creation date
    p.packets = ReadNumber64(file);
    p.play = ReadNumber64(file);
    file.Skip(8);  // send duration
    p.preroll = ReadNumber64(file);
    p.flags = ReadNumber(file, 4, fmHexRev);
    p.minPacket = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    p.maxPacket = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
    return p;
}

struct DataObject {
    int64_t pos = 0, size = 0, packets = 0;
};

}  // namespace

std::optional<StreamSummary> AsfStreamSummary(TInputFile& file) {
    if (file.Size() < 30 || ReadField(file, 16, fmHex) != AsfHeaderObjectGuid) return std::nullopt;
    // The chain of objects as the analysis walks it: the header's objects,
    // then the top-level ones after it. Each step goes forward by 24 bytes
    // at the least and stays inside the file.
    std::optional<FileProperties> props;
    std::optional<DataObject> data;
    for (int64_t pos = 30; pos + kObjectHeader <= file.Size();) {
        file.Seek(pos);
        const std::string guid = ReadField(file, 16, fmHex);
        const int64_t size = ReadNumber64(file);
        // A file cut inside its packets still has the Data object's header.
        if (guid == AsfDataObjectGuid && size >= kDataObjectHeader && !data && pos + kDataObjectHeader <= file.Size()) {
            file.Seek(pos + kObjectHeader + 16);
            data = DataObject{pos, size, ReadNumber64(file)};
        }
        if (size < kObjectHeader || size > file.Size() - pos) break;
        if (guid == AsfFilePropertiesGuid && size >= kFilePropertiesSize && !props) props = ReadFileProperties(file, pos);
        pos += size;
    }
    if (!props) return std::nullopt;

    // Negative counts (64-bit two's complement) and a preroll longer than
    // the play give nothing.
    if (props->play < 0 || props->preroll < 0) return std::nullopt;
    const int64_t playMs = props->play / 10000 + (props->play % 10000 >= 5000 ? 1 : 0);
    if (props->preroll > playMs) return std::nullopt;
    StreamSummary s;
    s.frameCounted = false;
    s.durationMs = playMs - props->preroll;

    if (!(props->flags & kBroadcast)) {
        AsfPackets packets;
        packets.header = props->packets;
        if (data) {
            packets.data = data->packets;
            if (props->minPacket == props->maxPacket && props->minPacket > 0) {
                // A declared size near 2^63 would overflow the sum: the file's end bounds it first.
                const int64_t end = data->size > file.Size() - data->pos ? file.Size() : data->pos + data->size;
                packets.wholeInFile = std::max<int64_t>(0, end - data->pos - kDataObjectHeader) / props->minPacket;
            }
        }
        s.asfPackets = packets;
    }
    return s;
}

}  // namespace sondeur
