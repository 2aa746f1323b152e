// Decoding the sound: the decoded counts against the tools' own, the frames
// that the decoder refuses at their offsets, the bandwidth measure on
// signals whose band is known, the transcode verdict's grades, and the
// spectrogram's picture.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/Bandwidth.h"
#include "audio/Decoder.h"
#include "audio/SoundFacts.h"
#include "audio/Spectrogram.h"
#include "audio/Spectrum.h"
#include "cli/Options.h"
#include "cli/SoundStep.h"
#include "form/Unit1.h"
#include "io/RecordingHost.h"
#include "pictures/PngUnit.h"
#include "report/Csv.h"
#include "stream/StreamFacts.h"

namespace {

using namespace sondeur;
using namespace sondeur::audio;

const std::string kData = SONDEUR_TEST_DATA;

nlohmann::json Witnesses() {
    std::ifstream in(kData + "/sound-witnesses.json");
    return nlohmann::json::parse(in);
}

// The file analysed as sondeur-dump --decode does, its facts returned.
FileFacts DecodedFacts(const std::string& path, SoundFindings* findings = nullptr) {
    RecordingHost host;
    TForm1 form(host);
    form.OpenFile(path);
    const StreamOrigin origin = StreamOriginOf(form);
    AddStreamFacts(form.Facts, AnalyseStream(path, origin));
    SoundFindings sound = AnalyseSound(path, origin, form.Facts, false);
    AddSoundFacts(form.Facts, sound);
    if (findings) *findings = std::move(sound);
    return form.Facts;
}

std::vector<const Problem*> ProblemsOf(const FileFacts& f, const std::string& code) {
    std::vector<const Problem*> out;
    for (const Problem& p : f.problems)
        if (p.code == code) out.push_back(&p);
    return out;
}

TEST(Sound, DecodedSamplesAgreeWithTheToolsOnEveryRealFile) {
    const nlohmann::json w = Witnesses();
    ASSERT_GE(w["samples"].size(), 20u);
    for (const auto& [file, samples] : w["samples"].items()) {
        SCOPED_TRACE(file);
        const FileFacts f = DecodedFacts(kData + "/" + file);
        ASSERT_TRUE(f.summary.decoded);
        EXPECT_EQ(f.summary.decoded->samples, samples.get<int64_t>());
        EXPECT_TRUE(ProblemsOf(f, "decode_samples_mismatch").empty());
        EXPECT_TRUE(ProblemsOf(f, "decode_failed").empty());
    }
}

TEST(Sound, RefusedFramesAreReportedAtTheFramesDamaged) {
    const nlohmann::json w = Witnesses()["damaged"];
    ASSERT_GT(w["mpg123_error_lines"].get<int>(), 0);  // the tool itself refuses them
    SoundFindings sound;
    const FileFacts f = DecodedFacts(kData + "/sound/damaged.mp3", &sound);
    const auto errors = ProblemsOf(f, "decode_error");
    ASSERT_EQ(errors.size(), w["offsets"].size());
    for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i]->offset, w["offsets"][i].get<int64_t>());
        // Two frames of 1152 samples out of 54144: not enough for an error.
        EXPECT_EQ(errors[i]->severity, Severity::Warning);
        EXPECT_NE(errors[i]->message.find(sound.decode.errors[i].reason), std::string::npos);
        EXPECT_FALSE(sound.decode.errors[i].reason.empty());
        EXPECT_EQ(sound.decode.errors[i].lostSamples, 1152);
    }
    // The frames are still counted, their audio replaced by silence.
    EXPECT_EQ(f.summary.decoded->samples, Witnesses()["samples"]["sound/damaged.mp3"].get<int64_t>());
    // The same file undamaged decodes without a word.
    EXPECT_TRUE(ProblemsOf(DecodedFacts(kData + "/sound/noise-128.mp3"), "decode_error").empty());
}

TEST(Sound, TheDecodeStructureSaysWhatDecodedIt) {
    const FileFacts mp3 = DecodedFacts(kData + "/sound/damaged.mp3");
    const Fact* d = mp3.fields.Find("decode");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Find("decoder")->AsText(), "libmpg123");
    EXPECT_EQ(d->Find("codec")->AsText(), "mp3");
    EXPECT_FALSE(d->Find("version")->AsText().empty());
    EXPECT_EQ(d->Find("errors")->Children().size(), 2u);
    EXPECT_EQ(d->Find("expected_samples")->AsInt(), d->Find("samples")->AsInt());
    const FileFacts wma = DecodedFacts(kData + "/ffmpeg-wmav2-22050-mono.wma");
    const Fact* a = wma.fields.Find("decode");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Find("decoder")->AsText(), "libavcodec");
    EXPECT_EQ(a->Find("codec")->AsText(), "wmav2");
    EXPECT_EQ(a->Find("sample_rate_hz")->AsInt(), 22050);
}

// Sines of random phase every `stepHz` up to `topHz`, at one level: a band
// that ends where it is told to, sharp.
std::vector<float> BandOfSines(double topHz, double seconds, int rate = 44100, double stepHz = 43) {
    std::vector<float> pcm(static_cast<size_t>(seconds * rate));
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    const int n = static_cast<int>(topHz / stepHz);
    for (int k = 1; k <= n; ++k) {
        const double w = 2 * std::numbers::pi * k * stepHz / rate, p = phase(rng);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] += static_cast<float>(0.5 / std::sqrt(n) * std::sin(w * i + p));
    }
    return pcm;
}

Bandwidth MeasureOf(const std::vector<float>& pcm, int rate = 44100, bool keepColumns = false) {
    Spectrum s(keepColumns);
    s.Rate(rate);
    s.Samples(pcm.data(), pcm.size());
    s.Finish();
    return MeasureBandwidth(s);
}

TEST(Sound, TheCeilingOfABandIsWhereItEnds) {
    struct Case {
        double topHz;
        int rate;
    };
    for (const Case c : {Case{11000, 44100}, Case{15500, 44100}, Case{19000, 44100}, Case{9000, 22050}}) {
        SCOPED_TRACE(c.topHz);
        const Bandwidth b = MeasureOf(BandOfSines(c.topHz, 4.0, c.rate, 86), c.rate);
        ASSERT_TRUE(b.measured);
        EXPECT_FALSE(b.reachesNyquist);
        // Within one band of the measure (8 bins of the 4096-point
        // transform) and the Hann window's spread (2 bins).
        EXPECT_NEAR(b.ceilingHz, c.topHz, 10.0 * c.rate / Spectrum::kFftSize);
        EXPECT_GT(b.dropDb, 60);
        EXPECT_LT(b.edgeHz, 200);
    }
}

TEST(Sound, ABandFullToTheTopAndSilenceHaveNoCeiling) {
    const Bandwidth full = MeasureOf(BandOfSines(22000, 2.0, 44100, 86));
    EXPECT_TRUE(full.measured);
    EXPECT_TRUE(full.reachesNyquist);
    EXPECT_DOUBLE_EQ(full.ceilingHz, 22050);
    const Bandwidth silence = MeasureOf(std::vector<float>(44100, 0.0f));
    EXPECT_FALSE(silence.measured);
    EXPECT_EQ(silence.loudBlocks, 0);
}

// One block of 4096 samples repeated: sines at the centre of every bin
// from 2 bins up to `topHz`, of one level and random phases, but for
// `holeBins` bins in the middle of each band of 32 from 2 kHz up, left
// silent. Through the Hann window a sine at a bin's centre reaches only its
// neighbours, so of a silent run all but its two ends stay empty.
std::vector<float> CombOfBins(double topHz, int holeBins, double seconds, int rate = 44100) {
    constexpr int n = Spectrum::kFftSize;
    const double binHz = static_cast<double>(rate) / n;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> phase(0, 2 * std::numbers::pi);
    std::vector<double> block(n, 0.0);
    const int top = static_cast<int>(topHz / binHz);
    for (int k = 2; k <= top; ++k) {
        const int inBand = k % Spectrum::kDipBins;
        const int holeFrom = (Spectrum::kDipBins - holeBins) / 2;
        if (k * binHz >= 2000 && inBand >= holeFrom && inBand < holeFrom + holeBins) continue;
        const double p = phase(rng);
        for (int i = 0; i < n; ++i) block[i] += 0.02 * std::sin(2 * std::numbers::pi * k * i / n + p);
    }
    std::vector<float> pcm(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<float>(block[i % n]);
    return pcm;
}

TEST(Sound, ABandWithHolesInEveryBlockIsCoarse) {
    struct Case {
        int holeBins;
        double share;  // of each band's bins, those left empty
    };
    for (const Case c : {Case{0, 0.0}, Case{6, 4.0 / 32}, Case{10, 8.0 / 32}}) {
        SCOPED_TRACE(c.holeBins);
        const Bandwidth b = MeasureOf(CombOfBins(19000, c.holeBins, 8.0));
        ASSERT_TRUE(b.measured);
        EXPECT_GE(b.coarseBands, 40);  // 2 kHz to 19 kHz, in bands of 344 Hz
        EXPECT_GE(b.coarseBins, int64_t{b.coarseBands} * Spectrum::kDipBins * 10);
        EXPECT_NEAR(b.coarseFraction, c.share, 0.01);
    }
}

// The window draws a spectrogram and the report does not: one file must
// still have one ceiling and one verdict.
TEST(Sound, TheMeasureIsTheSameWithOrWithoutASpectrogram) {
    for (const std::vector<float>& pcm : {BandOfSines(15500, 4.0, 44100, 86), CombOfBins(19000, 6, 8.0)}) {
        const Bandwidth alone = MeasureOf(pcm), drawn = MeasureOf(pcm, 44100, true);
        ASSERT_TRUE(alone.measured);
        EXPECT_EQ(drawn.loudBlocks, alone.loudBlocks);
        EXPECT_EQ(drawn.ceilingHz, alone.ceilingHz);
        EXPECT_EQ(drawn.dropDb, alone.dropDb);
        EXPECT_EQ(drawn.holesFraction, alone.holesFraction);
        EXPECT_EQ(drawn.coarseFraction, alone.coarseFraction);
    }
}

// Two loud tones over a faint comb of bins with holes, as an encoder's own
// noise lies between the lines of sparse sound: the holes are its shape,
// not a sign of an earlier encode.
TEST(Sound, TheNoiseBetweenTonesIsNotACoarseBand) {
    std::vector<float> pcm = CombOfBins(19000, 6, 8.0);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<float>(pcm[i] * 0.01 + 0.3 * std::sin(2 * std::numbers::pi * 1000 * i / 44100.0) +
                                    0.3 * std::sin(2 * std::numbers::pi * 8000 * i / 44100.0));
    const Bandwidth b = MeasureOf(pcm);
    ASSERT_TRUE(b.measured);
    EXPECT_EQ(b.coarseBands, 0);
    const auto v = JudgeTranscode(b, StreamClaim{44100, 192, 18600});
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->coarse);
    EXPECT_EQ(v->grade, "non") << v->reason;
}

TEST(Sound, LameLowpassIsKnownAtEachRateItEncodesIn) {
    // Where `lame --verbose` (3.100) puts its transition band, with the
    // settings that give it, and places where it puts none.
    struct Case {
        int32_t rate;
        double ceilingHz;
        bool lame;
    };
    const Case cases[] = {
        {44100, 16800, true},   // -b 128, -V 5
        {44100, 13700, true},   // -b 80 resampled to 32 kHz: not at 48 kHz
        {48000, 13700, false},
        {48000, 16800, true},   // -b 128, -V 5
        {48000, 19100, true},   // -b 192
        {48000, 20700, true},   // -b 320
        {48000, 15500, false},  // a master's 15.5 kHz
        {32000, 15400, true},   // -b 96
        {32000, 17000, false},
        {24000, 11100, true},   // -b 64
        {22050, 10500, true},   // mono -b 40
        {16000, 7000, false},   // none stated at 16 kHz
        {44100, 19000, true},   // -b 192, -V 2
        {44100, 15790, true},   // within the slack past -b 112's 15648 Hz
        {44100, 15850, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.ceilingHz));
        EXPECT_EQ(IsLameLowpass(c.ceilingHz, c.rate), c.lame);
    }
}

TEST(Sound, TheVerdictWantsTwoSignsForProbable) {
    struct Case {
        const char* what;
        double ceilingHz, edgeHz, holes;
        std::optional<int32_t> lowpass;
        int32_t kbps;
        const char* grade;
        double coarse = 0.007;  // the share of dipping bins that noise-like sound shows
        int32_t coarseBands = 50;
    };
    const Case cases[] = {
        {"cut at LAME's 128 kbit/s lowpass, tag says 20.5 kHz", 16796, 258, 0, 20500, 320, "probable"},
        {"the same cut, steeper than an encoder's: a master's filter", 16796, 86, 0, 20500, 320, "possible"},
        {"the same cut, gentler than an encoder's", 16796, 689, 0, 20500, 320, "possible"},
        {"a steep cut whose band empties block by block", 15590, 86, 0.3, 20500, 320, "probable"},
        {"at the tag's lowpass", 20241, 258, 0, 20500, 320, "non"},
        {"a little under the tag's lowpass", 19600, 258, 0, 20500, 320, "non"},
        {"soft: no cut", 14000, 3000, 0, 20500, 320, "non"},
        {"no tag: the least band of 128 kbit/s reached", 16000, 258, 0, std::nullopt, 128, "non"},
        {"no tag: 320 kbit/s cut at 16.8 kHz", 16796, 258, 0, std::nullopt, 320, "probable"},
        {"1.2 kHz under: possible, not more", 19300, 258, 0, 20500, 320, "possible"},
        {"no cut, but the band coded coarsely at 320 kbit/s", 20241, 258, 0, 20500, 320, "possible", 0.09},
        {"coarse, and the cut only a little under", 19600, 258, 0, 20500, 320, "possible", 0.09},
        {"soft cut, coarse band", 14000, 3000, 0, 20500, 320, "possible", 0.09},
        {"coarse, but a stream of 128 kbit/s may be so", 16796, 258, 0, 17000, 128, "non", 0.09},
        {"coarse over too few bands to tell (tones)", 20241, 258, 0, 20500, 320, "non", 0.17, 10},
        {"under twice the share of noise: not coarse", 20241, 258, 0, 20500, 320, "non", 0.015},
        {"a master's steep cut, and the band under it coded coarsely", 15590, 86, 0, 20500, 320, "probable", 0.09},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bandwidth b;
        b.measured = true;
        b.ceilingHz = c.ceilingHz;
        b.edgeHz = c.edgeHz;
        b.passDb = -65;
        b.soundDb = -105;
        b.floorDb = -150;
        b.dropDb = b.passDb - b.floorDb;
        b.holesFraction = c.holes;
        b.loudBlocks = 200;
        b.coarseFraction = c.coarse;
        b.coarseBands = c.coarseBands;
        b.coarseBins = int64_t{c.coarseBands} * 32 * 50;
        const auto v = JudgeTranscode(b, StreamClaim{44100, c.kbps, c.lowpass});
        ASSERT_TRUE(v);
        EXPECT_EQ(v->grade, c.grade);
        EXPECT_FALSE(v->reason.empty());
        // The share is given where it counted.
        EXPECT_EQ(v->reason.find("grossièrement") != std::string::npos, v->coarse);
    }
    EXPECT_FALSE(JudgeTranscode(Bandwidth{}, StreamClaim{44100, 320, 20500}));
}

TEST(Sound, TranscodesAndMastersOfTheRealFiles) {
    struct Case {
        const char* file;
        const char* grade;
        bool encoderLowpass, coarse;  // the signs that led there
    };
    const Case cases[] = {
        {"sound/noise-128.mp3", "non", true, false},
        {"sound/noise-128-320.mp3", "probable", true, false},
        {"sound/master-fir-320.mp3", "possible", false, false},
        {"sound/noise-48-320.mp3", "non", true, false},
        // At 48 kHz LAME's 128 kbit/s lowpass lies elsewhere than at 44.1.
        {"sound/noise-48-128-320.mp3", "probable", true, false},
        // No cut under LAME's own 320 kbit/s lowpass: the WMA's coarse band alone.
        {"sound/noise-wma64-320.mp3", "possible", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SoundFindings sound;
        const FileFacts f = DecodedFacts(kData + "/" + c.file, &sound);
        ASSERT_TRUE(f.summary.decoded && f.summary.decoded->transcode);
        EXPECT_EQ(*f.summary.decoded->transcode, c.grade);
        ASSERT_TRUE(sound.transcode);
        EXPECT_EQ(sound.transcode->encoderLowpass, c.encoderLowpass);
        EXPECT_EQ(sound.transcode->coarse, c.coarse);
        const auto suspected = ProblemsOf(f, "transcode_suspected");
        EXPECT_EQ(suspected.size(), std::string(c.grade) == "non" ? 0u : 1u);
        if (!suspected.empty()) {
            EXPECT_EQ(suspected[0]->severity, std::string(c.grade) == "probable" ? Severity::Warning : Severity::Info);
        }
    }
}

TEST(Sound, TheSpectrogramShowsTwoTonesAtTheirFrequencies) {
    const int rate = 44100;
    std::vector<float> pcm(rate * 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 1000 * i / rate) +
                                    0.3 * std::sin(2 * std::numbers::pi * 6000 * i / rate));
    Spectrum s(true);
    s.Rate(rate);
    s.Samples(pcm.data(), pcm.size());
    s.Finish();
    const SpectrogramColumns& c = s.Columns();
    ASSERT_GT(c.Columns(), 10);
    const double bandHz = rate / 2.0 / c.bands;
    for (int64_t col = 0; col < c.Columns(); ++col) {
        // The two loudest bands are those of the tones.
        std::vector<int> order(static_cast<size_t>(c.bands));
        for (int b = 0; b < c.bands; ++b) order[b] = b;
        const float* levels = &c.db[static_cast<size_t>(col * c.bands)];
        std::partial_sort(order.begin(), order.begin() + 2, order.end(),
                          [&](int a, int b) { return levels[a] > levels[b]; });
        std::vector<double> found = {(order[0] + 0.5) * bandHz, (order[1] + 0.5) * bandHz};
        std::sort(found.begin(), found.end());
        EXPECT_NEAR(found[0], 1000, bandHz);
        EXPECT_NEAR(found[1], 6000, bandHz);
    }
    // In the picture, the row of 6 kHz is brighter than rows well away from it.
    SpectrogramLayout layout;
    const TBitmap picture = RenderSpectrogram(c, SpectrogramMarks{}, &layout);
    ASSERT_EQ(layout.height, c.bands);
    auto brightness = [&](double hz) {
        const int y = layout.top + layout.height - 1 - static_cast<int>(hz / bandHz);
        const uint8_t* p = &picture.Rgb[(static_cast<size_t>(y) * picture.Width + layout.left + layout.width / 2) * 3];
        return p[0] + p[1] + p[2];
    };
    EXPECT_GT(brightness(6000), brightness(9000) + 100);
    EXPECT_GT(brightness(1000), brightness(3500) + 100);
}

TEST(Sound, TheSpectrogramOfASweepRisesWithTime) {
    const int rate = 44100;
    const double seconds = 4, f0 = 200, f1 = 18000;
    std::vector<float> pcm(static_cast<size_t>(rate * seconds));
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        pcm[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * (f0 * t + (f1 - f0) * t * t / (2 * seconds))));
    }
    Spectrum s(true);
    s.Rate(rate);
    s.Samples(pcm.data(), pcm.size());
    s.Finish();
    const SpectrogramColumns& c = s.Columns();
    const double bandHz = rate / 2.0 / c.bands;
    const double columnSeconds = static_cast<double>(c.blocksPerColumn) * c.blockSamples / rate;
    for (int64_t col = 0; col < c.Columns(); ++col) {
        const float* levels = &c.db[static_cast<size_t>(col * c.bands)];
        const int peak = static_cast<int>(std::max_element(levels, levels + c.bands) - levels);
        const double mid = (col + 0.5) * columnSeconds;
        // The sweep's frequency at the middle of the column, within the
        // sweep over a column and a band.
        EXPECT_NEAR((peak + 0.5) * bandHz, f0 + (f1 - f0) * mid / seconds,
                    (f1 - f0) * columnSeconds / seconds / 2 + bandHz);
    }
}

TEST(Sound, SpectrogramNamesComeFromThePaths) {
    struct Case {
        std::vector<std::string> paths;
        bool recursive;
        std::string path, target;
    };
    const Case cases[] = {
        {{"a.mp3"}, false, "a.mp3", "out.png"},
        {{"Musique"}, true, "Musique/Album/01 titre.mp3", "out.png/Musique_Album_01 titre.mp3.png"},
        {{"a.mp3", "b/a.mp3"}, false, "b/a.mp3", "out.png/b_a.mp3.png"},
        {{"./x/../y.wma", "z.mp3"}, false, "./x/../y.wma", "out.png/x_parent_y.wma.png"},
        {{"/abs/c.mp2", "d.mp3"}, false, "/abs/c.mp2", "out.png/abs_c.mp2.png"},
    };
    for (const Case& c : cases) {
        cli::Options o;
        o.paths = c.paths;
        o.recursive = c.recursive;
        o.spectrogram = "out.png";
        EXPECT_EQ(cli::SpectrogramTarget(o, c.path), c.target);
    }
}

TEST(Sound, ThePictureReplacesALinkInsteadOfFollowingIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("sondeur-sound-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path victim = dir / "victim.txt", link = dir / "picture.png";
    { std::ofstream(victim) << "keep"; }
    fs::create_symlink(victim, link);
    TBitmap b = WhiteBitmap(4, 3);
    ASSERT_TRUE(SavePngFileAtomically(link.string(), b));
    EXPECT_FALSE(fs::is_symlink(link));
    std::ifstream in(victim);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "keep");
    TBitmap back;
    LoadPngFile(link.string(), back);
    EXPECT_EQ(back.Width, 4);
    EXPECT_EQ(back.Height, 3);
    // Nothing else is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
    fs::remove_all(dir);
}

std::string RunDump(const std::string& args, int* status = nullptr) {
    std::string out;
    FILE* p = popen((std::string(SONDEUR_DUMP) + " " + args + " 2>/dev/null").c_str(), "r");
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int st = pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

TEST(Sound, TheReportCommandDecodesOnlyWhenAsked) {
    const std::string file = "'" + kData + "/sound/damaged.mp3'";
    const auto plain = nlohmann::json::parse(RunDump("--json --stream " + file));
    EXPECT_FALSE(plain["summary"].contains("decoded_samples"));
    EXPECT_FALSE(plain["fields"].contains("decode"));
    int status = -1;
    const auto decoded = nlohmann::json::parse(RunDump("--json --decode " + file, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(decoded["summary"]["decoded_samples"], Witnesses()["samples"]["sound/damaged.mp3"]);
    EXPECT_TRUE(decoded.contains("stream"));  // --decode walks the stream too
    EXPECT_EQ(decoded["fields"]["decode"]["errors"].size(), 2u);
    // The panes and messages are those of the report without it.
    EXPECT_EQ(decoded["panes"], plain["panes"]);
    EXPECT_EQ(decoded["messages"], plain["messages"]);
}

}  // namespace

namespace {

TEST(Sound, TheTableHasTheSoundColumnsOnlyForDecodedFiles) {
    std::string plain, sound;
    AppendCsvHeader(plain);
    AppendCsvHeader(sound, true);
    ASSERT_TRUE(plain.ends_with("\r\n"));
    EXPECT_EQ(sound, plain.substr(0, plain.size() - 2) + ",decoded,ceiling_hz,transcode\r\n");
    const FileFacts f = DecodedFacts(kData + "/sound/noise-128-320.mp3");
    std::string row;
    AppendCsvRow(row, {"x.mp3", f, RunOutcome::Completed}, true);
    const std::string tail = "," + std::to_string(f.summary.decoded->samples) + "," +
                             std::to_string(*f.summary.decoded->ceilingHz) + "," + *f.summary.decoded->transcode + "\r\n";
    EXPECT_TRUE(row.ends_with(tail)) << row;
    // A file the run did not decode has them empty.
    std::string none;
    AppendCsvRow(none, {"y.mp3", FileFacts{}, RunOutcome::Completed}, true);
    EXPECT_TRUE(none.ends_with(",,,\r\n")) << none;
    // And the command's CSV without --decode has not them.
    const std::string csv = RunDump("--csv '" + kData + "/sound/noise-128.mp3'");
    EXPECT_EQ(csv.substr(0, csv.find("\r\n") + 2), plain);
    const std::string decoded = RunDump("--csv --decode '" + kData + "/sound/noise-128.mp3'");
    EXPECT_EQ(decoded.substr(0, decoded.find("\r\n") + 2), sound);
}

}  // namespace
