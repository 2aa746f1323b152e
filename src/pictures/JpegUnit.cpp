#include "pictures/JpegUnit.h"

#include "pictures/PictureBudget.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace sondeur {

namespace {

// libjpeg ends the process on an error unless told otherwise: its errors
// come back here by a long jump instead. Only plain data lives in the frames
// that the jump passes over.
//
// Where the picture's data ends is kept here too. A scan whose data runs out
// before the picture does (libjpeg says so with a warning, exactly when it
// needs the missing bits) reaches only the rows above where it stopped; when
// every scan has, the rows below the lowest reached hold nothing and are not
// computed at all: they keep the bitmap's white.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    int shortScans;
    int lastShortScan;
    JDIMENSION rowsReached;
    bool ranOut;  // wanted bytes past the first ones it was given (PrefixEnded)
};

void OnJpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

// Warnings (damaged or truncated scan data, for one) stay quiet: libjpeg
// decodes on, and the picture shows what was decoded.
void OnJpegMessage(j_common_ptr) {}

void OnJpegNotice(j_common_ptr common, int level) {
    auto* errors = reinterpret_cast<JpegErrors*>(common->err);
    if (level >= 0 || errors->mgr.msg_code != JWRN_HIT_MARKER || !common->is_decompressor) return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    // At a restart marker the next interval of the same scan follows.
    if (cinfo->unread_marker >= JPEG_RST0 && cinfo->unread_marker <= JPEG_RST0 + 7) return;
    if (errors->lastShortScan == cinfo->input_scan_number) return;
    errors->lastShortScan = cinfo->input_scan_number;
    ++errors->shortScans;
    const JDIMENSION rowsPerIMcu = static_cast<JDIMENSION>(cinfo->max_v_samp_factor) * DCTSIZE;
    errors->rowsReached = std::max(errors->rowsReached, (cinfo->input_iMCU_row + 1) * rowsPerIMcu);
}

// The rows that hold data, as far as the scans read so far tell. Arithmetic
// decoding does not say where its data ran out: all rows, then.
JDIMENSION RowsHeld(const jpeg_decompress_struct& cinfo, const JpegErrors& errors) {
    if (cinfo.arith_code || errors.shortScans < cinfo.input_scan_number) return cinfo.output_height;
    return std::min(cinfo.output_height, errors.rowsReached);
}

// The picture's bytes; past their end, as libjpeg's own sources do, an end of
// image, so the decoder stops.
boolean SourceEnded(j_decompress_ptr cinfo) {
    static const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = kEndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

// Only the first bytes of the picture were given: the verdict needs more.
boolean PrefixEnded(j_decompress_ptr cinfo) {
    reinterpret_cast<JpegErrors*>(cinfo->err)->ranOut = true;
    ERREXIT(cinfo, JERR_INPUT_EOF);
    return FALSE;
}

void NoSourceAction(j_decompress_ptr) {}

void SkipSource(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (static_cast<size_t>(count) > src->bytes_in_buffer) {
        count -= static_cast<long>(src->bytes_in_buffer);
        (*src->fill_input_buffer)(cinfo);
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

// The bytes of the coefficients of a picture of several scans (progressive
// ones, for one), which is held whole, two bytes each, before any row comes
// out; 0 for a picture of one scan.
int64_t CoefficientBytes(jpeg_decompress_struct& cinfo) {
    if (!jpeg_has_multiple_scans(&cinfo)) return 0;
    int64_t coefficients = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& comp = cinfo.comp_info[c];
        const int64_t across = (comp.width_in_blocks + comp.h_samp_factor - 1) / comp.h_samp_factor * comp.h_samp_factor;
        const int64_t down = (comp.height_in_blocks + comp.v_samp_factor - 1) / comp.v_samp_factor * comp.v_samp_factor;
        coefficients += across * down * DCTSIZE2;
        if (coefficients > MaxPicturePixelBytes) return MaxPicturePixelBytes + 1;
    }
    return coefficients * static_cast<int64_t>(sizeof(JCOEF));
}

// The coefficients count toward the bound.
bool FitsTheBound(jpeg_decompress_struct& cinfo) {
    return PictureFits(cinfo.output_width, cinfo.output_height, CoefficientBytes(cinfo));
}

// What the decoder holds whole: the coefficients, and the bitmap when the
// pixels are wanted. Reserved from the budget of all threads.
int64_t WholeBuffers(jpeg_decompress_struct& cinfo, bool pixels) {
    return CoefficientBytes(cinfo) +
           (pixels ? int64_t{cinfo.output_width} * cinfo.output_height * 3 : 0);
}

// After this, nothing but the rows is left to decode, and no row can fail:
// libjpeg reports damaged scan data as warnings, and a picture of several
// scans has read them all here. So the verdict is known without a pixel.
bool StartJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors) {
    if (setjmp(errors->jump)) return false;
    jpeg_start_decompress(cinfo);
    return cinfo->output_components == (cinfo->out_color_space == JCS_CMYK ? 4 : 3);
}

bool ReadJpegRows(jpeg_decompress_struct* cinfo, JpegErrors* errors, uint8_t* rgb) {
    if (setjmp(errors->jump)) return false;
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const size_t stride = static_cast<size_t>(cinfo->output_width) * 3;
    // The CMYK row lives in libjpeg's own pool, released with the decoder.
    JSAMPARRAY cmykRow = cmyk ? (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                            cinfo->output_width * 4, 1)
                              : nullptr;
    while (cinfo->output_scanline < RowsHeld(*cinfo, *errors)) {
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
    jpeg_source_mgr source{};
    JpegDecoder(const uint8_t* data, size_t size, bool prefix = false) {
        cinfo.err = jpeg_std_error(&errors.mgr);
        errors.mgr.error_exit = OnJpegError;
        errors.mgr.output_message = OnJpegMessage;
        errors.mgr.emit_message = OnJpegNotice;
        jpeg_create_decompress(&cinfo);
        source.next_input_byte = data;
        source.bytes_in_buffer = size;
        source.init_source = NoSourceAction;
        source.fill_input_buffer = prefix ? PrefixEnded : SourceEnded;
        source.skip_input_data = SkipSource;
        source.resync_to_restart = jpeg_resync_to_restart;
        source.term_source = NoSourceAction;
        cinfo.src = &source;
    }
    ~JpegDecoder() { jpeg_destroy_decompress(&cinfo); }
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;
};

// Where the frame header's height and width stand, or 0 when the markers
// before it do not lead there as plainly as libjpeg reads them.
size_t FrameSizeAt(const uint8_t* data, size_t size, const jpeg_decompress_struct& cinfo) {
    size_t at = 2;  // past the start of image
    while (at + 4 <= size) {
        if (data[at] != 0xFF) return 0;
        while (at + 1 < size && data[at + 1] == 0xFF) ++at;  // fill bytes
        if (at + 4 > size) return 0;
        const uint8_t marker = data[at + 1];
        if (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7) {
            at += 2;
            continue;
        }
        const size_t length = size_t{data[at + 2]} << 8 | data[at + 3];
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8 || at + 9 > size) return 0;
            const unsigned height = unsigned{data[at + 5]} << 8 | data[at + 6];
            const unsigned width = unsigned{data[at + 7]} << 8 | data[at + 8];
            return height == cinfo.image_height && width == cinfo.image_width ? at + 5 : 0;
        }
        if (marker == JPEG_EOI || marker == 0xDA || marker == 0x00 || length < 2) return 0;  // no frame before
        at += 2 + length;
    }
    return 0;
}

// The same bytes with the frame header at `at` claiming another size.
std::vector<uint8_t> WithFrameSize(const uint8_t* data, size_t size, size_t at, unsigned height, unsigned width) {
    std::vector<uint8_t> copy(data, data + size);
    copy[at] = static_cast<uint8_t>(height >> 8);
    copy[at + 1] = static_cast<uint8_t>(height);
    copy[at + 2] = static_cast<uint8_t>(width >> 8);
    copy[at + 3] = static_cast<uint8_t>(width);
    return copy;
}

// The verdict without pixels of a picture of several scans, at the cost of
// its bytes rather than of the size its header claims. Whether such a
// picture decodes is told by its markers alone: damaged or missing scan data
// is only warned of, and the decoder goes from marker to marker, past the
// scan data that a smaller frame does not need, in the same order. So the
// same bytes with a frame of at most 16 x 16 come to the same verdict, and
// the decoder holds 16 x 16 coefficients instead of all of them. Nothing
// when the frame header cannot be found plainly.
std::optional<bool> SmallFrameVerdict(const uint8_t* data, size_t size, const jpeg_decompress_struct& cinfo) {
    const size_t at = FrameSizeAt(data, size, cinfo);
    if (at == 0) return std::nullopt;
    std::vector<uint8_t> small = WithFrameSize(data, size, at, std::min(cinfo.image_height, JDIMENSION{16}),
                                               std::min(cinfo.image_width, JDIMENSION{16}));
    JpegDecoder d(small.data(), small.size());
    if (!ReadJpegHeader(&d.cinfo, &d.errors) || !jpeg_has_multiple_scans(&d.cinfo)) return std::nullopt;
    return StartJpeg(&d.cinfo, &d.errors);
}

// The pixels of a picture of several scans whose data ends in its first
// rows, at the cost of those rows. Its first scan gives every block one bit
// at the least, so the bytes bound the rows it reaches; the same bytes with
// a frame of that height, and a margin of four rows of blocks for what the
// rows below feed into the ones above (smoothing, upsampling), decode the
// same first rows, every scan cut where it is cut in the whole picture. When
// the scans of the smaller frame all end above its margin, so do the whole
// picture's, and its rows below stay white: the bitmap is the same.
// Otherwise, or with arithmetic coding (whose ends are not told), nothing.
std::optional<bool> FirstRowsPicture(const uint8_t* data, size_t size, const jpeg_decompress_struct& cinfo,
                                     TBitmap& bitmap) {
    if (cinfo.arith_code || cinfo.num_components < 1) return std::nullopt;
    const int64_t rowsPerIMcu = int64_t{cinfo.max_v_samp_factor} * DCTSIZE;
    const jpeg_component_info& first = cinfo.comp_info[0];
    const int64_t blockRows = static_cast<int64_t>(size) * 8 / std::max<int64_t>(1, first.width_in_blocks) + 1;
    const int64_t reach = blockRows * DCTSIZE * cinfo.max_v_samp_factor / std::max(1, first.v_samp_factor);
    const int64_t margin = 4 * rowsPerIMcu;
    const int64_t height = (reach + margin + rowsPerIMcu - 1) / rowsPerIMcu * rowsPerIMcu;
    if (height >= int64_t{cinfo.image_height}) return std::nullopt;
    const size_t at = FrameSizeAt(data, size, cinfo);
    if (at == 0) return std::nullopt;
    std::vector<uint8_t> rows = WithFrameSize(data, size, at, static_cast<unsigned>(height), cinfo.image_width);
    JpegDecoder d(rows.data(), rows.size());
    if (!ReadJpegHeader(&d.cinfo, &d.errors) || !jpeg_has_multiple_scans(&d.cinfo)) return std::nullopt;
    if (!StartJpeg(&d.cinfo, &d.errors)) return false;
    if (RowsHeld(d.cinfo, d.errors) + margin > height) return std::nullopt;
    TBitmap decoded = WhiteBitmap(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height));
    if (!ReadJpegRows(&d.cinfo, &d.errors, decoded.Rgb.data())) return false;
    bitmap = std::move(decoded);
    return true;
}

}  // namespace

namespace {

bool Decode(const uint8_t* data, size_t size, bool pixels, bool shortcuts, TBitmap& bitmap) {
    PictureMemoryHold hold;
    JpegDecoder d(data, size);
    if (!ReadJpegHeader(&d.cinfo, &d.errors) || !FitsTheBound(d.cinfo)) return false;
    const auto width = static_cast<int32_t>(d.cinfo.output_width);
    const auto height = static_cast<int32_t>(d.cinfo.output_height);
    if (shortcuts && !pixels && jpeg_has_multiple_scans(&d.cinfo)) {
        if (const std::optional<bool> verdict = SmallFrameVerdict(data, size, d.cinfo)) {
            if (*verdict) bitmap = SizeOnly(width, height);
            return *verdict;
        }
    }
    hold.Take(WholeBuffers(d.cinfo, pixels));
    if (shortcuts && pixels && jpeg_has_multiple_scans(&d.cinfo))
        if (const std::optional<bool> decoded = FirstRowsPicture(data, size, d.cinfo, bitmap)) return *decoded;
    if (!StartJpeg(&d.cinfo, &d.errors)) return false;
    if (!pixels) {
        bitmap = SizeOnly(width, height);
        return true;
    }
    TBitmap decoded = WhiteBitmap(width, height);
    if (!ReadJpegRows(&d.cinfo, &d.errors, decoded.Rgb.data())) return false;
    bitmap = std::move(decoded);
    return true;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    return Decode(data, size, pixels, true, bitmap);
}

bool DecodeJpegWhole(const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    return Decode(data, size, pixels, false, bitmap);
}

std::optional<bool> JpegVerdictFromPrefix(const uint8_t* data, size_t size, TBitmap& bitmap) {
    // The decoder has looked at none of the bytes past the prefix, so they
    // cannot change what it came to.
    PictureMemoryHold hold;
    JpegDecoder d(data, size, true);
    bool decoded = ReadJpegHeader(&d.cinfo, &d.errors) && FitsTheBound(d.cinfo);
    // Several scans want every byte: the whole picture's verdict is DecodeJpeg's.
    if (!d.errors.ranOut && decoded && jpeg_has_multiple_scans(&d.cinfo)) return std::nullopt;
    if (decoded) {
        hold.Take(WholeBuffers(d.cinfo, false));
        decoded = StartJpeg(&d.cinfo, &d.errors);
    }
    if (d.errors.ranOut) return std::nullopt;
    if (decoded) bitmap = SizeOnly(static_cast<int32_t>(d.cinfo.output_width), static_cast<int32_t>(d.cinfo.output_height));
    return decoded;
}

}  // namespace sondeur
