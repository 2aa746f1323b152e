#include "stream/StreamFacts.h"

#include "mp3/FrameHeader.h"
#include "mp3/MpegFacts.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

std::string Grouped(int64_t n) { return GroupedDigits(IntToStr(n)); }

void MpegProblems(FileFacts& facts, const StreamSummary& s) {
    if (s.junkBeforeBytes > 0)
        facts.AddProblem("stream_junk_before", s.streamOffset - s.junkBeforeBytes,
                         Grouped(s.junkBeforeBytes) + " octets avant le début du flux, à " + HexOffset(s.streamOffset));
    if (s.shownHeaderOffset && !s.shownHeaderInStream)
        facts.AddProblem("stream_shown_header_apart", *s.shownHeaderOffset,
                         "l'en-tête affiché à " + HexOffset(*s.shownHeaderOffset) + " ne fait pas partie du flux");
    if (s.vbrFrame) {
        const VbrFrameCounts& v = *s.vbrFrame;
        if (v.frames && *v.frames != s.frames)
            facts.AddProblem("vbr_frames_mismatch", s.streamOffset,
                             "l'en-tête " + v.key + " annonce " + Grouped(*v.frames) + " trames, " +
                                 Grouped(s.frames) + " comptées");
        if (v.bytes && *v.bytes != s.streamBytes)
            facts.AddProblem("vbr_bytes_mismatch", s.streamOffset,
                             "l'en-tête " + v.key + " annonce " + Grouped(*v.bytes) + " octets, " +
                                 Grouped(s.streamBytes) + " comptés");
    }
    static constexpr const char* kLayers[] = {"", "Layer I", "Layer II", "Layer III"};
    if (s.extensionLayer != 0 && s.layer != s.extensionLayer && s.layer >= 1 && s.layer <= 3)
        facts.AddProblem("layer_extension_mismatch", s.audioOffset,
                         "flux " + std::string(kLayers[s.layer]) + " dans un fichier " + s.extension);
    if (s.mismatchedFrames > 0)
        facts.AddProblem("stream_mismatched_frames", std::nullopt,
                         Grouped(s.mismatchedFrames) + " trames dont la version, la couche, la fréquence ou le mode "
                                                       "diffèrent de la première");
    if (s.junkBytes > 0)
        facts.AddProblem("stream_junk_inside", s.firstJunkOffset,
                         Grouped(s.junkBytes) + " octets parasites entre les trames, le premier à " +
                             HexOffset(s.firstJunkOffset.value_or(0)));
    if (s.truncatedLastFrame)
        facts.AddProblem("stream_truncated_last_frame", std::nullopt, "dernière trame tronquée");
    if (s.trailingJunkBytes.value_or(0) > 0)
        facts.AddProblem("stream_junk_after", s.trailingJunkOffset,
                         Grouped(*s.trailingJunkBytes) + " octets parasites après la dernière trame à " +
                             HexOffset(s.trailingJunkOffset.value_or(0)));
}

void AsfProblems(FileFacts& facts, const AsfPackets& p) {
    if (p.data && *p.data != p.header)
        facts.AddProblem("asf_packets_mismatch", std::nullopt,
                         "l'objet Data annonce " + Grouped(*p.data) + " paquets, l'en-tête " + Grouped(p.header));
    if (p.wholeInFile && *p.wholeInFile != p.header)
        facts.AddProblem("asf_packets_missing", std::nullopt,
                         Grouped(*p.wholeInFile) + " paquets entiers dans le fichier, " + Grouped(p.header) +
                             " annoncés");
}

}  // namespace

void AddStreamFacts(FileFacts& facts, const std::optional<StreamSummary>& stream) {
    if (facts.fields.Find("stream")) return;  // walked once already
    if (!stream) {
        facts.fields.SetNull("stream");
        facts.AddProblem("no_stream", std::nullopt, "aucun flux audio trouvé");
        return;
    }
    const StreamSummary& s = *stream;
    Fact& f = facts.Structure("stream");
    f.Set("duration_ms", s.durationMs);
    f.SetOrNull("gapless_duration_ms", s.gaplessDurationMs);
    if (s.asfPackets) {
        const AsfPackets& p = *s.asfPackets;
        f.Set("header_packets", p.header);
        f.SetOrNull("data_packets", p.data);
        f.SetOrNull("whole_packets", p.wholeInFile);
        AsfProblems(facts, p);
    }
    if (!s.frameCounted) return;

    f.Set("offset", s.streamOffset);
    f.Set("size", s.streamBytes);
    f.Set("audio_offset", s.audioOffset);
    f.Set("layer", s.layer);
    f.Set("frames", s.frames);
    f.Set("samples", s.samples);
    f.SetText("bitrate_mode", s.bitrateMode == BitrateMode::Cbr ? "CBR" : "VBR");
    f.Set("min_kbps", s.minKbps);
    f.Set("max_kbps", s.maxKbps);
    f.Set("avg_kbps", s.avgKbps);
    f.Set("junk_before_bytes", s.junkBeforeBytes);
    f.Set("junk_bytes", s.junkBytes);
    f.SetOrNull("first_junk_offset", s.firstJunkOffset);
    f.Set("mismatched_frames", s.mismatchedFrames);
    f.SetBool("truncated_last_frame", s.truncatedLastFrame);
    f.SetOrNull("trailing_junk_bytes", s.trailingJunkBytes);
    f.SetOrNull("trailing_junk_offset", s.trailingJunkOffset);
    f.Set("audio_end", s.audioEnd);
    MpegProblems(facts, s);

    Summary& sum = facts.summary;
    // The stream found stands for the file, whatever header the analysis showed.
    if (s.version >= 0 && s.version <= 3 && s.version != 1 && s.layer >= 1 && s.layer <= 3)
        sum.format = StreamFormatName(s.version, 4 - s.layer);
    sum.sampleRateHz = s.sampleRate;
    sum.channels = s.channels;
    sum.durationS = s.seconds;
    sum.durationSource = "frames";
    facts.CheckChaptersAgainstDuration();
    sum.bitrateMode = s.bitrateMode == BitrateMode::Cbr ? "CBR" : "VBR";
    // An average rate varies from frame to frame: only the encoder can say it aimed at one.
    if (s.bitrateMode == BitrateMode::Vbr && LameBitrateMode(facts) == "ABR") sum.bitrateMode = "ABR";
    sum.gaplessDurationS.reset();
    if (s.gaplessDurationMs && sum.gapless) sum.gaplessDurationS = GaplessSeconds(s.samples, *sum.gapless, s.sampleRate);
    // Frames of one rate are that rate, whatever a cut last frame does to the mean.
    sum.bitrateKbps = s.bitrateMode == BitrateMode::Cbr ? s.minKbps : s.avgKbps;
}

Health HealthWithStream(const FileFacts& facts, const std::optional<StreamSummary>& stream) {
    if (facts.fields.Find("stream")) return HealthOf(facts.problems);
    FileFacts walked;
    walked.problems = facts.problems;
    AddStreamFacts(walked, stream);
    return HealthOf(walked.problems);
}

std::string StatusLineWithVerdict(const std::optional<StreamSummary>& stream, Health health) {
    std::string line = StreamStatusLine(stream);
    if (health >= Health::Warning) line.append(" · fichier ").append(HealthVerdict(health));
    return line;
}

}  // namespace sondeur
