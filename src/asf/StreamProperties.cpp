// The Stream Properties object, for the facts alone: no pane shows it, so its
// reading keeps inside the object and the file and never fails the walk.
#include <cmath>

#include "asf/AsfFacts.h"
#include "asf/GuidCatalogue.h"
#include "asf/HexText.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

// Decodes a Stream Properties object into one entry of the "streams" facts. There are two ways in:
// ReadAsfStreamProperties for an object standing on its own, through ReadFactsOnly and ReadStream,
// and ReadAsfEmbeddedStream for one nested in an Extended Stream Properties object. Both end in
// ReadStreamInto, which reads the fixed body and then, by the type GUID, hands the format data to
// ReadAudio or ReadVideo. Those two read on from the current file position, so nothing may move it
// in between. ReadAudio also fills the file's summary.
struct AudioCodec {
    uint32_t tag;
    std::string_view name;
};

// The WAVEFORMATEX format tags met in ASF files.
constexpr AudioCodec kAudioCodecs[] = {
    {0x0001, "PCM"},
    {0x0002, "Microsoft ADPCM"},
    {0x0003, "IEEE Float"},
    {0x0006, "A-law"},
    {0x0007, "µ-law"},
    {0x000A, "Windows Media Audio 9 Voice"},
    {0x000B, "Windows Media Audio 10 Voice"},
    {0x0011, "IMA ADPCM"},
    {0x0050, "MPEG-1 Audio"},
    {0x0055, "MP3 - MPEG Layer III"},
    {0x00FF, "AAC"},
    {0x0130, "ACELP.net"},
    {0x0160, "Windows Media Audio Standard"},
    {0x0161, "Windows Media Audio 9 Standard"},
    {0x0162, "Windows Media Audio 9 Professional"},
    {0x0163, "Windows Media Audio 9 Lossless"},
    {0x0164, "Windows Media Audio Pro over S/PDIF"},
    {0x2000, "AC-3"},
};

struct VideoCodec {
    std::string_view fourcc;
    std::string_view name;
};

// The match is exact and case-sensitive: a code in lower case still gives a codec_id, but no
// codec_name.
constexpr VideoCodec kVideoCodecs[] = {
    {"WMV1", "Windows Media Video 7"},
    {"WMV2", "Windows Media Video 8"},
    {"WMV3", "Windows Media Video 9"},
    {"WMVA", "Windows Media Video 9 Advanced Profile"},
    {"WVC1", "Windows Media Video 9 Advanced Profile (VC-1)"},
    {"WMVP", "Windows Media Video 9 Image"},
    {"WVP2", "Windows Media Video 9 Image v2"},
    {"MSS1", "Windows Media Screen 7"},
    {"MSS2", "Windows Media Video 9 Screen"},
    {"MP42", "Microsoft MPEG-4 v2"},
    {"MP43", "Microsoft MPEG-4 v3"},
    {"MP4S", "Microsoft MPEG-4"},
    {"MJPG", "Motion JPEG"},
};

// The fixed part of the body: stream type and error correction GUIDs, time
// offset, the two data lengths, flags and a reserved DWORD.
constexpr int64_t kFixedBody = 54;
// Two words, two DWORDs and two words: 2 + 2 + 4 + 4 + 2 + 2. ReadAudio reads them without a
// check, so its caller must ensure this length.
constexpr int64_t kWaveFormat = 16;  // WAVEFORMATEX without its cbSize
constexpr int64_t kVideoHead = 11;   // encoded width and height, a flag byte, the format data size
// Only the first 20 of these bytes are read, up to the compression code, but the whole structure
// must be there.
constexpr int64_t kBitmapInfo = 40;

// The cast keeps a value with its top bit set positive: FFFFFFFF becomes 4294967295, not -1.
uint32_t U32(TInputFile& f) { return static_cast<uint32_t>(ReadNumber(f, 4, fmHexRev)); }
uint32_t U16(TInputFile& f) { return static_cast<uint32_t>(ReadNumber(f, 2, fmHexRev)) & 0xFFFF; }

std::string FourCc(std::string_view hex8) {
    std::string s;
    for (size_t i = 0; i + 2 <= hex8.size(); i += 2) {
        const int c = HexToInt(hex8.substr(i, 2));
        s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return s;
}

void ReadAudio(TForm1& form, Fact& s, int64_t length) {
    TInputFile& f = form.InputFile;
    const uint32_t tag = U16(f);
    s.Set("codec_id", tag);
    for (const AudioCodec& c : kAudioCodecs)
        if (c.tag == tag) s.SetText("codec_name", std::string(c.name));
    const uint32_t channels = U16(f);
    const uint32_t rate = U32(f);
    const uint32_t bytesPerSecond = U32(f);
    s.Set("channels", channels);
    s.Set("sample_rate_hz", rate);
    s.Set("avg_bytes_per_second", bytesPerSecond);
    // Widened before the product, since eight times a large 32-bit rate would wrap.
    s.Set("bitrate", int64_t{bytesPerSecond} * 8);
    s.Set("block_align", U16(f));
    s.Set("bits_per_sample", U16(f));
    // The extra size word is there only when the format data has 18 bytes or more; a 16-byte
    // format ends before it.
    if (length >= kWaveFormat + 2) s.Set("codec_data_size", U16(f));

    if (channels == 0 || rate == 0)
        form.Facts.AddProblem("asf_bad_audio_format", s.Find("offset")->AsInt(),
                              "flux audio de " + std::to_string(channels) + " canaux à " + std::to_string(rate) +
                                  " Hz");
    Summary& sum = form.Facts.summary;
    // A stream that gave neither channels nor rate leaves the summary open to the next audio
    // stream.
    if (sum.channels || sum.sampleRateHz) return;  // the first audio stream's
    if (channels > 0) sum.channels = static_cast<int32_t>(channels);
    if (rate > 0 && rate <= INT32_MAX) sum.sampleRateHz = static_cast<int32_t>(rate);
    // Bytes per second to rounded kilobits: 4005 gives 32.04, kept as 32. Even the largest 32-bit
    // rate, about 34 million kbit/s, fits the int32_t.
    if (bytesPerSecond > 0) sum.bitrateKbps = static_cast<int32_t>(std::lround(bytesPerSecond * 8.0 / 1000));
}

void ReadVideo(TForm1& form, Fact& s, int64_t length) {
    TInputFile& f = form.InputFile;
    s.Set("width", U32(f));
    s.Set("height", U32(f));
    ReadField(f, 1, fmHex);  // reserved flags
    const uint32_t formatSize = U16(f);
    // Both the stated format size and the bytes really available must cover the bitmap header: 11
    // + 40 = 51 bytes. Otherwise the entry keeps just width and height.
    if (formatSize < kBitmapInfo || length < kVideoHead + kBitmapInfo) return;
    // These 14 bytes are read only to bring the position to the bit count, which the compression
    // code follows.
    ReadField(f, 4 + 4 + 4 + 2, fmHex);  // its own size, width and height again, planes
    s.Set("bits_per_pixel", U16(f));
    const std::string fourcc = FourCc(ReadField(f, 4, fmHex));
    s.SetText("codec_id", fourcc);
    for (const VideoCodec& c : kVideoCodecs)
        if (c.fourcc == fourcc) s.SetText("codec_name", std::string(c.name));
}

// The object at `offset` into its entry `s` of the streams.
void ReadStreamInto(TForm1& form, Fact& s, int64_t offset, int64_t size) {
    TInputFile& f = form.InputFile;
    const int64_t end = std::min<int64_t>(offset + size, f.Size());
    const int64_t body = offset + 24;
    // Below 54 bytes of body nothing is read, so the entry keeps only what its creator put there.
    // Past this check `rest` cannot be negative.
    if (end - body < kFixedBody) {
        form.Facts.AddProblem("asf_stream_truncated", offset,
                              "l'objet Stream Properties à " + HexOffset(offset) + " est trop court pour ses champs");
        return;
    }
    f.Seek(body);
    const std::string type = ReadField(f, 16, fmHex);
    const std::string correction = ReadField(f, 16, fmHex);
    const uint64_t timeOffset = HexToU64(ReadField(f, 8, fmHexRev));
    const uint32_t typeLength = U32(f);
    const uint32_t correctionLength = U32(f);
    const uint32_t flags = U16(f);
    ReadField(f, 4, fmHex);  // reserved

    // The low seven bits hold the stream number and the top bit the encryption mark: flags of 8002
    // mean stream 2, encrypted.
    s.Set("stream_number", flags & 0x7F);
    s.SetText("type", type == AsfAudioMediaGuid ? "audio" : type == AsfVideoMediaGuid ? "video" : "other");
    s.SetText("stream_type", AsfGuidString(type));
    if (std::string name = AsfObjectName(type); !name.empty()) s.SetText("stream_type_name", std::move(name));
    s.SetText("error_correction", AsfGuidString(correction));
    SetAsfNumber(s, "time_offset", timeOffset);
    s.SetBool("encrypted", (flags & 0x8000) != 0);
    s.Set("type_specific_size", typeLength);
    s.Set("error_correction_size", correctionLength);
    if ((flags & 0x7F) == 0)
        form.Facts.AddProblem("asf_bad_stream_number", offset,
                              "flux numéro 0 à " + HexOffset(offset) + " : les numéros vont de 1 à 127");

    const int64_t rest = end - f.Position();
    // Measured against the object's stated end, not the file's, so a file cut short is not
    // reported here. The sum is 64-bit because two large lengths would wrap in 32. With 36 bytes
    // left, lengths of 28 and 8 pass, while 28 and 9 are reported.
    if (int64_t{typeLength} + correctionLength > offset + size - f.Position())
        form.Facts.AddProblem("asf_value_past_object", offset,
                              "les données du flux à " + HexOffset(offset) + " dépassent la fin de leur objet");
    // What the readers may use: the stated length, cut to the bytes left in both object and file.
    const int64_t length = std::min<int64_t>(typeLength, rest);
    if (type == AsfAudioMediaGuid && length >= kWaveFormat) ReadAudio(form, s, length);
    if (type == AsfVideoMediaGuid && length >= kVideoHead) ReadVideo(form, s, length);
}

void ReadStream(TForm1& form, int64_t offset, int64_t size) {
    Fact scratch = Fact::Object();
    AsfBounds bounds;
    Fact& s = AsfStructure(form, "streams", AsfShape::Listed, false, scratch, bounds);
    if (&s == &scratch) return;  // past the list's limit
    ReadStreamInto(form, s, offset, size);
}

}  // namespace

void ReadAsfStreamProperties(TForm1& form, int64_t offset, int64_t size) { ReadFactsOnly(form, offset, size, ReadStream); }

// Adds to the same "streams" list as the standalone objects, creating it if needed, and marks the
// entry as embedded. It does not go through ReadFactsOnly itself, because ReadVariablePart already
// runs under it. The size received has been cut to what is left of the enclosing object.
void ReadAsfEmbeddedStream(TForm1& form, int64_t offset, int64_t size) {
    Fact& asf = form.Facts.Structure("asf");
    Fact* list = asf.Find("streams");
    if (!list) list = &asf.AddArray("streams");
    Fact* s = PushListed(form.Facts, *list, "des flux", offset);
    if (!s) return;
    // Must be set before ReadStreamInto: ReadAudio looks this fact up and dereferences it when it
    // reports a bad format.
    s->Set("offset", offset);
    s->Set("size", size);
    s->SetBool("in_extended_stream_properties", true);
    ReadStreamInto(form, *s, offset, size);
}

}  // namespace sondeur
