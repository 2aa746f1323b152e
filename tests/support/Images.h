// Test support: small pictures encoded in the test itself, with libpng,
// libjpeg and by hand for BMP, so a test shows the pixels that matter.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sondeur::test {

struct PngSpec {
    int width = 1, height = 1;
    int colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha
    int bitDepth = 8;
    bool interlaced = false;
    // The rows as the file stores them: packed below 8 bits, samples of 16
    // bits high byte first.
    std::vector<uint8_t> rows;
    std::vector<std::array<uint8_t, 3>> palette;
    std::vector<uint8_t> paletteAlpha;              // tRNS of a palette image
    std::optional<std::array<uint16_t, 3>> trnsKey;  // tRNS of grey (first value) or RGB
};

std::vector<uint8_t> EncodePng(const PngSpec& spec);

// Rewrites the size in the IHDR chunk of an encoded PNG, with its CRC.
void SetPngSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height);

// `rgb` holds width x height pixels, top row first, red, green, blue each.
std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgb);
// The same as a progressive JPEG (libjpeg's usual scans).
std::vector<uint8_t> EncodeProgressiveJpeg(int width, int height, const std::vector<uint8_t>& rgb);
// The same with arithmetic coding rather than Huffman's.
std::vector<uint8_t> EncodeArithmeticJpeg(int width, int height, const std::vector<uint8_t>& rgb);
// The same with four samples a pixel, stored as given, with or without the
// Adobe marker that tells a reader the samples are inverted.
std::vector<uint8_t> EncodeCmykJpeg(int width, int height, const std::vector<uint8_t>& cmyk, bool adobeMarker);
// A 24-bit uncompressed BMP, rows stored bottom-up as the format wants.
std::vector<uint8_t> EncodeBmp(int width, int height, const std::vector<uint8_t>& rgb);

// width x height pixels of one colour.
// A JPEG of that size, grown to `totalBytes` by bytes after its end marker,
// which decoders pass over: today's covers weigh megabytes.
std::vector<uint8_t> PaddedJpeg(int width, int height, size_t totalBytes);
std::vector<uint8_t> SolidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b);

}  // namespace sondeur::test
