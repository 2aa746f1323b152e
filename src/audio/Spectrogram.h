// The spectrogram as a picture: time across, frequency up to the Nyquist
// frequency at the top, the level in dB as colour with its scale beside,
// and the measured ceiling and the claimed lowpass drawn as lines.
#pragma once
#include <optional>

#include "audio/Spectrum.h"
#include "io/Bitmap.h"

namespace sondeur::audio {

struct SpectrogramMarks {
    std::optional<double> ceilingHz;  // measured
    std::optional<double> lowpassHz;  // what the stream claims
};

// The colour of a level, from kFloorDb (black) to 0 dB (white).
constexpr double kSpectrogramFloorDb = -120.0;
void LevelColour(double db, uint8_t rgb[3]);

// The picture's plot: where the columns lie in it, for a reader of positions.
struct SpectrogramLayout {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

TBitmap RenderSpectrogram(const SpectrogramColumns& columns, const SpectrogramMarks& marks,
                          SpectrogramLayout* layout = nullptr);

}  // namespace sondeur::audio
