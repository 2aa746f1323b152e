#include "pictures/JpegUnit.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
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

// Warnings (damaged or truncated scan data, for one) stay quiet: libjpeg
// decodes on, and the picture shows what was decoded.
void OnJpegMessage(j_common_ptr) {}

// The picture's bytes, and how far down its rows the data reached. When the
// data ends before the first scan has covered the picture, the rows below
// the last one it reached hold nothing: they are not computed at all.
struct JpegSource {
    jpeg_source_mgr pub;
    bool ended;
    JDIMENSION rowsHeld;
};

void NoSourceAction(j_decompress_ptr) {}

boolean SourceEnded(j_decompress_ptr cinfo) {
    static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    if (!src->ended) {
        src->ended = true;
        const JDIMENSION rowsPerIMcu = static_cast<JDIMENSION>(cinfo->max_v_samp_factor) * DCTSIZE;
        src->rowsHeld = cinfo->input_scan_number <= 1 ? (cinfo->input_iMCU_row + 1) * rowsPerIMcu : ~JDIMENSION{0};
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // As libjpeg's own sources do: an end of image, so the decoder stops.
    src->pub.next_input_byte = kEndOfImage;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void SkipSource(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (static_cast<size_t>(count) > src->bytes_in_buffer) {
        count -= static_cast<long>(src->bytes_in_buffer);
        SourceEnded(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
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

bool ReadJpegHeader(jpeg_decompress_struct* cinfo, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_read_header(cinfo, TRUE);
    // libjpeg turns no CMYK picture into RGB: those come as CMYK and are converted here.
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// A picture of several scans (progressive ones, for one) is held whole as
// coefficients, two bytes each, before any row comes out: that buffer is
// bounded as the pixels are.
bool FitsTheBound(const jpeg_decompress_struct& cinfo) {
    if (!PictureFits(cinfo.output_width, cinfo.output_height)) return false;
    if (!jpeg_has_multiple_scans(const_cast<jpeg_decompress_struct*>(&cinfo))) return true;
    int64_t coefficients = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const int64_t across = (comp.width_in_blocks + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const int64_t down = (comp.height_in_blocks + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        coefficients += across * down * DCTSIZE2;
    }
    return coefficients <= MaxPicturePixelBytes / static_cast<int64_t>(sizeof(JCOEF));
}

// After this, nothing but the rows is left to decode, and no row can fail:
// libjpeg reports damaged scan data as warnings, and a picture of several
// scans has read them all here. So the verdict is known without a pixel.
bool StartJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_start_decompress(cinfo);
    return cinfo->output_components == (cinfo->out_color_space == JCS_CMYK ? 4 : 3);
}

bool ReadJpegRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, const JpegSource* src, uint8_t* rgb) {
    if (setjmp(errors->jump)) return false;
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const size_t stride = static_cast<size_t>(cinfo->output_width) * 3;
    // The CMYK row lives in libjpeg's own pool, released with the decoder.
    JSAMPARRAY cmykRow = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                            cinfo->output_width * 4, 1)
                              : nullptr;
    while (cinfo->output_scanline < std::min(cinfo->output_height, src->ended ? src->rowsHeld : ~JDIMENSION{0})) {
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
    JpegSource source{};
    JpegDecoder(const uint8_t* data, size_t size) {
        cinfo.err = jpeg_std_error(&errors.mgr);
        errors.mgr.error_exit = OnJpegError;
        errors.mgr.output_message = OnJpegMessage;
        jpeg_create_decompress(&cinfo);
        source.pub.next_input_byte = data;
        source.pub.bytes_in_buffer = size;
        source.pub.init_source = NoSourceAction;
        source.pub.fill_input_buffer = SourceEnded;
        source.pub.skip_input_data = SkipSource;
        source.pub.resync_to_restart = jpeg_resync_to_restart;
        source.pub.term_source = NoSourceAction;
        cinfo.src = &source.pub;
    }
    ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    JpegDecoder d(data, size);
    if (!ReadJpegHeader(&d.cinfo, &d.errors) || !FitsTheBound(d.cinfo) || !StartJpeg(&d.cinfo, &d.errors))
        return false;
    const auto width = static_cast<int32_t>(d.cinfo.output_width);
    const auto height = static_cast<int32_t>(d.cinfo.output_height);
    if (!pixels) {
        bitmap = SizeOnly(width, height);
        return true;
    }
    TBitmap decoded = WhiteBitmap(width, height);
    if (!ReadJpegRows(&d.cinfo, &d.errors, &d.source, decoded.Rgb.data())) return false;
    bitmap = std::move(decoded);
    return true;
}

}  // namespace sondeur
