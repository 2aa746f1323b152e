#include "pictures/PictureStore.h"

#include <algorithm>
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

void ShowPicture(TForm1& form, int32_t count, const std::string& typeText) {
    const PictureKind kind = PictureKindOf(typeText);
    if (kind == PictureKind::Unknown) {
        form.InputFile.Skip(count);
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    // The frame's text fields ran past its end: the picture cannot be read.
    if (count < 0) throw IoError("Lecture au-delà de la fin du fichier");
    // The frame readers never pass more; no buffer is made by a larger size.
    if (count > form.PictureBytesLimit) {
        form.InputFile.Skip(count);
        form.host.ShowMessage(PictureTooLarge(form.PictureBytesLimit));
        return;
    }

    TInputFile& file = form.InputFile;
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
                if (*decoded) form.Form2.SetPicture(std::move(bitmap), count);
                form.Form2.Show();
                return;
            }
        }
        picture.resize(static_cast<size_t>(count));
        file.Read(picture.data() + kJpegPrefix, count - kJpegPrefix);
        ShowPicture(form, std::move(picture), typeText);
        return;
    }

    // A limit raised to hundreds of megabytes: nothing is allocated for
    // bytes that the file does not hold.
    if (count > file.Size() - file.Position()) throw IoError("Lecture au-delà de la fin du fichier");
    std::vector<uint8_t> picture(static_cast<size_t>(count));
    file.Read(picture.data(), count);
    ShowPicture(form, std::move(picture), typeText);
}

void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText) {
    const PictureKind kind = PictureKindOf(typeText);
    if (kind == PictureKind::Unknown) {
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    const KindEntry& entry = EntryOf(kind);
    if (picture.size() < entry.signatureLength ||
        !std::equal(entry.signature, entry.signature + entry.signatureLength, picture.begin())) {
        form.host.ShowMessage(entry.mismatch);
        return;
    }

    // The decoders read the picture where it was read to: nothing is written
    // to disk for it, so nothing can be left behind, however the analysis ends.
    try {
        TBitmap bitmap;
        if (DecodePicture(kind, picture.data(), picture.size(), form.Form2.PixelsWanted, bitmap).decoded)
            form.Form2.SetPicture(std::move(bitmap), static_cast<int64_t>(picture.size()));
    } catch (...) {
        // An undecodable picture is not reported: the window keeps what it showed.
    }
    form.Form2.Show();
}

}  // namespace sondeur
