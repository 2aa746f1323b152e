/*
 * Turns the summary of a stream walk into the "stream" structure of a file's facts, into problems,
 * and into the file's summary. AddStreamFacts is the way in: it writes the fields, hands over to
 * the ASF or MPEG checks, then lets the counted frames overrule what the first header had said of
 * format, rate and duration. The walk can contradict problems that the analysis had already
 * listed, so some are erased before the walk's own are added. The "stream" field also marks the
 * facts as done, and HealthWithStream relies on that mark to judge a file without changing its
 * facts.
 */
#include "stream/StreamFacts.h"

#include <algorithm>

#include "mp3/FrameHeader.h"
#include "mp3/MpegFacts.h"
#include "mp3/TrailingTags.h"
#include "mp3/VbrFrame.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

std::string Grouped(int64_t n) { return GroupedDigits(IntToStr(n)); }

// Where the stream lies against the tags and the header shown.
void PlaceProblems(FileFacts& facts, const StreamSummary& s) {
    // The walk's word on the header shown stands over the first header's own.
    std::erase_if(facts.problems, [](const Problem& p) {
        // Erased even when the walk has nothing to put in their place: a header that proves to be
        // in the stream clears the earlier problem. When the walk does confirm one, it is added
        // again below and so is not listed twice.
        return p.code == "stream_shown_header_apart" || p.code == "layer_extension_mismatch";
    });
    // The problem is placed where the junk starts, not where the stream does: 200 bytes of junk
    // before a stream at 1000 give offset 800.
    if (s.junkBeforeBytes > 0)
        facts.AddProblem("stream_junk_before", s.streamOffset - s.junkBeforeBytes,
                         Grouped(s.junkBeforeBytes) + " octets avant le début du flux, à " + HexOffset(s.streamOffset));
    if (s.shownHeaderOffset && !s.shownHeaderInStream)
        facts.AddProblem("stream_shown_header_apart", *s.shownHeaderOffset, ShownHeaderApartText(*s.shownHeaderOffset));
    // An extensionLayer of 0 leaves nothing to compare with, and a layer outside 1 to 3 is not
    // named.
    if (s.extensionLayer != 0 && s.layer != s.extensionLayer && s.layer >= 1 && s.layer <= 3) {
        facts.AddProblem("layer_extension_mismatch", s.audioOffset, OtherLayerText(s.layer, s.extension));
        // The stream is there: only the extension's layer is missing, and that is told above.
        std::erase_if(facts.problems, [](const Problem& p) { return p.code == "mpeg_no_header"; });
    }
    // The walk's word stands over the first header's.
    std::erase_if(facts.problems, [](const Problem& p) { return p.code == "stream_free_format"; });
    // Comes after the erasure above, which would otherwise remove this problem as well.
    if (s.freeFormat) AddFreeFormatProblem(facts, s.audioOffset);
}

// The VBR header at the stream's start against the frames, a VBR stream
// without one, and such headers apart from the stream or in later frames.
void VbrHeaderProblems(FileFacts& facts, const StreamSummary& s) {
    // A count that the header does not give is not compared. Frames go through FramesAgree, bytes
    // have to be equal.
    if (s.vbrFrame) {
        const VbrFrameCounts& v = *s.vbrFrame;
        if (v.frames && !FramesAgree(*v.frames, s.frames))
            facts.AddProblem("vbr_frames_mismatch", s.streamOffset,
                             "l'en-tête " + v.key + " annonce " + Grouped(*v.frames) + " trames, " +
                                 Grouped(s.frames) + " comptées");
        if (v.bytes && *v.bytes != s.streamBytes)
            facts.AddProblem("vbr_bytes_mismatch", s.streamOffset,
                             "l'en-tête " + v.key + " annonce " + Grouped(*v.bytes) + " octets, " +
                                 Grouped(s.streamBytes) + " comptés");
    } else if (s.bitrateMode == BitrateMode::Vbr) {
        // Reached only when the stream's start has no VBR header. A CBR stream without one raises
        // nothing.
        facts.AddProblem("vbr_header_missing", s.audioOffset,
                         "flux VBR sans en-tête Xing ni VBRI : les lecteurs en estiment mal la durée");
    }
    if (s.laterVbrFrame) {
        const VbrFrameCounts& later = *s.laterVbrFrame;
        // Xing and Info count as one kind, VBRI as the other: Info then Xing is a repeat, Xing
        // then VBRI is a mix. It is also true when the stream has no header of its own, which is
        // what lets the last branch read s.vbrFrame->key without a test.
        const bool sameKind = !s.vbrFrame || (s.vbrFrame->key == "VBRI") == (later.key == "VBRI");
        if (sameKind)
            facts.AddProblem("vbr_header_repeated", later.offset,
                             "un second en-tête " + later.key + " dans la trame à " + HexOffset(later.offset));
        else
            facts.AddProblem("vbri_with_xing", later.offset,
                             "un en-tête " + later.key + " à " + HexOffset(later.offset) + " après l'en-tête " +
                                 s.vbrFrame->key);
    }
    if (s.apartVbrFrame) {
        // The counts are set side by side in the message whether or not they agree, since the
        // problem here is the header's place.
        const VbrFrameCounts& v = *s.apartVbrFrame;
        std::string message = "l'en-tête " + v.key + " à " + HexOffset(v.offset) + " est hors du flux";
        if (v.frames)
            message += " : il annonce " + Counted(*v.frames, " trame", " trames") + ", " +
                       Counted(s.frames, " comptée", " comptées");
        facts.AddProblem("vbr_header_apart", v.offset, message);
    }
}

// Faults of frames inside the stream.
void FrameProblems(FileFacts& facts, const StreamSummary& s) {
    if (s.mismatchedFrames > 0)
        facts.AddProblem("stream_mismatched_frames", s.firstMismatchOffset,
                         Counted(s.mismatchedFrames, " trame", " trames") +
                             " dont la version, la couche, la fréquence ou le nombre de canaux diffèrent de la "
                             "première, la première à " +
                             HexOffset(s.firstMismatchOffset.value_or(0)));
    // The walk records the place of the CRC itself, 4 bytes after the frame's start: a bad frame
    // at 1000 is reported at 1004.
    if (s.crcFailures.frames > 0)
        facts.AddProblem("mpeg_frame_crc", s.crcFailures.first,
                         Counted(s.crcFailures.frames, " trame", " trames") + " dont le CRC ne correspond pas, le premier à " +
                             HexOffset(s.crcFailures.first.value_or(0)));
    // Each frame is held against the first one, not against the one before it: if only frames 4 to
    // 10 of 10 are protected, the count is 7, not 1.
    if (s.protectionSwitches.frames > 0)
        facts.AddProblem("stream_protection_switch", s.protectionSwitches.first,
                         Counted(s.protectionSwitches.frames, " trame protégée", " trames protégées") +
                             " autrement que la première, " +
                             "la première à " + HexOffset(s.protectionSwitches.first.value_or(0)));
    if (s.reservedEmphasis.frames > 0)
        facts.AddProblem("mpeg_reserved_emphasis", s.reservedEmphasis.first,
                         Counted(s.reservedEmphasis.frames, " trame", " trames") +
                             " d'accentuation réservée, la première à " +
                             HexOffset(s.reservedEmphasis.first.value_or(0)));
    // The walk drops musicCrc when the stream does not end where LAME's tag says, so a cut or
    // grown file raises no false mismatch here.
    if (s.musicCrc && s.musicCrc->computed != s.musicCrc->announced)
        facts.AddProblem("lame_music_crc", s.musicCrc->offset,
                         "le CRC de la musique de l'en-tête LAME ne correspond pas (" +
                             IntToHex(s.musicCrc->announced, 4) + " lu, " + IntToHex(s.musicCrc->computed, 4) +
                             " calculé)");
    if (s.junkBytes > 0)
        facts.AddProblem("stream_junk_inside", s.firstJunkOffset,
                         Grouped(s.junkBytes) + " octets parasites entre les trames, le premier à " +
                             HexOffset(s.firstJunkOffset.value_or(0)));
    if (s.truncatedLastFrame)
        facts.AddProblem("stream_truncated_last_frame", s.truncatedFrameOffset,
                         "dernière trame tronquée, à " + HexOffset(s.truncatedFrameOffset));
    // One with a footer was found from the end already, by the tag checks.
    if (s.trailingId3v2Offset && std::none_of(facts.problems.begin(), facts.problems.end(), [&](const Problem& p) {
            // Code and offset must both match, so a second tag elsewhere is still reported.
            return p.code == "id3v2_after_audio" && p.offset == s.trailingId3v2Offset;
        }))
        facts.AddProblem("id3v2_after_audio", s.trailingId3v2Offset, Id3v2AfterAudioText(*s.trailingId3v2Offset));
    if (s.trailingJunkBytes.value_or(0) > 0)
        facts.AddProblem("stream_junk_after", s.trailingJunkOffset,
                         Grouped(*s.trailingJunkBytes) + " octets parasites après la dernière trame à " +
                             HexOffset(s.trailingJunkOffset.value_or(0)));
}

// LAME's tag learns whether its music CRC checks.
void SetMusicCrcFact(FileFacts& facts, const MusicCrc& crc) {
    // The walk may have taken its CRC from another LAME tag than the one described in the facts.
    // The tag's offset plus kLameMusicCrcAt must fall on the CRC that was checked, else the fact
    // keeps its value. Only a music_crc_ok fact that exists already is changed, and none is
    // created.
    Fact* lame = facts.fields.Find("lame");
    const Fact* offset = lame ? lame->Find("offset") : nullptr;
    if (!offset || offset->AsInt() + static_cast<int64_t>(kLameMusicCrcAt) != crc.offset) return;
    if (Fact* ok = lame->Find("music_crc_ok")) ok->BecomeBool(crc.computed == crc.announced);
}

void MpegProblems(FileFacts& facts, const StreamSummary& s) {
    if (s.musicCrc) SetMusicCrcFact(facts, *s.musicCrc);
    PlaceProblems(facts, s);
    VbrHeaderProblems(facts, s);
    FrameProblems(facts, s);
}

// Two separate comparisons with the header's count: what the Data object declares, and how many
// whole packets the file has room for. A file cut short can pass the first and fail the second.
// Neither has a single place in the file, so no offset is given.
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

// Fills the facts from the walk, once: later calls return at the first test. An empty `stream`
// means that a walk was made and found nothing, which is itself a problem, so this must not be
// called for a file that was not walked.
void AddStreamFacts(FileFacts& facts, const std::optional<StreamSummary>& stream) {
    if (facts.fields.Find("stream")) return;  // walked once already
    if (!stream) {
        facts.fields.SetNull("stream");
        facts.AddProblem("no_stream", std::nullopt, "aucun flux audio trouvé");
        // A lone MPEG header (a false sync in other bytes) made no stream: the
        // summary keeps no format, rate or duration of its own.
        if (facts.summary.format.starts_with("MPEG")) ForgetStreamSummary(facts.summary);
        return;
    }
    const StreamSummary& s = *stream;
    Fact& f = facts.Structure("stream");
    f.Set("duration_ms", s.durationMs);
    f.SetOrNull("gapless_duration_ms", s.gaplessDurationMs);
    // Left unset by the ASF reader for a broadcast, whose counts are not known: then only the
    // durations are written.
    if (s.asfPackets) {
        const AsfPackets& p = *s.asfPackets;
        f.Set("header_packets", p.header);
        f.SetOrNull("data_packets", p.data);
        f.SetOrNull("whole_packets", p.wholeInFile);
        AsfProblems(facts, p);
    }
    // What follows rests on counted frames. An ASF file stops here and keeps the format, rates and
    // duration that the analysis gave it.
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
    // Read before the next line overwrites the mode, because the fallback below needs the earlier
    // word.
    const bool saidAbr = sum.bitrateMode == "ABR";
    sum.bitrateMode = s.bitrateMode == BitrateMode::Cbr ? "CBR" : "VBR";
    // An average rate varies from frame to frame: only the encoder can say it
    // aimed at one. Facts kept as their summary alone (the library's rows)
    // have no LAME tag to ask again: the word read from it stands.
    if (s.bitrateMode == BitrateMode::Vbr) {
        // When a LAME tag gives a mode, that alone decides, even against an earlier "ABR". The
        // earlier word counts only when no mode can be had from the facts.
        const std::optional<std::string> lame = LameBitrateMode(facts);
        if (lame ? *lame == "ABR" : saidAbr) sum.bitrateMode = "ABR";
    }
    // Cleared first, so that a value worked out from the shown header does not outlive a walk that
    // has no gapless count.
    sum.gaplessDurationS.reset();
    // The walk's LAME tag, which may not be the shown header's.
    if (s.gaplessSamples && s.sampleRate > 0) sum.gaplessDurationS = static_cast<double>(*s.gaplessSamples) / s.sampleRate;
    // Frames of one rate are that rate, whatever a cut last frame does to the mean.
    sum.bitrateKbps = s.bitrateMode == BitrateMode::Cbr ? s.minKbps : s.avgKbps;
}

// Judges the file as if the walk had been added, and leaves `facts` as it was. Facts that have
// their stream already hold its problems and are judged directly. Otherwise the problems alone are
// copied, since AddStreamFacts has to see the earlier ones to erase or skip them. The fields and
// summary it writes to the copy are thrown away.
Health HealthWithStream(const FileFacts& facts, const std::optional<StreamSummary>& stream) {
    if (facts.fields.Find("stream")) return HealthOf(facts.problems);
    FileFacts walked;
    walked.problems = facts.problems;
    AddStreamFacts(walked, stream);
    return HealthOf(walked.problems);
}

// The line itself speaks of the stream only, so it can say "flux sain" and still end with a
// verdict on the file, for instance over a frame CRC, which StreamStatusLine does not mention. The
// comparison needs the values of Health to stay in order of severity, and a health below Warning
// adds nothing.
std::string StatusLineWithVerdict(const std::optional<StreamSummary>& stream, Health health) {
    std::string line = StreamStatusLine(stream);
    if (health >= Health::Warning) line.append(" · fichier ").append(HealthVerdict(health));
    return line;
}

}  // namespace sondeur
