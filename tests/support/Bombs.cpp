/*
 * Builds media files whose pictures claim large dimensions at little cost in bytes. Most start as
 * a small, properly encoded image whose dimension fields are then overwritten in place; the PNG is
 * instead complete and streamed through zlib. The picture goes into an APIC frame, and that into
 * an MP3 tag or a WMA value. PictureBombs gathers the results with what a decoder is expected to
 * make of each.
 */
#include "support/Bombs.h"

#include <zlib.h>

#include <stdexcept>

#include "support/AsfBuilder.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"

namespace sondeur::test {

namespace {

// Stores the low 16 bits of v, high byte first. The caller must make sure that at + 1 lies inside
// the vector.
void PutBe16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

Bytes Chunk(const char* type, const std::vector<uint8_t>& data) {
    Bytes c;
    c.be32(static_cast<uint32_t>(data.size())).text(type).raw(data);
    // The CRC covers the type and the data but not the length, hence the start at byte 4 and the 4
    // added to the count. For the empty IEND it runs over the type alone.
    const uint32_t crc = static_cast<uint32_t>(crc32(0, c.data().data() + 4, static_cast<uInt>(data.size() + 4)));
    return c.be32(crc);
}

Bytes Apic(const std::string& mime, const std::vector<uint8_t>& picture) {
    return Frame3("APIC", ApicBody(mime, "", picture));
}

// An ASF file whose Extended Content Description holds, in a value named
// "ID3", an ID3v2 tag with the picture. The reader knows such a tag by the
// letters "HS" of the size field that taggers write there, before "APIC".
std::vector<uint8_t> WmaWithPicture(const std::string& mime, const std::vector<uint8_t>& picture) {
    // The frame must follow the size field directly, so that "APIC" comes right after "HS".
    const Bytes tag = Bytes().text("ID3").raw({3, 0, 0, 0, 0, 'H', 'S'}).raw(Apic(mime, picture));
    Bytes values;
    // One descriptor: its name, type and value length, then the tag. The value length has 16 bits,
    // which a JPEG of 16 x 16 pixels fits.
    values.le16(1).raw(AsfString("ID3")).le16(1).le16(static_cast<uint32_t>(tag.size())).raw(tag);
    return AsfFile(AsfObject(AsfExtendedContentDescriptionGuid, values)).data();
}

std::vector<uint8_t> BmpClaiming(int32_t width, int32_t height) {
    std::vector<uint8_t> bmp = EncodeBmp(2, 2, SolidRgb(2, 2, 0, 0, 0));
    // Width and height are little-endian at offsets 18 and 22, after the 14-byte file header and
    // the 4-byte info header size. 26000 is 0x6590, stored as 90 65 00 00. The pixel data stays
    // that of a 2 x 2 image.
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(width) >> (8 * i));
        bmp[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(height) >> (8 * i));
    }
    return bmp;
}

}  // namespace

std::vector<uint8_t> JpegClaiming(int width, int height, JpegCoding coding) {
    const std::vector<uint8_t> rgb = SolidRgb(16, 16, 200, 30, 30);
    std::vector<uint8_t> jpeg = coding == JpegCoding::Progressive  ? EncodeProgressiveJpeg(16, 16, rgb)
                                : coding == JpegCoding::Arithmetic ? EncodeArithmeticJpeg(16, 16, rgb)
                                                                   : EncodeJpeg(16, 16, rgb);
    // The frame header: FF C0 (baseline), C2 (progressive) or C9 (arithmetic),
    // length, precision, height, width.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2 || jpeg[i + 1] == 0xC9)) {
            // Two marker bytes, two of length and one of precision put the height at i + 5 and the
            // width at i + 7. The loop bound keeps i + 8, the last byte written, in range. The
            // scan data still codes 16 x 16 pixels.
            PutBe16(jpeg, i + 5, static_cast<uint32_t>(height));
            PutBe16(jpeg, i + 7, static_cast<uint32_t>(width));
            return jpeg;
        }
    throw std::runtime_error("no frame header in the test JPEG");
}

std::vector<uint8_t> BlackPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> ihdr;
    Bytes h;
    // After the dimensions come bit depth 1 and colour type 0 (grey), then compression, filter and
    // interlace methods, all 0.
    h.be32(width).be32(height).u8(1).u8(0).u8(0).u8(0).u8(0);
    ihdr = h.data();

    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("zlib");
    // A width of 26000 needs 3250 bytes plus the filter byte. The same row is fed for each line,
    // so about 84.5 MB of raw data passes through a buffer of 3251 bytes.
    std::vector<uint8_t> row(1 + (static_cast<size_t>(width) + 7) / 8, 0);  // filter 0, then black
    std::vector<uint8_t> out(1 << 16), idat;
    // A full output buffer means deflate may hold more, so it is called again. When the loop ends
    // without a flush, the row has been consumed and next_in may be set anew; with Z_FINISH it
    // goes on until the stream's end is written.
    auto drain = [&](int flush) {
        int rc;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            rc = deflate(&z, flush);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    };
    for (uint32_t y = 0; y < height; ++y) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        drain(Z_NO_FLUSH);
    }
    drain(Z_FINISH);
    deflateEnd(&z);

    Bytes png;
    png.raw({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    png.raw(Chunk("IHDR", ihdr)).raw(Chunk("IDAT", idat)).raw(Chunk("IEND", {}));
    return png.data();
}

std::vector<uint8_t> Mp3WithPictures(const std::string& mime, const std::vector<std::vector<uint8_t>>& pictures) {
    Bytes frames;
    for (const auto& p : pictures) frames.raw(Apic(mime, p));
    return Id3v2File(Id3v2Tag(3, frames)).data();
}

std::vector<uint8_t> Mp3WithTinyPictures(size_t count) {
    PngSpec s;
    s.rows = {10, 20, 30};
    // The frame is encoded once and copied, so a large count costs no more encoding. A count of 0
    // gives a tag without frames.
    const Bytes frame = Apic("image/png", EncodePng(s));
    Bytes frames;
    for (size_t i = 0; i < count; ++i) frames.raw(frame);
    return Id3v2File(Id3v2Tag(3, frames)).data();
}

std::vector<PictureBomb> PictureBombs() {
    // 26000 x 26000 is 676 million pixels, some 2 GB at 3 bytes each. This one JPEG serves the
    // single, the twentyfold and the WMA case.
    const std::vector<uint8_t> jpeg = JpegClaiming(26000, 26000, JpegCoding::Baseline);
    // Entries that must not decode leave width and height at 0. Of those that must, 8192 x 8192 is
    // 67,108,864 pixels, while the progressive 5792 x 5792 is 33,547,264, just under half of that.
    std::vector<PictureBomb> bombs = {
        {"baseline JPEG claiming 26000 x 26000", "jpeg.mp3", Mp3WithPictures("image/jpeg", {jpeg}), false},
        {"progressive JPEG claiming 26000 x 26000", "progressive.mp3",
         Mp3WithPictures("image/jpeg", {JpegClaiming(26000, 26000, JpegCoding::Progressive)}), false},
        {"complete 1-bit PNG of 26000 x 26000", "png.mp3", Mp3WithPictures("image/png", {BlackPng(26000, 26000)}),
         false},
        {"20 JPEGs claiming 26000 x 26000", "twenty.mp3",
         Mp3WithPictures("image/jpeg", std::vector<std::vector<uint8_t>>(20, jpeg)), false},
        {"JPEG claiming 26000 x 26000 in a WMA value", "jpeg.wma", WmaWithPicture("image/jpeg", jpeg), false},
        {"BMP claiming 26000 x 26000", "bmp.mp3", Mp3WithPictures("image/bmp", {BmpClaiming(26000, 26000)}), false},
        // At the bound: they decode, and what their data lacks costs nothing.
        {"baseline JPEG claiming 8192 x 8192", "jpeg-bound.mp3",
         Mp3WithPictures("image/jpeg", {JpegClaiming(8192, 8192, JpegCoding::Baseline)}), true, 8192, 8192},
        {"progressive JPEG claiming 5792 x 5792", "progressive-bound.mp3",
         Mp3WithPictures("image/jpeg", {JpegClaiming(5792, 5792, JpegCoding::Progressive)}), true, 5792, 5792},
        // Arithmetic decoding does not say where its data ran out: every row
        // is computed, within the bound.
        {"arithmetic-coded JPEG claiming 8192 x 8192", "arithmetic-bound.mp3",
         Mp3WithPictures("image/jpeg", {JpegClaiming(8192, 8192, JpegCoding::Arithmetic)}), true, 8192, 8192},
        {"complete 1-bit PNG of 7000 x 7000", "png-bound.mp3", Mp3WithPictures("image/png", {BlackPng(7000, 7000)}),
         true, 7000, 7000},
    };
    return bombs;
}

}  // namespace sondeur::test
