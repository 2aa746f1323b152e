#include "audio/Bandwidth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "io/ReadField.h"

namespace sondeur::audio {

namespace {

// Bins are gathered 8 by 8 (86 Hz at 44.1 kHz) before they are looked at.
constexpr int kBandBins = 8;
// The top of the band, where the floor is taken: its last 4 %.
constexpr double kFloorShare = 0.04;
// Energy within this of the floor counts as none.
constexpr double kAboveFloorDb = 10.0;
// Further below the middle of the band than this is no sound of note.
constexpr double kBelowMiddleDb = 40.0;
constexpr double kBelowLoudestDb = 80.0;
// A cut cuts sound: just under it, the band holds this much over the least sound.
constexpr double kPassAboveSoundDb = 20.0;
// A cut: at least this deep, at most this wide.
constexpr double kHardDropDb = 30.0;
constexpr double kHardEdgeHz = 1200.0;
// Below the expected band by less than this: no cut of note.
constexpr double kPossibleGapHz = 1000.0;
constexpr double kProbableGapHz = 1500.0;
// A block whose band under the cut falls this far below its usual level
// against the band beneath it, while that one holds sound.
constexpr double kHoleDb = 15.0;
constexpr double kHolesShare = 0.10;
constexpr int64_t kLeastBlocks = 20;
// A band coded coarsely: this share of dipping bins, three times what
// noise-like sound shows (0.69 %) and twice the most that genuine encodes
// at 128 kbit/s and more show, over enough bands and bins to tell (tones
// and sparse sound dip by their own shape); and a stream whose rate gives
// an encoder the bits to code its band finely.
constexpr double kCoarseShare = 0.02;
constexpr int32_t kCoarseLeastBands = 24;
constexpr int64_t kCoarseLeastBins = 4096;
constexpr int32_t kCoarseLeastKbps = 160;

double Median(std::vector<double> v) {
    if (v.empty()) return -300.0;
    const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
    std::nth_element(v.begin(), mid, v.end());
    return *mid;
}

double PowerOfDb(double db) { return std::pow(10.0, db / 10.0); }

// A share as a French percentage to one decimal: "9,2 %".
std::string Percent(double share) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %%", share * 100);
    std::string text = buf;
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// A frequency as the reasons give it: "16 796 Hz".
std::string Hz(double hz) { return GroupedDigits(IntToStr(std::lround(hz))) + " Hz"; }

// How far the level falls at a ceiling: "chute de 42 dB sur 517 Hz", the
// width left out where the fall is within one band.
std::string Drop(const Bandwidth& b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "chute de %.0f dB", b.dropDb);
    return b.edgeHz > 0 ? buf + (" sur " + Hz(b.edgeHz)) : std::string(buf);
}

// The level of fine bands [from, to) of one block, in dB.
double FineLevel(const float* block, int from, int to) {
    double sum = 0;
    for (int b = from; b < to; ++b) sum += block[b];
    return 10.0 * std::log10(sum / std::max(1, to - from) + 1e-30);
}

// The coarse share is taken over bands at most this far under their usual
// level in a block (a band that fades out is spared by every encoder).
constexpr double kCoarseFadeDb = 20;

// Of the bands of the sound from 2 kHz to 0.3 kHz under `topHz`, block by
// block, the share of bins that dip 20 dB under their band's median.
void MeasureCoarse(const Spectrum& spectrum, const std::vector<double>& db, double topHz, double soundDb,
                   Bandwidth& b) {
    const double bandHz = spectrum.BinHz() * Spectrum::kDipBins;
    const std::vector<float>& power = spectrum.DipBandPower();
    const std::vector<uint8_t>& dips = spectrum.DipCounts();
    const int64_t blocks = static_cast<int64_t>(power.size()) / Spectrum::kDipBands;
    int64_t dipped = 0;
    for (int j = 0; j < Spectrum::kDipBands; ++j) {
        if (j * bandHz < Spectrum::kDipFromHz || (j + 1) * bandHz > topHz - 300) continue;
        double sum = 0;
        for (int k = j * Spectrum::kDipBins; k < (j + 1) * Spectrum::kDipBins; ++k) sum += PowerOfDb(db[k]);
        const double usual = sum / Spectrum::kDipBins;
        if (10.0 * std::log10(usual + 1e-30) < soundDb) continue;
        ++b.coarseBands;
        const double faded = usual * PowerOfDb(-kCoarseFadeDb);
        for (int64_t i = 0; i < blocks; ++i) {
            const size_t at = static_cast<size_t>(i * Spectrum::kDipBands + j);
            if (power[at] < faded) continue;
            dipped += dips[at];
            b.coarseBins += Spectrum::kDipBins;
        }
    }
    if (b.coarseBins > 0) b.coarseFraction = static_cast<double>(dipped) / static_cast<double>(b.coarseBins);
}

}  // namespace

// LAME 3.100's lowpass, as `lame --verbose` states it for each bit rate
// and VBR quality (mono and stereo) at each sample rate it encodes in: the
// transition bands, which many settings share. At 16 kHz and under, and
// for V0 everywhere, it states none.
struct Transition {
    int32_t rate;
    double from, to;
};
constexpr Transition kLameTransitions[] = {
    {44100, 5484, 5677},   {44100, 7557, 7824},   {44100, 10935, 11226}, {44100, 13548, 13935},
    {44100, 15097, 15484}, {44100, 15115, 15648}, {44100, 16538, 17071}, {44100, 17249, 17782},
    {44100, 17960, 18494}, {44100, 18671, 19205}, {44100, 19383, 19916}, {44100, 20094, 20627},
    {48000, 16452, 17032}, {48000, 17226, 17806}, {48000, 18000, 18581}, {48000, 18774, 19355},
    {48000, 19548, 20129}, {48000, 20323, 20903},
    {32000, 10968, 11355}, {32000, 13548, 13935}, {32000, 15097, 15484}, {32000, 15613, 16000},
    {24000, 10548, 10839}, {24000, 10935, 11226}, {24000, 11323, 11613},
    {22050, 10047, 10314}, {22050, 10403, 10669}, {22050, 10758, 11025},
};
// A measured ceiling (the top of its band of 8 bins) that falls within this of a transition band.
constexpr double kTransitionSlackHz = 150;
// LAME's polyphase filter falls over some 500 Hz; a mastering filter is
// steeper or gentler than this.
constexpr double kEncoderEdgeFromHz = 170, kEncoderEdgeToHz = 450;

bool IsLameLowpass(double ceilingHz, int32_t sampleRate) {
    for (const Transition& t : kLameTransitions)
        if (t.rate == sampleRate && ceilingHz >= t.from - kTransitionSlackHz && ceilingHz <= t.to + kTransitionSlackHz)
            return true;
    return false;
}

bool AtEncoderLowpass(const Bandwidth& b, int32_t sampleRate) {
    return b.edgeHz >= kEncoderEdgeFromHz && b.edgeHz <= kEncoderEdgeToHz && IsLameLowpass(b.ceilingHz, sampleRate);
}

double LeastExpectedBandHz(int32_t kbps) {
    // Below what LAME, FhG and the others give a stream of the rate; a
    // stream below these is cut lower than its rate needs.
    struct Row {
        int32_t kbps;
        double hz;
    };
    static constexpr Row kRows[] = {
        {96, 14000}, {128, 15500}, {160, 16500}, {192, 17500}, {224, 18500}, {256, 18500}, {320, 19000},
    };
    double hz = 0;
    for (const Row& r : kRows)
        if (kbps >= r.kbps) hz = r.hz;
    return hz;
}

Bandwidth MeasureBandwidth(const Spectrum& spectrum) {
    Bandwidth b;
    b.loudBlocks = spectrum.LoudBlocks();
    const std::vector<double> db = spectrum.MeanDb();
    if (db.empty() || spectrum.SampleRate() <= 0 || b.loudBlocks < 4) return b;
    const double binHz = spectrum.BinHz();
    const int nBands = (Spectrum::kBins - 1) / kBandBins;
    const double bandHz = binHz * kBandBins;
    std::vector<double> band(static_cast<size_t>(nBands));
    for (int j = 0; j < nBands; ++j) {
        double sum = 0;
        for (int k = j * kBandBins; k < (j + 1) * kBandBins; ++k) sum += PowerOfDb(db[k]);
        band[j] = 10.0 * std::log10(sum / kBandBins + 1e-30);
    }
    auto levelBetween = [&](double fromHz, double toHz) {
        std::vector<double> v;
        for (int j = std::max(0, static_cast<int>(fromHz / bandHz)); j < nBands && (j + 0.5) * bandHz < toHz; ++j)
            v.push_back(band[j]);
        return Median(std::move(v));
    };
    const double nyquist = spectrum.SampleRate() / 2.0;
    const int floorFrom = nBands - std::max(2, static_cast<int>(nBands * kFloorShare));
    const double top4 = Median(std::vector<double>(band.begin() + floorFrom, band.end()));
    // Sound is what stands out of the top's floor and comes within reach of
    // the middle of the band, where every encoder keeps it.
    // Where the middle holds little (tones), sound is what comes within
    // reach of the loudest band.
    const double middle = levelBetween(nyquist * 0.25, nyquist * 0.6);
    double loudest = -300;
    for (int j = static_cast<int>(200 / bandHz); j < nBands && j * bandHz < nyquist * 0.6; ++j)
        loudest = std::max(loudest, band[j]);
    const double sound = std::max(middle - kBelowMiddleDb, loudest - kBelowLoudestDb);
    // Sparse sound (tones, a few partials) leaves only the encoder's own
    // noise between its lines, which dips by its shape whatever the rate:
    // the coarse share is taken where the middle of the band holds sound.
    const bool dense = middle - kBelowMiddleDb >= loudest - kBelowLoudestDb;
    const double threshold = std::max(top4 + kAboveFloorDb, sound);
    b.soundDb = sound;
    // The top holds sound itself: nothing to find a ceiling under.
    if (top4 >= sound) {
        b.measured = b.reachesNyquist = true;
        b.ceilingHz = nyquist;
        b.floorDb = top4;
        if (dense) MeasureCoarse(spectrum, db, nyquist, sound, b);
        return b;
    }
    int top = -1;
    for (int j = nBands - 1; j >= 0; --j)
        if (band[j] > threshold) {
            top = j;
            break;
        }
    if (top < 0) return b;  // nothing stands out: no measure
    b.measured = true;
    b.ceilingHz = (top + 1) * bandHz;
    b.floorDb = Median(std::vector<double>(band.begin() + top + 1, band.end()));
    b.passDb = levelBetween(b.ceilingHz - 1500, b.ceilingHz - 300);
    b.dropDb = b.passDb - b.floorDb;
    int start = top;
    while (start > 0 && band[start] < b.passDb - 3) --start;
    b.edgeHz = (top - start) * bandHz;
    if (dense) MeasureCoarse(spectrum, db, b.ceilingHz, sound, b);

    // Block by block: the band under the ceiling against the band beneath it.
    const double fineHz = nyquist / Spectrum::kFineBands;
    const int hTo = static_cast<int>((b.ceilingHz - 300) / fineHz);
    const int hFrom = std::max(0, static_cast<int>((b.ceilingHz - 1500) / fineHz));
    const int rTo = std::max(0, static_cast<int>((b.ceilingHz - 3000) / fineHz));
    const int rFrom = std::max(0, static_cast<int>((b.ceilingHz - 5000) / fineHz));
    const std::vector<float>& fine = spectrum.FineBands();
    const int64_t blocks = static_cast<int64_t>(fine.size()) / Spectrum::kFineBands;
    if (hTo > hFrom && rTo > rFrom && blocks > 0) {
        std::vector<double> tilt;
        std::vector<std::pair<double, double>> levels;
        for (int64_t i = 0; i < blocks; ++i) {
            const float* row = fine.data() + i * Spectrum::kFineBands;
            const double ref = FineLevel(row, rFrom, rTo), under = FineLevel(row, hFrom, hTo);
            if (ref < threshold) continue;  // nothing there to compare
            levels.emplace_back(ref, under);
            tilt.push_back(ref - under);
        }
        const double usual = Median(tilt);
        int64_t holes = 0;
        for (const auto& [ref, under] : levels)
            if (ref - under > usual + kHoleDb) ++holes;
        if (!levels.empty()) b.holesFraction = static_cast<double>(holes) / static_cast<double>(levels.size());
    }
    return b;
}

std::optional<TranscodeVerdict> JudgeTranscode(const Bandwidth& b, const StreamClaim& claim) {
    if (!b.measured || claim.sampleRate <= 0) return std::nullopt;
    TranscodeVerdict v;
    const double nyquist = claim.sampleRate / 2.0;
    if (claim.lowpassHz && *claim.lowpassHz > 0) {
        v.expectedHz = *claim.lowpassHz;
        v.expectedFrom = "lame_tag";
    } else {
        v.expectedHz = LeastExpectedBandHz(claim.bitrateKbps);
        v.expectedFrom = "bitrate";
    }
    v.expectedHz = std::min(v.expectedHz, nyquist);
    v.gapHz = b.reachesNyquist ? 0 : std::max(0.0, v.expectedHz - b.ceilingHz);
    v.hardEdge = !b.reachesNyquist && b.dropDb >= kHardDropDb && b.edgeHz <= kHardEdgeHz && b.passDb >= b.soundDb + kPassAboveSoundDb;
    v.holes = b.loudBlocks >= kLeastBlocks && b.holesFraction >= kHolesShare;
    v.encoderLowpass = AtEncoderLowpass(b, claim.sampleRate);
    v.coarse = claim.bitrateKbps >= kCoarseLeastKbps && b.coarseBands >= kCoarseLeastBands &&
               b.coarseBins >= kCoarseLeastBins && b.coarseFraction >= kCoarseShare;
    // Without a cut, a band coded coarsely is one sign alone: a codec short
    // of bits (a WMA at 64 kbit/s keeps its band to 20 kHz) leaves it so, and
    // so might a master's own processing.
    auto coarseAlone = [&](const std::string& cut) {
        v.grade = "possible";
        v.reason = cut + " ; bande toutefois codée grossièrement : " + Percent(b.coarseFraction) +
                   " de ses raies à 20 dB sous leurs voisines (0,7 % dans un son ordinaire), comme par un "
                   "encodeur à plus bas débit";
    };
    if (v.expectedHz <= 0) {
        v.grade = "non";
        v.reason = claim.bitrateKbps > 0 ? "débit trop faible pour attendre une bande" : "débit inconnu : rien à comparer";
    } else if (v.gapHz < kPossibleGapHz) {
        v.grade = "non";
        v.reason = "plafond " + Hz(b.ceilingHz) + ", " + Hz(v.expectedHz) + " attendus";
        if (v.coarse) coarseAlone(v.reason);
    } else if (!v.hardEdge) {
        v.grade = "non";
        v.reason = "plafond " + Hz(b.ceilingHz) + " sous les " + Hz(v.expectedHz) + " attendus, mais sans coupure nette (" +
                   Drop(b) + ")";
        if (v.coarse) coarseAlone(v.reason);
    } else {
        // One cut alone may be the master's own filter: a second sign is
        // wanted, the band under the cut emptying block by block as a lossy
        // encoder at a lower rate leaves it, or the cut being an encoder's
        // lowpass, at its place and of its width, or the band under it
        // coded coarsely.
        v.grade = (v.holes || v.encoderLowpass || v.coarse) && v.gapHz >= kProbableGapHz ? "probable" : "possible";
        char holes[16];
        std::snprintf(holes, sizeof holes, "%.0f %%", b.holesFraction * 100);
        v.reason = "coupure nette à " + Hz(b.ceilingHz) + " (" + Drop(b) + "), " + Hz(v.gapHz) + " sous les " +
                   Hz(v.expectedHz) + " attendus ; bande sous la coupure vide dans " + holes + " des blocs ; " +
                   (v.encoderLowpass ? "à la place et de la largeur du filtre d'un encodeur à plus bas débit"
                                     : "ni à la place ni de la largeur du filtre d'un encodeur connu");
        if (v.coarse) {
            v.reason += " ; bande codée grossièrement (" + Percent(b.coarseFraction) +
                        " de ses raies à 20 dB sous leurs voisines)";
        }
    }
    return v;
}

}  // namespace sondeur::audio
