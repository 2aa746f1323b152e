/*
 * Decodes one file through a Spectrum that gathers its samples, measures the band from that
 * spectrum and judges it against what the stream claims. AnalyseSound does this work and returns
 * SoundFindings; AddSoundFacts then only reads them, so it needs no decoder or file. It writes the
 * "decode" structure first, next the summary, and last the problems drawn from the same decode
 * result. A cancelled decode leaves the bandwidth, claim and verdict at their defaults.
 */
#include "audio/SoundFacts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "io/ReadField.h"

namespace sondeur::audio {

namespace {

// The errors listed one by one in the facts, and as problems; the rest are counted.
constexpr size_t kListedErrors = 1000;
// Past this many, a single problem stands for the remainder: 60 errors give 50 problems of their
// own and one that speaks of 10 others.
constexpr size_t kErrorProblems = 50;

std::string Grouped(int64_t n) { return GroupedDigits(IntToStr(n)); }

// To `digits` decimals, as the report gives a level.
double Rounded(double v, int digits) {
    // With one decimal, -93.46 is scaled to -934.6, rounded to -935 and given back as -93.5.
    const double scale = std::pow(10.0, digits);
    return std::round(v * scale) / scale;
}

// Adding half the rate before the integer division rounds to the nearest millisecond: 1152 samples
// at 44100 Hz give 1174050 / 44100, so 26 ms. Without a known rate the count of samples is given
// instead, which also avoids dividing by zero.
std::string Milliseconds(int64_t samples, int32_t rate) {
    if (rate <= 0) return Grouped(samples) + " échantillons";
    return Grouped((samples * 1000 + rate / 2) / rate) + " ms";
}

}  // namespace

// The rate that the decoder gave wins over the one in the summary, which serves only when
// decodedRate is zero or less. An absent bit rate becomes 0, and the lowpass is left alone unless
// the LAME fact holds a positive integer.
StreamClaim ClaimOf(const FileFacts& facts, int32_t decodedRate) {
    StreamClaim c;
    c.sampleRate = facts.summary.sampleRateHz.value_or(decodedRate);
    if (decodedRate > 0) c.sampleRate = decodedRate;
    c.bitrateKbps = facts.summary.bitrateKbps.value_or(0);
    if (const Fact* lame = facts.fields.Find("lame"))
        if (const Fact* lp = lame->Find("lowpass_hz"); lp && lp->kind() == Fact::Kind::Int && lp->AsInt() > 0)
            c.lowpassHz = static_cast<int32_t>(lp->AsInt());
    return c;
}

SoundFindings AnalyseSound(const std::string& path, const StreamOrigin& origin, const FileFacts& facts,
                           bool keepColumns, DecodeControl control) {
    SoundFindings s;
    Spectrum spectrum(keepColumns);
    s.decode = DecoderFor(origin)->Decode(path, spectrum, control);
    // Finish pushes the last, partly filled column, so it must come after the decoding and before
    // the columns are read.
    spectrum.Finish();
    // Only cancelling stops here. A decode that failed goes on, and is measured on the samples
    // that came out before the failure.
    if (s.decode.cancelled) return s;
    s.bandwidth = MeasureBandwidth(spectrum);
    // The claim needs the decoded rate, and the verdict needs both the bandwidth and the claim,
    // hence this order.
    s.claim = ClaimOf(facts, s.decode.sampleRate);
    s.transcode = JudgeTranscode(s.bandwidth, s.claim);
    if (keepColumns) s.columns = spectrum.Columns();
    return s;
}

void AddSoundFacts(FileFacts& facts, const SoundFindings& sound) {
    const DecodeResult& d = sound.decode;
    Fact& f = facts.Structure("decode");
    f.SetText("decoder", d.decoder);
    f.SetText("version", d.version);
    f.SetText("codec", d.codec);
    f.Set("frames", d.frames);
    f.Set("samples", d.samples);
    f.Set("sample_rate_hz", d.sampleRate);
    f.Set("channels", d.channels);
    if (d.stream) f.Set("expected_samples", d.stream->samples);
    f.Set("lost_samples", d.lostSamples);
    // Counts every error, even when the array below stops at kListedErrors, so a reader can tell
    // that the list was cut.
    f.Set("error_count", static_cast<int64_t>(d.errors.size()));
    Fact& errors = f.AddArray("errors");
    for (size_t i = 0; i < d.errors.size() && i < kListedErrors; ++i) {
        Fact& e = errors.PushObject();
        e.Set("offset", d.errors[i].offset);
        e.Set("frame", d.errors[i].index);
        e.SetText("reason", d.errors[i].reason);
        e.Set("lost_samples", d.errors[i].lostSamples);
    }
    if (d.failure.empty())
        f.SetNull("failure");
    else
        f.SetText("failure", d.failure);

    // When nothing could be measured, ceiling_hz is written as null and the other measures are
    // left out; the block count and block size are written in both cases.
    const Bandwidth& b = sound.bandwidth;
    Fact& bw = f.AddObject("bandwidth");
    if (b.measured) {
        bw.Set("ceiling_hz", static_cast<int64_t>(std::lround(b.ceilingHz)));
        bw.SetBool("reaches_nyquist", b.reachesNyquist);
        bw.SetReal("floor_db", Rounded(b.floorDb, 1));
        bw.SetReal("pass_db", Rounded(b.passDb, 1));
        bw.SetReal("drop_db", Rounded(b.dropDb, 1));
        bw.Set("edge_hz", static_cast<int64_t>(std::lround(b.edgeHz)));
        bw.SetReal("holes_fraction", Rounded(b.holesFraction, 3));
        bw.SetReal("coarse_fraction", Rounded(b.coarseFraction, 4));
        bw.Set("coarse_bands", int64_t{b.coarseBands});
    } else {
        bw.SetNull("ceiling_hz");
    }
    bw.Set("loud_blocks", b.loudBlocks);
    bw.Set("block_samples", int64_t{Spectrum::kFftSize});
    if (sound.transcode) {
        const TranscodeVerdict& v = *sound.transcode;
        Fact& t = f.AddObject("transcode");
        t.SetText("verdict", v.grade);
        t.Set("expected_hz", static_cast<int64_t>(std::lround(v.expectedHz)));
        t.SetText("expected_from", v.expectedFrom);
        t.Set("gap_hz", static_cast<int64_t>(std::lround(v.gapHz)));
        t.SetBool("hard_edge", v.hardEdge);
        t.SetBool("holes", v.holes);
        t.SetBool("encoder_lowpass", v.encoderLowpass);
        t.SetBool("coarse", v.coarse);
        t.SetText("reason", v.reason);
    } else {
        f.SetNull("transcode");
    }

    // The emplace replaces any decoded summary already there. The ceiling and the verdict are set
    // only when they exist, so an unmeasured ceiling isn't mistaken for 0 Hz.
    DecodedFacts& sum = facts.summary.decoded.emplace();
    sum.samples = d.samples;
    if (b.measured) sum.ceilingHz = static_cast<int32_t>(std::lround(b.ceilingHz));
    if (sound.transcode) sum.transcode = sound.transcode->grade;

    // Problems.
    if (!d.failure.empty() && d.errors.empty())
        facts.AddProblem("decode_failed", Severity::Error, std::nullopt, "décodage impossible : " + d.failure);
    // Heavy means at least one second of sound lost, or at least a tenth of the samples: at 44100
    // Hz, 39 lost frames of 1152 samples make 44928 and pass the first test, 38 make 43776 and
    // don't. The minimum of 1 keeps an unknown rate of 0 from making a loss of nothing heavy.
    const bool heavy = d.lostSamples >= std::max<int64_t>(d.sampleRate, 1) ||
                       (d.samples > 0 && d.lostSamples * 10 >= d.samples);
    // One severity serves all the frame errors. A failure raises it to Error because decode_failed
    // is added only when no frame error is there to carry it.
    const Severity sev = heavy || !d.failure.empty() ? Severity::Error : Severity::Warning;
    for (size_t i = 0; i < d.errors.size() && i < kErrorProblems; ++i) {
        const DecodeError& e = d.errors[i];
        std::string msg = "trame refusée par le décodeur à " + HexOffset(e.offset) + " (" + e.reason + ")";
        if (e.lostSamples > 0) msg += " : " + Milliseconds(e.lostSamples, d.sampleRate) + " de son perdus";
        facts.AddProblem("decode_error", sev, e.offset, std::move(msg));
    }
    // The count covers only the errors not given above, while the lost time is the total over all
    // of them.
    if (d.errors.size() > kErrorProblems)
        facts.AddProblem("decode_error", sev, d.errors[kErrorProblems].offset,
                         Grouped(static_cast<int64_t>(d.errors.size() - kErrorProblems)) +
                             " autres trames refusées par le décodeur, la première à " +
                             HexOffset(d.errors[kErrorProblems].offset) + " ; " +
                             Milliseconds(d.lostSamples, d.sampleRate) + " de son perdus en tout");
    // Sample counts are compared only after a complete decode; one that failed or was cancelled
    // would differ for that reason alone.
    if (d.stream && d.failure.empty() && !d.cancelled) {
        const StreamSummary& s = *d.stream;
        if (d.samples != s.samples)
            facts.AddProblem("decode_samples_mismatch", Severity::Warning, s.audioOffset,
                             Grouped(d.samples) + " échantillons décodés, " + Grouped(s.samples) +
                                 " d'après les trames comptées");
        // The header announces frames, so they are turned into samples by the stream's own samples
        // per frame: 1152000 samples in 1000 frames give 1152, and 999 announced frames then make
        // 1150848, a mismatch. When the division leaves a remainder the product would be inexact,
        // and nothing is reported.
        if (s.vbrFrame && s.vbrFrame->frames && s.frames > 0) {
            const int64_t perFrame = s.samples / s.frames;
            const int64_t announced = *s.vbrFrame->frames * perFrame;
            if (announced != d.samples && s.samples % s.frames == 0)
                facts.AddProblem("decode_samples_mismatch", Severity::Warning, s.streamOffset,
                                 Grouped(d.samples) + " échantillons décodés, " + Grouped(announced) +
                                     " d'après l'en-tête " + s.vbrFrame->key);
        }
    }
    // "probable" gives a warning and any other grade but "non" only an information; without a
    // verdict nothing is added.
    if (sound.transcode && sound.transcode->grade != "non")
        facts.AddProblem("transcode_suspected",
                         sound.transcode->grade == "probable" ? Severity::Warning : Severity::Info, std::nullopt,
                         "transcodage " + sound.transcode->grade + " : " + sound.transcode->reason);
}

}  // namespace sondeur::audio
