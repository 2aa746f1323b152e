// The first frame as facts: every field of its header, its Xing, Info or
// VBRI header and LAME's extension, and the estimates that stand without a
// walk of the stream.
#include "mp3/MpegFacts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "mp3/Crc16.h"
#include "mp3/VbrFrame.h"
#include "mp3/VbrHeaders.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

constexpr const char* kVersionNames[] = {"MPEG-2.5", "", "MPEG-2", "MPEG-1"};
constexpr const char* kModeNames[] = {"stereo", "joint_stereo", "dual_channel", "mono"};
constexpr const char* kEmphasisNames[] = {"none", "50/15", "reserved", "CCITT J.17"};
constexpr const char* kVbrMethods[] = {"unknown", "CBR", "ABR", "VBR rh", "VBR mtrh", "VBR rh", "VBR", "VBR mt",
                                       "CBR 2 pass", "ABR 2 pass"};

uint32_t Be(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// A LAME ReplayGain field: name (1 radio, 2 audiophile), originator, sign and
// tenths of a decibel; nothing unless its name is the one of its place.
std::optional<double> LameGain(uint32_t field, uint32_t name) {
    if ((field >> 13 & 7) != name) return std::nullopt;
    const double tenths = static_cast<double>(field & 0x1FF);
    return (field & 0x200) ? -tenths / 10 : tenths / 10;
}

void AddLame(FileFacts& facts, Fact& parent, const uint8_t* frame, size_t available, const VbrFrame& v,
             int64_t frameOffset) {
    // LAME writes its delay and padding also into files of other encoders' taggers: take them as they stand.
    facts.summary.gapless = GaplessFacts{v.delay, v.padding};
    const size_t at = *v.lameOffset;
    // The tag's CRC covers the frame up to itself: 190 bytes from the
    // frame's start when the extension follows a full Xing header.
    if (at + kLameTagBytes > available) return;
    const uint8_t* l = frame + at;
    // At the summary's level the members that others read back alone: the
    // offset, the method (the rate mode), the lowpass (the sound's ceiling)
    // and the music CRC's verdict (the walk's).
    const bool full = facts.Detailed();
    Fact& f = parent.AddObject("lame").Reserve(full ? 28 : 4);
    Fact& d = full ? f : Fact::Discarded();
    f.Set("offset", frameOffset + static_cast<int64_t>(at));
    d.Set("size", int64_t{36});
    std::string shown(reinterpret_cast<const char*>(l), 9);
    while (!shown.empty() && (shown.back() == '\0' || shown.back() == ' ')) shown.pop_back();
    for (char& c : shown)
        if (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) > 0x7E) c = '?';
    d.SetText("encoder", shown);
    if (!shown.empty()) facts.OfferText(&Summary::encoder, TagSource::Secondary, shown);
    d.Set("tag_revision", int64_t{l[9] >> 4});
    const int method = l[9] & 15;
    f.Set("vbr_method", int64_t{method});
    d.SetText("vbr_method_name", method < 10 ? kVbrMethods[method] : "unknown");
    f.Set("lowpass_hz", int64_t{l[10]} * 100);
    // The peak in fixed point, 1.0 (full scale) at 2^23; 0 when not measured.
    const uint32_t peakBits = Be(l + 11, 4);
    const double peak = peakBits / 8388608.0;
    if (peakBits != 0) d.SetReal("peak", peak); else d.SetNull("peak");
    const auto radio = LameGain(Be(l + 15, 2), 1), audiophile = LameGain(Be(l + 17, 2), 2);
    if (radio) d.SetReal("track_gain_db", *radio); else d.SetNull("track_gain_db");
    if (audiophile) d.SetReal("album_gain_db", *audiophile); else d.SetNull("album_gain_db");
    d.Set("encoding_flags", int64_t{l[19] >> 4});
    d.Set("ath_type", int64_t{l[19] & 15});
    d.Set("bitrate_kbps", int64_t{l[20]});
    d.Set("encoder_delay", v.delay);
    d.Set("encoder_padding", v.padding);
    d.Set("misc", int64_t{l[24]});
    // Sign and magnitude, in steps of 1.5 dB.
    d.Set("mp3_gain", (l[25] & 0x80) ? -int64_t{l[25] & 0x7F} : int64_t{l[25] & 0x7F});
    d.Set("preset", int64_t{Be(l + 26, 2) & 0x7FF});
    d.Set("music_length", v.musicLength);
    d.Set("music_crc", int64_t{v.musicCrc.value_or(0)});
    const uint16_t tagCrc = static_cast<uint16_t>(Be(l + kLameTagCrcAt, 2));
    d.Set("tag_crc", int64_t{tagCrc});
    d.SetBool("tag_crc_ok", v.tagCrcOk);
    // The music CRC needs every byte of the stream: the walk checks it.
    f.SetNull("music_crc_ok");
    if (!v.tagCrcOk) {
        const uint16_t computed = Crc16Lame(frame, at + kLameTagCrcAt);
        facts.AddProblem("lame_tag_crc", frameOffset + static_cast<int64_t>(at + kLameTagCrcAt),
                         "le CRC de l'en-tête LAME ne correspond pas (" + IntToHex(tagCrc, 4) + " lu, " +
                             IntToHex(computed, 4) + " calculé)");
    }
    if (radio || audiophile || peakBits != 0) {
        if (ReplayGainFacts* rg = facts.ReplayGainFrom("LAME")) {
            if (radio) rg->trackGainDb = radio;
            if (audiophile) rg->albumGainDb = audiophile;
            if (peakBits != 0) rg->trackPeak = peak;
        }
    }
}

void AddXing(FileFacts& facts, const uint8_t* frame, size_t available, const VbrFrame& v, int64_t frameOffset) {
    Fact& x = facts.Detailed() ? facts.fields.AddObject("xing") : Fact::Discarded();
    x.Set("offset", frameOffset + static_cast<int64_t>(v.offset));
    x.SetText("key", v.key);
    x.Set("flags", int64_t{v.flags});
    x.SetOrNull("frames", v.frames);
    x.SetOrNull("bytes", v.bytes);
    x.SetBool("toc", v.toc);
    x.SetOrNull("quality", v.quality);
    x.Set("size", static_cast<int64_t>(v.end - v.offset));
    // The LAME tag's members whatever the level: the summary's rate mode reads its method.
    if (v.lameOffset) AddLame(facts, facts.fields, frame, available, v, frameOffset);
}

void AddVbri(FileFacts& facts, const uint8_t* frame, size_t available, const VbrFrame& v, int64_t frameOffset) {
    Fact& x = facts.Detailed() ? facts.fields.AddObject("vbri") : Fact::Discarded();
    const uint8_t* b = frame + v.offset;
    x.Set("offset", frameOffset + static_cast<int64_t>(v.offset));
    x.Set("version", int64_t{Be(b + 4, 2)});
    x.Set("delay", int64_t{Be(b + 6, 2)});
    x.Set("quality", int64_t{Be(b + 8, 2)});
    x.SetOrNull("bytes", v.bytes);
    x.SetOrNull("frames", v.frames);
    // The table's description, when the frame holds it.
    const bool described = v.offset + 26 <= available;
    x.Set("size", int64_t{described ? 26 : 18});
    if (!described) return;
    x.Set("toc_entries", int64_t{Be(b + 18, 2)});
    x.Set("toc_scale", int64_t{Be(b + 20, 2)});
    x.Set("toc_entry_size", int64_t{Be(b + 22, 2)});
    x.Set("frames_per_entry", int64_t{Be(b + 24, 2)});
}

}  // namespace

std::optional<std::string> LameBitrateMode(const FileFacts& facts) {
    const Fact* lame = facts.fields.Find("lame");
    const Fact* method = lame ? lame->Find("vbr_method") : nullptr;
    if (!method) return std::nullopt;
    switch (method->AsInt()) {
        case 1:
        case 8: return "CBR";
        case 2:
        case 9: return "ABR";
        case 3:
        case 4:
        case 5:
        case 6: return "VBR";
        default: return std::nullopt;
    }
}

std::optional<double> GaplessSeconds(int64_t samples, const GaplessFacts& gapless, int32_t sampleRate) {
    const int64_t kept = samples - gapless.encoderDelay - gapless.encoderPadding;
    if (kept < 0 || sampleRate <= 0) return std::nullopt;
    return static_cast<double>(kept) / sampleRate;
}

// Whether a frame of the header's stream follows its frame: always for a
// free-format one (the walk alone measures it) and for the last one or one
// that the end cuts.
bool FollowedByFrame(TInputFile& file, const FrameHeaderFields& d, int64_t pos, std::optional<int32_t> length,
                     int64_t audioEnd) {
    if (!length) return true;
    const int64_t next = pos + *length;
    if (next + 4 > std::min(audioEnd, file.Size())) return true;
    uint8_t b[4];
    file.Seek(next);
    file.Read(b, 4);
    const std::optional<FrameHeaderFields> n =
        DecodeFrameHeader(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
    return n && n->version == d.version && n->layer == d.layer && n->sampleRateIndex == d.sampleRateIndex;
}

void ForgetStreamSummary(Summary& s) {
    s.format.clear();
    s.durationS.reset();
    s.durationSource.clear();
    s.bitrateKbps.reset();
    s.bitrateMode.reset();
    s.sampleRateHz.reset();
    s.channels.reset();
    s.gaplessDurationS.reset();
}

void AddFreeFormatProblem(FileFacts& facts, int64_t offset) {
    facts.AddProblem("stream_free_format", offset,
                     "flux en format libre : son débit n'est écrit dans aucun en-tête");
}

int64_t TrailingTagsStart(const FileFacts& facts, int64_t fileSize) {
    int64_t start = fileSize;
    for (const char* name : {"id3v1", "ape", "lyrics3"}) {
        const Fact* f = facts.fields.Find(name);
        if (!f) continue;
        // APE tags are a list: a file may hold several.
        if (f->kind() == Fact::Kind::Array) {
            for (const Fact& t : f->Children())
                if (const Fact* o = t.Find("offset")) start = std::min(start, o->AsInt());
        } else if (const Fact* o = f->Find("offset")) {
            start = std::min(start, o->AsInt());
        }
    }
    return start;
}

std::string OtherLayerText(int32_t layer, const std::string& extension) {
    static constexpr const char* kLayers[] = {"", "Layer I", "Layer II", "Layer III"};
    return "flux " + std::string(kLayers[layer >= 1 && layer <= 3 ? layer : 0]) + " dans un fichier " + extension;
}

std::string ShownHeaderApartText(int64_t offset) {
    return "l'en-tête affiché à " + HexOffset(offset) + " ne fait pas partie du flux";
}

void NoteOtherLayerStream(FileFacts& facts, TInputFile& file, int64_t at, int32_t expectedLayer,
                          std::optional<int64_t> shown, const std::string& extension) {
    const bool found = facts.HasProblem("mpeg_no_header") || facts.HasProblem("mpeg_reserved_header") ||
                       facts.HasProblem("stream_shown_header_apart");
    if (!found || expectedLayer < 1 || expectedLayer > 3) return;
    const int64_t end = TrailingTagsStart(facts, file.Size());
    if (at < 0 || at + 4 > end) return;
    uint8_t b[4];
    file.Seek(at);
    file.Read(b, 4);
    const std::optional<FrameHeaderFields> d =
        DecodeFrameHeader(uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
    if (!d || d->layer == expectedLayer || BitrateOf(*d) == 0) return;
    const int32_t length = FrameLength(FrameShapes[d->layerIndex], BitrateOf(*d), SampleRateOf(*d), d->padding);
    // Two frames in a row, or it may be a sync by chance too.
    if (length <= 0 || at + length + 4 > end || !FollowedByFrame(file, *d, at, length, end)) return;
    std::erase_if(facts.problems, [](const Problem& p) {
        return p.code == "mpeg_no_header" || p.code == "mpeg_reserved_header" || p.code == "stream_shown_header_apart";
    });
    facts.AddProblem("layer_extension_mismatch", at, OtherLayerText(4 - d->layer, extension));
    if (shown && *shown != at) facts.AddProblem("stream_shown_header_apart", *shown, ShownHeaderApartText(*shown));
}

void AddMpegFacts(FileFacts& facts, TInputFile& file, const FrameHeaderFields& h, uint32_t word,
                  int64_t audioEnd) {
    const int32_t protection = static_cast<int32_t>(word >> 16 & 1);
    // The header's members serve the structures alone: the summary takes its values here.
    Fact& m = facts.Detailed() ? facts.Structure("mpeg").Reserve(24) : Fact::Discarded();
    m.Set("offset", h.position);
    m.Set("size", int64_t{4});
    if (m.Keeps()) m.SetText("header", IntToHex(word, 8));
    m.Set("version_bits", h.version);
    m.SetText("version", kVersionNames[h.version][0] ? kVersionNames[h.version] : "reserved");
    m.Set("layer", h.layer == 0 ? 0 : 4 - h.layer);
    m.SetBool("crc_protected", protection == 0);
    m.Set("bitrate_index", h.bitrateIndex);
    m.Set("sample_rate_index", h.sampleRateIndex);
    m.Set("padding", h.padding);
    m.Set("private", static_cast<int32_t>(word >> 8 & 1));
    m.SetText("channel_mode", kModeNames[h.mode]);
    m.Set("mode_extension", static_cast<int32_t>(word >> 4 & 3));
    m.SetBool("copyright", word >> 3 & 1);
    m.SetBool("original", word >> 2 & 1);
    m.SetText("emphasis", kEmphasisNames[word & 3]);
    const std::optional<FrameHeaderFields> decoded = DecodeFrameHeader(word);
    if (!decoded) {
        facts.AddProblem("mpeg_reserved_header", h.position,
                         "l'en-tête de trame à 0x" + IntToHex(h.position, 1) + " porte une valeur réservée");
        return;
    }
    const FrameHeaderFields& d = *decoded;
    const int32_t bitrate = BitrateOf(d), sampleRate = SampleRateOf(d);
    const FrameShape& shape = FrameShapes[d.layerIndex];
    m.Set("bitrate_kbps", bitrate);
    m.Set("sample_rate_hz", sampleRate);
    m.Set("samples_per_frame", shape.samples);
    m.Set("channels", d.mode == 3 ? 1 : 2);
    std::optional<int32_t> frameLength;
    if (bitrate > 0) frameLength = FrameLength(shape, bitrate, sampleRate, d.padding);
    if (frameLength) m.Set("frame_length", *frameLength); else m.SetNull("frame_length");
    if (bitrate == 0) AddFreeFormatProblem(facts, h.position);

    Summary& s = facts.summary;
    s.format = StreamFormatName(d.version, d.layer);
    s.sampleRateHz = sampleRate;
    s.channels = d.mode == 3 ? 1 : 2;

    // The first frame's bytes, as far as its VBR headers may reach and the frame goes.
    int64_t reach = std::min<int64_t>(kVbrFrameBytes, file.Size() - h.position);
    if (frameLength) reach = std::min<int64_t>(reach, *frameLength);
    std::vector<uint8_t> frame(static_cast<size_t>(std::max<int64_t>(reach, 0)));
    if (!frame.empty()) {
        file.Seek(h.position);
        file.Read(frame.data(), static_cast<int32_t>(frame.size()));
    }
    VbrFrame vbr;
    if (const std::optional<VbrFrame> found = ReadVbrFrame(frame.data(), frame.size(), d)) {
        vbr = *found;
        if (vbr.key == "VBRI")
            AddVbri(facts, frame.data(), frame.size(), vbr, h.position);
        else
            AddXing(facts, frame.data(), frame.size(), vbr, h.position);
    }

    if (vbr.frames && *vbr.frames > 0) {
        s.durationS = static_cast<double>(*vbr.frames) * shape.samples / sampleRate;
        s.durationSource = vbr.key == "VBRI" ? "vbri" : "xing";
        // A constant rate (Info) is the header's own; a variable one the mean of the stream's bytes.
        if (vbr.bytes && *s.durationS > 0 && vbr.key != "Info")
            s.bitrateKbps = static_cast<int32_t>(static_cast<double>(*vbr.bytes) * 8 / *s.durationS / 1000 + 0.5);
    } else if (bitrate > 0) {
        const int64_t audio = std::max<int64_t>(audioEnd - h.position, 0);
        s.durationS = static_cast<double>(audio) * 8 / (bitrate * 1000.0);
        s.durationSource = "bitrate";
    }
    if (!s.bitrateKbps && bitrate > 0) s.bitrateKbps = bitrate;
    s.bitrateMode = (vbr.key == "Xing" || vbr.key == "VBRI") ? "VBR" : "CBR";
    if (bitrate == 0 && vbr.key.empty()) s.bitrateMode.reset();  // free format: the rate is not stated
    // What the encoder says it did, when its tag says it: 1 and 8 constant, 2 and 9 average, 3 to 6 variable.
    if (const std::optional<std::string> said = LameBitrateMode(facts)) s.bitrateMode = said;
    s.gaplessDurationS.reset();
    if (vbr.frames && s.gapless)
        s.gaplessDurationS = GaplessSeconds(static_cast<int64_t>(*vbr.frames) * shape.samples, *s.gapless, sampleRate);
    if (!FollowedByFrame(file, d, h.position, frameLength, audioEnd)) {
        // A sync by chance in other bytes: it makes no stream of the summary.
        ForgetStreamSummary(s);
        facts.AddProblem("stream_shown_header_apart", h.position,
                         "aucune trame de son flux ne suit l'en-tête affiché à " + HexOffset(h.position));
    }
    facts.CheckChaptersAgainstDuration();
}

}  // namespace sondeur
