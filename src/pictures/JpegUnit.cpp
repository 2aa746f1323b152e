#include "pictures/JpegUnit.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace sondeur {

namespace {

// libjpeg ends the process on an error unless told otherwise: its errors
// come back here by a long jump instead. Only plain data lives in the frames
// that the jump passes over.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// Warnings (a truncated file, for one) stay quiet; the picture shows what was decoded.
void OnJpegMessage(j_common_ptr) {}

bool StartJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, FILE* stream) {
    if (setjmp(errors->jump)) return false;
    jpeg_create_decompress(cinfo);
    jpeg_stdio_src(cinfo, stream);
    jpeg_read_header(cinfo, TRUE);
    // libjpeg turns no CMYK picture into RGB: those come as CMYK and are converted here.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Photoshop, and most programs after it, store CMYK inverted (255 for no ink)
// and say so with an Adobe marker.
void CmykToRgb(const JSAMPLE* cmyk, uint8_t* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned c = inverted ? cmyk[i] : 255u - cmyk[i];
            rgb[i] = static_cast<uint8_t>(c * k / 255);
        }
    }
}

bool DecodeJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, uint8_t* rgb) {
    if (setjmp(errors->jump)) return false;
    jpeg_start_decompress(cinfo);
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    if (cinfo->output_components != (cmyk ? 4 : 3)) return false;
    const size_t stride = static_cast<size_t>(cinfo->output_width) * 3;
    // The CMYK row lives in libjpeg's own pool, released with the decoder.
    JSAMPARRAY cmykRow = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                            cinfo->output_width * 4, 1)
                              : nullptr;
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* out = rgb + cinfo->output_scanline * stride;
        JSAMPROW row = cmyk ? cmykRow[0] : out;
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
        if (cmyk) CmykToRgb(row, out, cinfo->output_width, cinfo->saw_Adobe_marker);
    }
    return true;
}

// Released on every way out, a failed allocation of the bitmap included.
struct JpegDecoder {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    JpegDecoder() {
        cinfo.err = jpeg_std_error(&errors.mgr);
        errors.mgr.error_exit = OnJpegError;
        errors.mgr.output_message = OnJpegMessage;
    }
    ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

}  // namespace

bool LoadJpegFile(const std::string& path, TBitmap& bitmap) {
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!stream) return false;
    JpegDecoder d;
    if (!StartJpeg(&d.cinfo, &d.errors, stream.get()) || !BitmapFits(d.cinfo.output_width, d.cinfo.output_height))
        return false;
    TBitmap decoded = WhiteBitmap(static_cast<int32_t>(d.cinfo.output_width), static_cast<int32_t>(d.cinfo.output_height));
    if (!DecodeJpeg(&d.cinfo, &d.errors, decoded.Rgb.data())) return false;
    bitmap = std::move(decoded);
    return true;
}

}  // namespace sondeur
