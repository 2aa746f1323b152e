#include "audio/Spectrum.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include <kiss_fftr.h>

namespace sondeur::audio {

namespace {

// A full-scale sine through the Hann window peaks at N/4 in its bin.
constexpr double kFullScale = (Spectrum::kFftSize / 4.0) * (Spectrum::kFftSize / 4.0);

double Db(double power) { return 10.0 * std::log10(power + 1e-30); }

// A bin 20 dB under its band's median is a dip.
constexpr double kDipShare = 0.01;

}  // namespace

struct Spectrum::Fft {
    kiss_fftr_cfg cfg = nullptr;
    std::vector<kiss_fft_cpx> out = std::vector<kiss_fft_cpx>(kBins);
};

Spectrum::Spectrum(bool keepColumns)
    : fft_(new Fft), keepColumns_(keepColumns), stride_(keepColumns ? 1 : kMeasureStride) {
    fft_->cfg = kiss_fftr_alloc(kFftSize, 0, nullptr, nullptr);
    window_.resize(kFftSize);
    for (int i = 0; i < kFftSize; ++i)
        window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / kFftSize));
    block_.resize(kFftSize);
    power_.resize(kBins);
    meanPower_.assign(kBins, 0.0);
    columns_.bands = kImageBands;
    columns_.blockSamples = kFftSize * stride_;
    column_.assign(kImageBands, 0.0);
}

Spectrum::~Spectrum() {
    kiss_fftr_free(fft_->cfg);
    delete fft_;
}

void Spectrum::Rate(int32_t sampleRate) {
    // The first rate stands: a stream whose rate changes midway is measured
    // in the first one's bins (the walk reports the change).
    if (rate_ == 0) rate_ = sampleRate;
    columns_.sampleRate = rate_;
}

void Spectrum::Samples(const float* mono, size_t count) {
    while (count > 0) {
        const size_t take = std::min(count, static_cast<size_t>(kFftSize) - filled_);
        std::copy(mono, mono + take, block_.begin() + static_cast<std::ptrdiff_t>(filled_));
        filled_ += take;
        mono += take;
        count -= take;
        if (filled_ == static_cast<size_t>(kFftSize)) {
            Block();
            filled_ = 0;
        }
    }
}

void Spectrum::Block() {
    if (seen_++ % stride_ != 0) return;
    // The measure takes the same blocks whether a spectrogram is kept or not,
    // so that the window and the report give one ceiling for one file.
    const bool measured = (seen_ - 1) % kMeasureStride == 0;
    double energy = 0;
    for (int i = 0; i < kFftSize; ++i) {
        energy += static_cast<double>(block_[i]) * block_[i];
        block_[i] *= window_[i];
    }
    if (measured) ++blocks_;
    kiss_fftr(fft_->cfg, block_.data(), fft_->out.data());
    for (int k = 0; k < kBins; ++k) {
        const double re = fft_->out[k].r, im = fft_->out[k].i;
        power_[k] = (re * re + im * im) / kFullScale;
    }
    // RMS against a full-scale sine's (1/sqrt 2).
    const bool loud = measured && Db(2.0 * energy / kFftSize) >= kLoudDb;
    if (loud) {
        ++loudBlocks_;
        for (int k = 0; k < kBins; ++k) meanPower_[k] += power_[k];
        constexpr int per = (kBins - 1) / kFineBands;
        for (int b = 0; b < kFineBands; ++b) {
            double sum = 0;
            for (int k = b * per; k < (b + 1) * per; ++k) sum += power_[k];
            fine_.push_back(static_cast<float>(sum / per));
        }
    }
    // The dips on one block in kDipStride of the stream, the same whether
    // a spectrogram is kept or not: their share is an average, and the
    // median of each band is the costliest step of the measure.
    if (loud && (seen_ - 1) % kDipStride == 0) {
        // Bands under kDipFromHz are not looked at: their dips stay uncounted.
        const int dipFrom = static_cast<int>(kDipFromHz / (BinHz() * kDipBins));
        for (int b = 0; b < kDipBands; ++b) {
            const double* bins = power_.data() + b * kDipBins;
            double sum = 0;
            for (int k = 0; k < kDipBins; ++k) sum += bins[k];
            dipPower_.push_back(static_cast<float>(sum / kDipBins));
            uint8_t dips = 0;
            if (b >= dipFrom) {
                std::array<float, kDipBins> sorted;
                std::copy(bins, bins + kDipBins, sorted.begin());
                std::nth_element(sorted.begin(), sorted.begin() + kDipBins / 2, sorted.end());
                const double under = sorted[kDipBins / 2] * kDipShare;
                for (int k = 0; k < kDipBins; ++k) dips += bins[k] < under ? 1 : 0;
            }
            dips_.push_back(dips);
        }
    }
    if (keepColumns_) {
        constexpr int per = (kBins - 1) / kImageBands;
        for (int b = 0; b < kImageBands; ++b) {
            double sum = 0;
            for (int k = b * per; k < (b + 1) * per; ++k) sum += power_[k];
            column_[b] += sum / per;
        }
        if (++inColumn_ == columns_.blocksPerColumn) PushColumn();
    }
}

void Spectrum::PushColumn() {
    if (inColumn_ == 0) return;
    for (int b = 0; b < kImageBands; ++b) {
        columns_.db.push_back(static_cast<float>(Db(column_[b] / static_cast<double>(inColumn_))));
        column_[b] = 0;
    }
    inColumn_ = 0;
    // Too many columns: each pair becomes one, and columns take twice the blocks.
    if (columns_.Columns() >= kMaxColumns) {
        const int64_t n = columns_.Columns() / 2;
        std::vector<float> merged(static_cast<size_t>(n * kImageBands));
        for (int64_t c = 0; c < n; ++c)
            for (int b = 0; b < kImageBands; ++b) {
                const double p = std::pow(10.0, columns_.db[(2 * c) * kImageBands + b] / 10.0) +
                                 std::pow(10.0, columns_.db[(2 * c + 1) * kImageBands + b] / 10.0);
                merged[c * kImageBands + b] = static_cast<float>(Db(p / 2));
            }
        columns_.db = std::move(merged);
        columns_.blocksPerColumn *= 2;
    }
}

void Spectrum::Finish() {
    if (keepColumns_) PushColumn();
}

std::vector<double> Spectrum::MeanDb() const {
    std::vector<double> db;
    if (loudBlocks_ == 0) return db;
    db.resize(kBins);
    for (int k = 0; k < kBins; ++k) db[k] = Db(meanPower_[k] / static_cast<double>(loudBlocks_));
    return db;
}

}  // namespace sondeur::audio
