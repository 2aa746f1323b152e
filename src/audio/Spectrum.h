// The decoded audio as spectra: blocks of kFftSize samples, windowed and
// transformed with KissFFT, summed into what the bandwidth measure needs
// (the power of every bin over the loud blocks, and the level of fine bands
// block by block) and, when asked, the columns of a spectrogram.
#pragma once
#include <cstdint>
#include <vector>

#include "audio/Decoder.h"

namespace sondeur::audio {

// Spectrogram columns: levels in dB (relative to a full-scale sine), band by
// band from 0 Hz up to the Nyquist frequency, each column the mean of
// `blocksPerColumn` blocks.
struct SpectrogramColumns {
    int32_t bands = 0;
    int32_t sampleRate = 0;
    int64_t blocksPerColumn = 1;
    int32_t blockSamples = 0;  // the samples of time each block stands for
    std::vector<float> db;  // column after column, `bands` levels each, lowest first
    int64_t Columns() const { return bands > 0 ? static_cast<int64_t>(db.size()) / bands : 0; }
};

class Spectrum : public PcmSink {
public:
    static constexpr int kFftSize = 4096;
    static constexpr int kBins = kFftSize / 2 + 1;
    static constexpr int kFineBands = 128;
    static constexpr int kImageBands = 512;
    static constexpr int kMaxColumns = 2048;
    // Bins per band where each block's bins are held against their band's median.
    static constexpr int kDipBins = 32;
    static constexpr int kDipBands = (kBins - 1) / kDipBins;
    static constexpr int kDipStride = 8;
    // Dips are counted from here up, where encoders short of bits start to spare them.
    static constexpr double kDipFromHz = 2000;
    // A block under this level (dB of RMS against full scale) is silence.
    static constexpr double kLoudDb = -60.0;
    // The measure takes one block in this many, and only those are
    // transformed when no spectrogram is kept: it is of averages, which a
    // quarter of the blocks give as well, and decoding stays the cost that counts.
    static constexpr int kMeasureStride = 4;
    static_assert(kDipStride % kMeasureStride == 0, "the dips' blocks are among those the measure transforms");

    // Every block is transformed when the columns are kept.
    explicit Spectrum(bool keepColumns = false);
    ~Spectrum() override;
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    void Rate(int32_t sampleRate) override;
    void Samples(const float* mono, size_t count) override;
    // The columns' last partial column is kept; a partial block is not.
    void Finish();

    int32_t SampleRate() const { return rate_; }
    int64_t Blocks() const { return blocks_; }
    int64_t LoudBlocks() const { return loudBlocks_; }
    double BinHz() const { return rate_ > 0 ? static_cast<double>(rate_) / kFftSize : 0; }
    // The mean power of each bin over the loud blocks, in dB against a
    // full-scale sine; empty without a loud block.
    std::vector<double> MeanDb() const;
    // Of each loud block, the power of kFineBands equal bands (linear,
    // against a full-scale sine).
    const std::vector<float>& FineBands() const { return fine_; }
    // Of one loud block in kDipStride, for each of kDipBands bands: its mean power
    // (linear) and how many of its bins lie 20 dB under its median bin
    // (none counted under kDipFromHz).
    const std::vector<float>& DipBandPower() const { return dipPower_; }
    const std::vector<uint8_t>& DipCounts() const { return dips_; }
    const SpectrogramColumns& Columns() const { return columns_; }

private:
    void Block();
    void PushColumn();

    struct Fft;
    Fft* fft_;
    bool keepColumns_;
    int stride_;
    int32_t rate_ = 0;
    std::vector<float> window_, block_;
    size_t filled_ = 0;
    int64_t seen_ = 0, blocks_ = 0, loudBlocks_ = 0;
    std::vector<double> power_, meanPower_;
    std::vector<float> fine_;
    std::vector<float> dipPower_;
    std::vector<uint8_t> dips_;
    std::vector<double> column_;
    int64_t inColumn_ = 0;
    SpectrogramColumns columns_;
};

}  // namespace sondeur::audio
