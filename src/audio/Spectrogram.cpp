/*
 * Paints a spectrogram's columns into an RGB bitmap with its axes, marks and colour scale.
 * RenderSpectrogram fixes the picture's size from the columns, then paints in layers: the plot,
 * the frequency and time ticks, the dashed lines and the scale, so that later layers cover earlier
 * ones. LevelColour colours both the plot and the scale, which keeps the two in agreement. Pixels
 * go through Canvas, which drops those outside the bitmap, so a label too long for its margin is
 * cut.
 */
#include "audio/Spectrogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace sondeur::audio {

namespace {

// Black through violet, red, orange and yellow to white: each step of
// level is told apart, in colour and in brightness.
struct Stop {
    // Must rise strictly from 0 to 1 along the table: LevelColour divides by the distance between
    // two neighbours.
    double at;
    uint8_t r, g, b;
};
constexpr Stop kStops[] = {
    {0.00, 0, 0, 0},     {0.20, 40, 0, 90},     {0.40, 140, 0, 130}, {0.60, 230, 40, 40},
    {0.75, 250, 140, 0}, {0.90, 255, 230, 60}, {1.00, 255, 255, 255},
};

// Digits and the few letters of the scales, 5 x 7, rows top first.
struct Glyph {
    char c;
    // Bit 4 of a row is its leftmost pixel and bit 0 its rightmost, as Canvas::Text reads them.
    uint8_t rows[7];
};
// A character absent from this table leaves a blank of the usual width, so a label with a new
// letter needs its glyph here.
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},   {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},  {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},    {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'-', {0, 0, 0, 31, 0, 0, 0}},    {'.', {0, 0, 0, 0, 0, 12, 12}},
    {'k', {16, 16, 18, 20, 24, 20, 18}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'z', {0, 0, 31, 2, 4, 8, 31}},
    {'s', {0, 0, 15, 16, 14, 1, 30}},    {'d', {1, 1, 13, 19, 17, 17, 15}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
};

// Margins around the plot in pixels, and the width of the colour bar; the left one holds the
// frequency labels, the bottom one the times, the right one the scale's levels.
constexpr int kLeft = 44, kTop = 8, kBottom = 22, kBar = 14, kRight = 60;
constexpr int kMinWidth = 600;

struct Canvas {
    TBitmap& b;
    void Set(int x, int y, const uint8_t rgb[3]) {
        if (x < 0 || y < 0 || x >= b.Width || y >= b.Height) return;
        // The cast comes before the product so that the offset is computed in size_t, not in int.
        uint8_t* p = &b.Rgb[(static_cast<size_t>(y) * b.Width + x) * 3];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
    }
    // x and y give the top left corner of the first character; unlit pixels are left as they were.
    void Text(int x, int y, std::string_view s, const uint8_t rgb[3]) {
        for (char c : s) {
            for (const Glyph& g : kGlyphs)
                if (g.c == c)
                    for (int row = 0; row < 7; ++row)
                        for (int col = 0; col < 5; ++col)
                            if (g.rows[row] >> (4 - col) & 1) Set(x + col, y + row, rgb);
            x += 6;
        }
    }
};

// Six pixels a character, less the gap after the last: "10s" takes 17.
int TextWidth(std::string_view s) { return static_cast<int>(s.size()) * 6 - 1; }

}  // namespace

void LevelColour(double db, uint8_t rgb[3]) {
    // -60 dB gives t = 0.5, halfway between the stops at 0.40 and 0.60, hence the colour 185, 20,
    // 85.
    double t = (db - kSpectrogramFloorDb) / -kSpectrogramFloorDb;
    // The test for finite values comes first because clamp lets a NaN through; such a level is
    // drawn black.
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    // Starting at 1 and stopping at the last stop keeps both i - 1 and i inside the table.
    size_t i = 1;
    while (i + 1 < std::size(kStops) && kStops[i].at < t) ++i;
    const Stop& a = kStops[i - 1];
    const Stop& z = kStops[i];
    const double u = (t - a.at) / (z.at - a.at);
    rgb[0] = static_cast<uint8_t>(std::lround(a.r + (z.r - a.r) * u));
    rgb[1] = static_cast<uint8_t>(std::lround(a.g + (z.g - a.g) * u));
    rgb[2] = static_cast<uint8_t>(std::lround(a.b + (z.b - a.b) * u));
}

TBitmap RenderSpectrogram(const SpectrogramColumns& columns, const SpectrogramMarks& marks,
                          SpectrogramLayout* layout) {
    const int64_t n = columns.Columns();
    const int plotW = static_cast<int>(std::max<int64_t>(kMinWidth, n));
    const int plotH = columns.bands > 0 ? columns.bands : Spectrum::kImageBands;
    TBitmap b;
    b.Width = kLeft + plotW + 8 + kBar + kRight;
    b.Height = kTop + plotH + kBottom;
    b.Rgb.assign(static_cast<size_t>(b.Width) * b.Height * 3, 0x20);
    Canvas c{b};
    // The caller may pass null when it has no need to map positions back to columns.
    if (layout) *layout = {kLeft, kTop, plotW, plotH};
    const uint8_t text[3] = {230, 230, 230}, tick[3] = {150, 150, 150};

    // The columns, stretched to the plot's width when they are fewer.
    for (int x = 0; x < plotW; ++x) {
        // Nearest column to the left, without blending: with 150 columns on 600 pixels, x = 0 to 3
        // show column 0 and x = 599 shows column 149. With no columns, -1 leaves the plot black.
        const int64_t col = n > 0 ? std::min<int64_t>(n - 1, static_cast<int64_t>(x) * n / plotW) : -1;
        for (int y = 0; y < plotH; ++y) {
            uint8_t rgb[3] = {0, 0, 0};
            // Bands are stored lowest first within a column while y grows downwards, so the row is
            // flipped.
            if (col >= 0) LevelColour(columns.db[static_cast<size_t>(col * columns.bands + (plotH - 1 - y))], rgb);
            c.Set(kLeft + x, kTop + y, rgb);
        }
    }
    const double nyquist = columns.sampleRate / 2.0;
    // 0 Hz falls on the plot's last row and the Nyquist frequency on its first. It divides by
    // nyquist, so callers check that it is positive.
    auto yOf = [&](double hz) { return kTop + plotH - 1 - static_cast<int>(std::lround(hz / nyquist * (plotH - 1))); };
    // Frequency ticks every 2 kHz (every 1 kHz below 8 kHz of band), and the Nyquist frequency at the top.
    if (nyquist > 0) {
        const double step = nyquist > 8000 ? 2000 : 1000;
        // Stopping half a step short leaves room for the Nyquist label: at 22050 Hz the last
        // regular tick is 20 kHz, at 24000 Hz it is 22 kHz.
        for (double hz = 0; hz < nyquist - step / 2; hz += step) {
            const int y = yOf(hz);
            for (int x = kLeft - 4; x < kLeft; ++x) c.Set(x, y, tick);
            char label[16];
            std::snprintf(label, sizeof label, "%g", hz / 1000);
            c.Text(kLeft - 6 - TextWidth(label), y - 3, label, text);
        }
        char top[16];
        std::snprintf(top, sizeof top, "%.2f", nyquist / 1000);
        for (int x = kLeft - 4; x < kLeft; ++x) c.Set(x, kTop, tick);
        c.Text(kLeft - 6 - TextWidth(top), kTop, top, text);
        c.Text(2, kTop + plotH + 8, "kHz", text);
    }
    // Time ticks: a round step that leaves room for the labels.
    const double seconds = columns.sampleRate > 0 ? static_cast<double>(n * columns.blocksPerColumn) *
                                                        columns.blockSamples / columns.sampleRate
                                                  : 0;
    if (seconds > 0) {
        static constexpr double kSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200, 1800, 3600};
        double step = kSteps[std::size(kSteps) - 1];
        for (double s : kSteps)
            if (plotW * s / seconds >= 60) {
                // The first step at least 60 pixels wide is taken: 200 seconds on 600 pixels need
                // 20 or more, so 30. A longer recording than the table provides for keeps the
                // hour.
                step = s;
                break;
            }
        for (double t = 0; t <= seconds; t += step) {
            const int x = kLeft + static_cast<int>(std::lround(t / seconds * (plotW - 1)));
            for (int y = kTop + plotH; y < kTop + plotH + 4; ++y) c.Set(x, y, tick);
            char label[16];
            std::snprintf(label, sizeof label, "%gs", t);
            // Centred under its tick, but pushed left if it would pass the picture's right edge.
            c.Text(std::min(x - TextWidth(label) / 2, b.Width - TextWidth(label)), kTop + plotH + 7, label, text);
        }
    }
    // The lines, dashed so that the sound under them shows.
    auto line = [&](double hz, const uint8_t rgb[3]) {
        // A mark outside the band is skipped, not drawn at the edge, where it would give a false
        // frequency.
        if (nyquist <= 0 || hz <= 0 || hz > nyquist) return;
        const int y = yOf(hz);
        for (int x = 0; x < plotW; ++x)
            if (x % 8 < 5) c.Set(kLeft + x, y, rgb);
    };
    const uint8_t ceilingColour[3] = {0, 255, 120}, lowpassColour[3] = {80, 200, 255};
    // The ceiling comes second, so it stays visible when both fall on the same row.
    if (marks.lowpassHz) line(*marks.lowpassHz, lowpassColour);
    if (marks.ceilingHz) line(*marks.ceilingHz, ceilingColour);
    // The colour scale, 0 dB at the top, a tick every 20 dB.
    const int barX = kLeft + plotW + 8;
    for (int y = 0; y < plotH; ++y) {
        uint8_t rgb[3];
        // Runs from 0 dB on the first row to the floor on the last, the same span as the ticks
        // below.
        LevelColour(kSpectrogramFloorDb * y / (plotH - 1), rgb);
        for (int x = barX; x < barX + kBar; ++x) c.Set(x, kTop + y, rgb);
    }
    for (int db = 0; db >= static_cast<int>(kSpectrogramFloorDb); db -= 20) {
        // Both values are negative or zero, so the quotient is the share of the height: -20 dB
        // lies a sixth of the way down.
        const int y = kTop + static_cast<int>(std::lround(db / kSpectrogramFloorDb * (plotH - 1)));
        for (int x = barX + kBar; x < barX + kBar + 3; ++x) c.Set(x, y, tick);
        char label[16];
        std::snprintf(label, sizeof label, "%d", db);
        c.Text(barX + kBar + 5, y - 3, label, text);
    }
    c.Text(barX + kBar + 5, kTop + plotH + 7, "dB", text);
    return b;
}

}  // namespace sondeur::audio
