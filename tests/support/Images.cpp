/*
 * Builds small PNG, JPEG and BMP pictures in memory from pixels the caller supplies, and returns
 * each as the bytes of a complete file. PNG goes through libpng, whose errors come back as a long
 * jump, so one function holds the jump target while its caller owns the buffers. The JPEG encoders
 * differ only in the flags they pass to one shared routine, and BMP is laid out byte by byte. No
 * state is kept between calls.
 */
#include "support/Images.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h needs FILE declared before it.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace sondeur::test {

namespace {

// libpng hands over its output in pieces; the vector comes back through the pointer given to
// png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports an error by jumping back to the setjmp line, which then returns false. The jump
// runs no C++ destructors, so this function keeps no objects of its own and works on raw pointers
// to what EncodePng owns.
bool WritePng(png_structp png, png_infop info, const PngSpec* s, png_colorp palette, png_color_16p key,
              png_bytepp rows, std::vector<uint8_t>* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, s->width, s->height, s->bitDepth, s->colorType,
                 s->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s->palette.empty()) png_set_PLTE(png, info, palette, static_cast<int>(s->palette.size()));
    if (!s->paletteAlpha.empty())
        png_set_tRNS(png, info, s->paletteAlpha.data(), static_cast<int>(s->paletteAlpha.size()), nullptr);
    if (key) png_set_tRNS(png, info, nullptr, 0, key);
    // The palette and transparency must be set by now: this call writes the chunks that stand
    // before the image data.
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

void PutBe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngSpec& s) {
    const int channels = s.colorType == 2 ? 3 : s.colorType == 4 ? 2 : s.colorType == 6 ? 4 : 1;
    // Bits rounded up to whole bytes: 3 palette pixels of 4 bits take (12 + 7) / 8 = 2 bytes.
    const size_t rowBytes = (static_cast<size_t>(s.width) * channels * s.bitDepth + 7) / 8;
    if (s.rows.size() != rowBytes * s.height) throw std::invalid_argument("PngSpec: rows of the wrong size");
    std::vector<png_bytep> rows(s.height);
    for (int y = 0; y < s.height; ++y) rows[y] = const_cast<png_bytep>(s.rows.data()) + y * rowBytes;
    std::vector<png_color> palette;
    for (const auto& c : s.palette) palette.push_back({c[0], c[1], c[2]});
    png_color_16 key{};
    if (s.trnsKey) {
        // Grey and red both take the first value; libpng uses the fields that suit the colour
        // type.
        key.gray = (*s.trnsKey)[0];
        key.red = (*s.trnsKey)[0];
        key.green = (*s.trnsKey)[1];
        key.blue = (*s.trnsKey)[2];
    }
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    bool ok = WritePng(png, info, &s, palette.data(), s.trnsKey ? &key : nullptr, rows.data(), &out);
    // Released before the throw, so a failed write frees the structures too.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("libpng could not write the test picture");
    return out;
}

void SetPngSize(std::vector<uint8_t>& png, uint32_t width, uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), 13 data bytes, CRC over type and data.
    PutBe32(png, 16, width);
    PutBe32(png, 20, height);
    // The CRC covers the 4 type bytes and 13 data bytes from offset 12, and so ends at 29, where
    // it is stored. It must come after both sizes are written.
    PutBe32(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
}

namespace {
std::vector<uint8_t> Jpeg(int width, int height, const std::vector<uint8_t>& samples, bool cmyk, bool adobeMarker,
                          bool progressive = false, bool arithmetic = false) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = cmyk ? 4 : 3;
    c.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on the input colour space and component count, so those are set first.
    // The marker, quality, progression and arithmetic settings come after, since this call would
    // overwrite them.
    jpeg_set_defaults(&c);
    if (cmyk) c.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    c.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        // The library advances next_scanline with each row written; in an RGB picture 4 pixels
        // wide, row 2 starts at byte 2 * 4 * 3 = 24.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data()) + c.next_scanline * width * c.input_components;
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The buffer and its size are final only after jpeg_finish_compress. The library allocated it
    // and leaves it to the caller, hence the copy and the free below.
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}
}  // namespace

std::vector<uint8_t> EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgb) {
    return Jpeg(width, height, rgb, false, false);
}

std::vector<uint8_t> EncodeProgressiveJpeg(int width, int height, const std::vector<uint8_t>& rgb) {
    return Jpeg(width, height, rgb, false, false, true);
}

std::vector<uint8_t> EncodeArithmeticJpeg(int width, int height, const std::vector<uint8_t>& rgb) {
    return Jpeg(width, height, rgb, false, false, false, true);
}

std::vector<uint8_t> EncodeCmykJpeg(int width, int height, const std::vector<uint8_t>& cmyk, bool adobeMarker) {
    return Jpeg(width, height, cmyk, true, adobeMarker);
}

std::vector<uint8_t> EncodeBmp(int width, int height, const std::vector<uint8_t>& rgb) {
    // Rows are padded to a multiple of 4 bytes: 2 pixels give (6 + 3) & ~3 = 8, 3 pixels give 12.
    const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t dataSize = stride * height;
    // 54 is the 14-byte file header plus the 40-byte info header; fields not set below, such as
    // the compression, stay 0.
    std::vector<uint8_t> b(54 + dataSize, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    le32(2, static_cast<uint32_t>(b.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, static_cast<uint32_t>(width));
    le32(22, static_cast<uint32_t>(height));
    b[26] = 1;   // planes
    b[28] = 24;  // bits per pixel
    le32(34, dataSize);
    for (int y = 0; y < height; ++y) {
        // The top row goes last in the file, and each pixel is turned from red, green, blue to
        // blue, green, red.
        uint8_t* row = b.data() + 54 + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
            row[x * 3] = p[2];
            row[x * 3 + 1] = p[1];
            row[x * 3 + 2] = p[0];
        }
    }
    return b;
}

std::vector<uint8_t> SolidRgb(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px;
    px.reserve(static_cast<size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) px.insert(px.end(), {r, g, b});
    return px;
}

}  // namespace sondeur::test

namespace sondeur::test {

std::vector<uint8_t> PaddedJpeg(int width, int height, size_t totalBytes) {
    std::vector<uint8_t> jpeg = EncodeJpeg(width, height, SolidRgb(width, height, 40, 90, 160));
    // Only ever grows: a picture already longer than totalBytes comes back whole, since cutting it
    // would lose image data.
    if (jpeg.size() < totalBytes) jpeg.resize(totalBytes, 0);
    return jpeg;
}

}  // namespace sondeur::test
