#include "pictures/PictureStore.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "pictures/BmpUnit.h"
#include "pictures/JpegUnit.h"
#include "pictures/PictureFrames.h"
#include "pictures/PngUnit.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

struct KindEntry {
    PictureKind kind;
    const char* fileName;  // the name of its picture file in the original program, a type text of its own
    uint8_t signature[4];
    size_t signatureLength;
    const char* mismatch;
};

constexpr KindEntry kKinds[] = {
    {PictureKind::Jpeg, "mp3imagemp3.jpg", {0xFF, 0xD8}, 2, "Incohérence image/mime jpg"},
    {PictureKind::Bmp, "mp3imagemp3.bmp", {0x42, 0x4D}, 2, "Incohérence image/mime bmp"},
    {PictureKind::Png, "mp3imagemp3.png", {0x89, 0x50, 0x4E, 0x47}, 4, "Incohérence image/mime png"},
};

struct TypeName {
    const char* text;
    bool anyCase;  // bare names; MIME types are compared exactly
    PictureKind kind;
};

constexpr TypeName kTypeNames[] = {
    {"image/jpg", false, PictureKind::Jpeg}, {"image/jpeg", false, PictureKind::Jpeg},
    {"image/bmp", false, PictureKind::Bmp},  {"image/png", false, PictureKind::Png},
    {"JPG", true, PictureKind::Jpeg},        {"JPEG", true, PictureKind::Jpeg},
    {"BMP", true, PictureKind::Bmp},         {"PNG", true, PictureKind::Png},
};

const KindEntry& EntryOf(PictureKind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindEntry& e) { return e.kind == kind; });
}

}  // namespace

namespace {
void NoteDecoded(TForm1& form, const std::string& typeText, int64_t bytes, std::optional<int64_t> offset,
                 const TBitmap* bitmap, const uint8_t* head = nullptr, size_t headSize = 0);
void NoteBeyondLimit(TForm1& form, const std::string& typeText, int32_t count);
}  // namespace
// A picture read whole, with where its bytes lie.
void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText, std::optional<int64_t> offset);

PictureKind PictureKindOf(const std::string& typeText) {
    for (const KindEntry& e : kKinds)
        if (typeText == e.fileName) return e.kind;
    const std::string upper = UpperCase(typeText);
    for (const TypeName& t : kTypeNames)
        if (t.anyCase ? upper == t.text : typeText == t.text) return t.kind;
    return PictureKind::Unknown;
}

namespace {

bool Decode(PictureKind kind, const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    switch (kind) {
        case PictureKind::Png:
            LoadPngData(data, size, pixels, bitmap);
            return true;
        case PictureKind::Jpeg:
            return DecodeJpeg(data, size, pixels, bitmap);
        case PictureKind::Bmp:
            // Small by nature (every pixel is in the bytes): always decoded whole.
            if (!DecodeBmp(data, size, bitmap)) return false;
            if (!pixels) bitmap = SizeOnly(bitmap.Width, bitmap.Height);
            return true;
        case PictureKind::Unknown:
            break;
    }
    return false;
}

}  // namespace

PictureVerdict DecodePicture(PictureKind kind, const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap) {
    PictureVerdict v;
    try {
        v.decoded = Decode(kind, data, size, pixels, bitmap);
    } catch (const PngError& e) {
        v.failure = e.what();
    }
    if (v.decoded) {
        v.width = bitmap.Width;
        v.height = bitmap.Height;
    }
    return v;
}

namespace {


int32_t Dimension(int64_t v) { return v > 0 && v <= INT32_MAX ? static_cast<int32_t>(v) : 0; }

// read(at, dst, n) reads n bytes at an offset of the picture into dst; false past its end.
template <class Read>
std::pair<int32_t, int32_t> StatedSize(Read read) {
    uint8_t d[26];
    auto be16 = [&](size_t at) { return int64_t{d[at]} << 8 | d[at + 1]; };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    auto le16 = [&](size_t at) { return int64_t{d[at + 1]} << 8 | d[at]; };
    auto le32 = [&](size_t at) { return static_cast<int64_t>(static_cast<int32_t>(le16(at + 2) << 16 | le16(at))); };
    if (!read(0, d, 2)) return {0, 0};
    if (d[0] == 0x89 && d[1] == 0x50) {
        // PNG: the IHDR chunk comes first, width and height at 16 and 20.
        if (read(0, d, 24) && std::equal(d + 1, d + 4, "PNG") && std::equal(d + 12, d + 16, "IHDR"))
            return {Dimension(be32(16)), Dimension(be32(20))};
    } else if (d[0] == 0x42 && d[1] == 0x4D) {
        // BMP: the core header of OS/2 holds 16-bit sizes, the others 32-bit
        // ones; a negative height is a picture stored top down.
        if (!read(0, d, 26)) return {0, 0};
        if (le32(14) == 12) return {Dimension(le16(18)), Dimension(le16(20))};
        const int64_t h = le32(22);
        return {Dimension(le32(18)), Dimension(h < 0 ? -h : h)};
    } else if (d[0] == 'G' && d[1] == 'I') {
        // GIF: the logical screen's size after the six bytes of the version.
        if (read(0, d, 10) && (std::equal(d, d + 6, "GIF87a") || std::equal(d, d + 6, "GIF89a")))
            return {Dimension(le16(6)), Dimension(le16(8))};
    } else if (d[0] == 0xFF && d[1] == 0xD8) {
        // JPEG: the markers up to the first start of frame (SOF0..SOF15 but
        // DHT, JPG and DAC), each passed over by its length. Every turn moves
        // on by one byte at the least and stops at the picture's end.
        for (int64_t at = 2; read(at, d, 2) && d[0] == 0xFF;) {
            const uint8_t m = d[1];
            if (m == 0xFF) {  // a fill byte
                ++at;
                continue;
            }
            if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // markers without a length
                at += 2;
                continue;
            }
            if (m == 0xD9 || m == 0xDA || !read(at + 2, d, 2)) break;  // the image ends or its data starts
            const int64_t length = be16(0);
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                if (length < 7 || !read(at + 5, d, 4)) break;
                return {Dimension(be16(2)), Dimension(be16(0))};
            }
            if (length < 2) break;
            at += 2 + length;
        }
    }
    return {0, 0};
}

}  // namespace

std::pair<int32_t, int32_t> StatedPictureSize(const uint8_t* data, size_t size) {
    return StatedSize([&](int64_t at, uint8_t* dst, size_t n) {
        if (at < 0 || static_cast<uint64_t>(at) > size || n > size - static_cast<size_t>(at)) return false;
        std::memcpy(dst, data + at, n);
        return true;
    });
}

std::pair<int32_t, int32_t> StatedPictureSize(TInputFile& file, int64_t at, int64_t size) {
    const int64_t was = file.Position();
    size = std::min(size, file.Size() - at);
    const auto stated = StatedSize([&](int64_t offset, uint8_t* dst, size_t n) {
        if (offset < 0 || offset > size || static_cast<int64_t>(n) > size - offset) return false;
        file.Seek(at + offset);
        file.Read(dst, static_cast<int32_t>(n));
        return true;
    });
    file.Seek(was);
    return stated;
}

void NoteCover(TForm1& form, const std::string& mime, int64_t bytes, std::optional<int64_t> offset, int32_t width,
               int32_t height, bool shown) {
    Summary& s = form.Facts.summary;
    if (s.cover) return;
    CoverFacts c;
    c.mime = mime;
    c.bytes = bytes;
    c.offset = offset;
    c.width = width;
    c.height = height;
    c.shown = shown;
    s.cover = std::move(c);
}

void NotePictureProblem(TForm1& form, const char* code, std::string message) {
    form.Facts.AddProblem(code, std::nullopt, std::move(message));
}

namespace {

// A picture that is not shown: its type refused, or its bytes not those of its type.
// Its width and height come from its header, when it has one.
void NoteRefused(TForm1& form, const std::string& typeText, int64_t bytes, std::optional<int64_t> offset,
                 std::pair<int32_t, int32_t> stated, const char* code, const std::string& message) {
    NoteCover(form, typeText, bytes, offset, stated.first, stated.second, false);
    NotePictureProblem(form, code, message);
}

}  // namespace

void ShowPicture(TForm1& form, int32_t count, const std::string& typeText) {
    const PictureKind kind = PictureKindOf(typeText);
    if (kind == PictureKind::Unknown) {
        const int64_t at = form.InputFile.Position();
        const auto stated = form.Facts.summary.cover ? std::pair{0, 0} : StatedPictureSize(form.InputFile, at, count);
        NoteRefused(form, typeText, count, at, stated, "picture_unknown_type",
                    "image d'un type inconnu : « " + typeText + " »");
        form.InputFile.Skip(count);
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    // The frame's text fields ran past its end: the picture cannot be read.
    if (count < 0) throw IoError("Lecture au-delà de la fin du fichier");
    // The frame readers never pass more; no buffer is made by a larger size.
    if (count > form.PictureBytesLimit) {
        NoteBeyondLimit(form, typeText, count);
        form.InputFile.Skip(count);
        form.host.ShowMessage(PictureTooLarge(form.PictureBytesLimit));
        return;
    }

    TInputFile& file = form.InputFile;
    const int64_t offset = file.Position();
    // Without pixels, a single-scan JPEG's verdict is in its first bytes:
    // the rest is passed over, not read.
    constexpr int32_t kJpegPrefix = 16 << 10;
    if (!form.Form2.PixelsWanted && kind == PictureKind::Jpeg && count > kJpegPrefix) {
        const int64_t end = file.Position() + count;
        if (end > file.Size()) throw IoError("Lecture au-delà de la fin du fichier");  // as the whole read would
        std::vector<uint8_t> picture(static_cast<size_t>(kJpegPrefix));
        file.Read(picture.data(), kJpegPrefix);
        const KindEntry& entry = EntryOf(kind);
        TBitmap bitmap;
        if (std::equal(entry.signature, entry.signature + entry.signatureLength, picture.begin())) {
            std::optional<bool> decoded;
            try {
                decoded = JpegVerdictFromPrefix(picture.data(), picture.size(), bitmap);
            } catch (...) {
                decoded = false;  // as a failure of the whole decode is taken
            }
            if (decoded) {
                file.Seek(end);
                NoteDecoded(form, typeText, count, offset, *decoded ? &bitmap : nullptr, picture.data(), picture.size());
                if (*decoded) form.Form2.SetPicture(std::move(bitmap), count);
                form.Form2.Show();
                return;
            }
        }
        picture.resize(static_cast<size_t>(count));
        file.Read(picture.data() + kJpegPrefix, count - kJpegPrefix);
        ShowPicture(form, std::move(picture), typeText, offset);
        return;
    }

    // A limit raised to hundreds of megabytes: nothing is allocated for
    // bytes that the file does not hold.
    if (count > file.Size() - file.Position()) throw IoError("Lecture au-delà de la fin du fichier");
    std::vector<uint8_t> picture(static_cast<size_t>(count));
    file.Read(picture.data(), count);
    ShowPicture(form, std::move(picture), typeText, offset);
}

void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText) {
    ShowPicture(form, std::move(picture), typeText, std::nullopt);
}

void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText, std::optional<int64_t> offset) {
    const PictureKind kind = PictureKindOf(typeText);
    const auto bytes = static_cast<int64_t>(picture.size());
    if (kind == PictureKind::Unknown) {
        NoteRefused(form, typeText, bytes, offset, StatedPictureSize(picture.data(), picture.size()),
                    "picture_unknown_type", "image d'un type inconnu : « " + typeText + " »");
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    const KindEntry& entry = EntryOf(kind);
    if (picture.size() < entry.signatureLength ||
        !std::equal(entry.signature, entry.signature + entry.signatureLength, picture.begin())) {
        NoteRefused(form, typeText, bytes, offset, StatedPictureSize(picture.data(), picture.size()),
                    "picture_type_mismatch",
                    "les octets de l'image ne sont pas ceux d'une image « " + typeText + " »");
        form.host.ShowMessage(entry.mismatch);
        return;
    }

    // The decoders read the picture where it was read to: nothing is written
    // to disk for it, so nothing can be left behind, however the analysis ends.
    bool decoded = false;
    try {
        // The verdict first, without pixels (the same verdict, at the cost of
        // the bytes the picture holds); the pixels when they are looked at.
        TBitmap bitmap;
        if (DecodePicture(kind, picture.data(), picture.size(), false, bitmap).decoded) {
            decoded = true;
            NoteDecoded(form, typeText, bytes, offset, &bitmap);
            if (!form.Form2.PixelsWanted) {
                form.Form2.SetPicture(std::move(bitmap), bytes);
            } else {
                const int32_t w = bitmap.Width, h = bitmap.Height;
                form.Form2.SetPendingPicture(std::move(bitmap), bytes, [kind, w, h, picture = std::move(picture)] {
                    TBitmap pixels;
                    try {
                        if (DecodePicture(kind, picture.data(), picture.size(), true, pixels).decoded &&
                            pixels.Width == w && pixels.Height == h)
                            return pixels;
                    } catch (...) {
                    }
                    // Never seen: the verdicts with and without pixels agree. The size stays, in white.
                    return WhiteBitmap(w, h);
                });
            }
        }
    } catch (...) {
        // An undecodable picture is not reported: the window keeps what it showed.
    }
    if (!decoded) NoteDecoded(form, typeText, bytes, offset, nullptr, picture.data(), picture.size());
    form.Form2.Show();
}

namespace {

// An undecodable picture's size is the one its header states, from its
// first bytes `head`.
void NoteDecoded(TForm1& form, const std::string& typeText, int64_t bytes, std::optional<int64_t> offset,
                 const TBitmap* bitmap, const uint8_t* head, size_t headSize) {
    if (!bitmap || bitmap->Empty()) {
        const auto [w, h] = StatedPictureSize(head, head ? headSize : 0);
        NoteCover(form, typeText, bytes, offset, w, h, false);
        NotePictureProblem(form, "picture_undecodable", "l'image « " + typeText + " » ne se décode pas");
        return;
    }
    NoteCover(form, typeText, bytes, offset, bitmap->Width, bitmap->Height, true);
}

// A picture over the size limit is not taken, but the cover still tells its
// size, from its first bytes.
void NoteBeyondLimit(TForm1& form, const std::string& typeText, int32_t count) {
    NotePictureProblem(form, "picture_over_limit",
                       "image de " + std::to_string(count) + " octets, au-delà de la limite : non affichée");
    if (form.Facts.summary.cover) return;
    const int64_t at = form.InputFile.Position();
    const auto [w, h] = StatedPictureSize(form.InputFile, at, count);
    NoteCover(form, typeText, count, at, w, h, false);
}

}  // namespace

}  // namespace sondeur
