// Test support: files whose pictures claim far more than they hold, each a
// few KB, as fuzzing and hand-made hostile files found them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sondeur::test {

struct PictureBomb {
    std::string what;
    std::string fileName;  // its extension picks the analysis
    std::vector<uint8_t> file;
    bool decodes;  // within the bound: the picture still decodes
    int width = 0, height = 0;  // what the decoded picture measures then
};

// The bombs: JPEG headers (baseline and progressive), a complete PNG and a
// BMP header beyond the bound, twenty of them in one file, one through an
// ASF value; and pictures at the bound that claim what their data lacks.
std::vector<PictureBomb> PictureBombs();

// A JPEG of 16 x 16 pixels whose frame header claims width x height: its
// data ends after the first rows.
enum class JpegCoding { Baseline, Progressive, Arithmetic };
std::vector<uint8_t> JpegClaiming(int width, int height, JpegCoding coding);

// A complete grey PNG of 1 bit a pixel, every pixel black, made row by row
// so that its size does not cost its pixels.
std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height);

// An MP3 file whose ID3v2.3 tag holds one APIC frame per picture.
std::vector<uint8_t> Mp3WithPictures(const std::string& mime, const std::vector<std::vector<uint8_t>>& pictures);

// An MP3 file of `count` APIC frames, each holding the same 1 x 1 PNG.
std::vector<uint8_t> Mp3WithTinyPictures(size_t count);

}  // namespace sondeur::test
