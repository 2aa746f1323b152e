#include "pictures/PictureFrames.h"

#include <algorithm>

#include "pictures/PictureStore.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

// The text rule of picture frames: bytes 32 to 253 are characters, every
// other byte is consumed and dropped (CR and LF too).
void AppendTextByte(std::string& text, uint8_t b) {
    if (b >= 32 && b <= 253) AppendCp1252(text, b);
}

// A frame body held in memory once its unsynchronisation is undone; it reads
// like the file, and fails like it at its end.
class BodyBytes {
public:
    explicit BodyBytes(std::string_view bytes) : bytes_(bytes) {}
    uint8_t ReadByte() {
        if (pos_ >= bytes_.size()) throw IoError("Lecture au-delà de la fin de la trame");
        return static_cast<uint8_t>(bytes_[pos_++]);
    }
    int64_t Position() const { return static_cast<int64_t>(pos_); }
    std::string_view Rest() const { return bytes_.substr(pos_); }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

template <class Source>
std::string ReadZeroEnded(Source& source) {
    std::string text;
    for (uint8_t b; (b = source.ReadByte()) != 0;) AppendTextByte(text, b);
    return text;
}

// A description ends at its encoding's terminator. UTF-16 (encodings 1 and 2)
// ends at a zero pair on a character boundary: a single zero byte there is
// half of a letter, and taking it for the end would leave the rest of the
// description to be read as picture data. It is one line of text decoded by
// its encoding; an undeclared encoding keeps the rule of the other fields.
template <class Source>
std::string ReadDescription(Source& source, int32_t encodingByte) {
    TextEncoding encoding;
    if (!Id3v2TextEncoding(encodingByte, encoding)) return ReadZeroEnded(source);
    std::string bytes;
    if (TerminatorLength(encoding) == 1) {
        for (uint8_t b; (b = source.ReadByte()) != 0;) bytes.push_back(static_cast<char>(b));
    } else {
        for (;;) {
            const uint8_t a = source.ReadByte();
            const uint8_t b = source.ReadByte();
            if (a == 0 && b == 0) break;
            bytes.push_back(static_cast<char>(a));
            bytes.push_back(static_cast<char>(b));
        }
    }
    return DecodeText(bytes, encoding, Breaks::Drop);
}

// A picture's type as its line shows it: the type, then the description when there is one.
std::string TypeText(const std::string& mime, const std::string& description) {
    return description.empty() ? mime : mime + " - " + description;
}

// Reads an APIC or PIC body up to its picture: gives back the type text and
// the caller's text for the frame line.
template <class Source>
void ReadApicHead(Source& source, int32_t tagVersion, std::string& mime, std::string& text, int32_t& pictureType) {
    const int32_t encoding = source.ReadByte();
    if (tagVersion == 2) {
        // ID3v2.2 PIC: a three-letter image format, no terminator.
        for (int i = 0; i < 3; ++i) AppendTextByte(mime, source.ReadByte());
    } else {
        mime = ReadZeroEnded(source);
    }
    pictureType = source.ReadByte();  // every type has a description
    const std::string description = ReadDescription(source, encoding);
    text = TypeText(mime, description);
}

// Whether the body is to be read. One above the bound is skipped with a
// message. A negative size (a size field of 2 GB or more) cannot be skipped:
// the file stays at the body's first byte, from where the caller goes on.
// The cover's facts when it is the first picture of the file.
void NotePictureType(TForm1& form, bool hadCover, int32_t pictureType) {
    if (!hadCover && form.Facts.summary.cover) form.Facts.summary.cover->pictureType = pictureType;
}

// A body over the bound is not taken; the cover's facts still read its head
// and the picture's stated size from its first bytes.
// How a body over the bound begins: an APIC or PIC head (by its tag
// version), an ASF value's APIC rest (MIME type first), or the picture itself.
enum class Head { Apic, AsfApic, None };

void NoteBodyBeyondLimit(TForm1& form, int32_t size, Head layout, int32_t tagVersion, const std::string& knownMime) {
    NotePictureProblem(form, "picture_over_limit",
                       "image de " + std::to_string(size) + " octets, au-delà de la limite : non affichée");
    if (form.Facts.summary.cover) return;
    TInputFile& file = form.InputFile;
    const int64_t at = file.Position();
    // The head is short: a page holds it but for a description of kilobytes,
    // for which the read grows up to 64 KiB. The picture is not read past its header.
    std::string mime, text;
    int32_t type = 0;
    int64_t headSize = -1;
    for (const int64_t want : {int64_t{512}, int64_t{64} << 10}) {
        if (headSize >= 0) break;
        const int64_t n = std::min<int64_t>({size, want, file.Size() - at});
        if (n <= 0) return;
        std::string head(static_cast<size_t>(n), '\0');
        file.Read(reinterpret_cast<uint8_t*>(head.data()), static_cast<int32_t>(n));
        file.Seek(at);
        BodyBytes source(head);
        mime = knownMime;
        try {
            if (layout == Head::Apic) {
                ReadApicHead(source, tagVersion, mime, text, type);
            } else if (layout == Head::AsfApic) {
                mime = ReadZeroEnded(source);
                type = source.ReadByte();
                source.ReadByte();
            }
            headSize = source.Position();
        } catch (const std::exception&) {
            if (n < want) return;  // the head runs past the body: no cover to tell of
        }
    }
    if (headSize < 0) return;
    const auto [w, h] = StatedPictureSize(file, at + headSize, size - headSize);
    NoteCover(form, mime, size - headSize, at + headSize, w, h, false);
    form.Facts.summary.cover->pictureType = type;
}

bool BodyTaken(TForm1& form, int32_t size, Head layout, int32_t tagVersion = 0, const std::string& mime = {}) {
    if (size > form.PictureBytesLimit) {
        NoteBodyBeyondLimit(form, size, layout, tagVersion, mime);
        form.host.ShowMessage(PictureTooLarge(form.PictureBytesLimit));
        form.InputFile.Skip(size);
        return false;
    }
    return size >= 0;
}

int32_t RemainingBytes(const TInputFile& file, int32_t size, int64_t start) {
    return static_cast<int32_t>(size - (file.Position() - start));
}

// A UTF-16LE string of a WM/Picture value, up to its zero character, which
// lies before `end`; false when it does not.
bool ReadWideString(TInputFile& file, int64_t end, std::string& text) {
    std::string bytes;
    while (file.Position() + 2 <= end) {
        const std::string unit = ReadField(file, 2, fmBytes);
        if (unit[0] == 0 && unit[1] == 0) {
            text = DecodeText(bytes, TextEncoding::Utf16Le, Breaks::Drop);
            return true;
        }
        bytes += unit;
    }
    return false;
}

}  // namespace

std::string PictureTooLarge(int32_t limit) {
    if (limit == MaxPictureBytes) return "Image trop grosse > 500Ko";
    if (limit > 0 && limit % (1 << 20) == 0) return "Image trop grosse > " + IntToStr(limit >> 20) + " Mo";
    return "Image trop grosse > " + IntToStr(limit) + " octets";
}

std::string PictureLineValue(int64_t size, const std::string& typeText) {
    return "Taille de image : " + IntToStr(size) + "\r\n           Type de image : " + typeText;
}

void ReadApicFrame(TForm1& form, int32_t size, std::string& text, int32_t tagVersion) {
    text = "Problème Image";
    if (!BodyTaken(form, size, Head::Apic, tagVersion)) return;
    TInputFile& file = form.InputFile;
    const int64_t start = file.Position();
    std::string mime;
    int32_t type = 0;
    ReadApicHead(file, tagVersion, mime, text, type);
    const bool hadCover = form.Facts.summary.cover.has_value();
    ShowPicture(form, RemainingBytes(file, size, start), mime);
    NotePictureType(form, hadCover, type);
}

void ReadApicFrame(TForm1& form, std::string_view body, std::string& text, int32_t tagVersion) {
    text = "Problème Image";
    if (body.size() > static_cast<size_t>(form.PictureBytesLimit)) {
        form.host.ShowMessage(PictureTooLarge(form.PictureBytesLimit));
        return;
    }
    BodyBytes source(body);
    std::string mime;
    int32_t type = 0;
    ReadApicHead(source, tagVersion, mime, text, type);
    const std::string_view picture = source.Rest();
    const bool hadCover = form.Facts.summary.cover.has_value();
    ShowPicture(form, std::vector<uint8_t>(picture.begin(), picture.end()), mime);
    NotePictureType(form, hadCover, type);
}

void ReadAsfPicture(TForm1& form, int32_t size, std::string& text) {
    text = "Problème Image";
    if (!BodyTaken(form, size, Head::AsfApic)) return;
    TInputFile& file = form.InputFile;
    const int64_t start = file.Position();

    const std::string mime = ReadZeroEnded(file);
    // The picture type, then an empty description's terminator.
    const int32_t pictureType = ReadNumber(file, 2, fmHexRev) & 0xFF;

    const int32_t count = RemainingBytes(file, size, start);
    text = mime;
    const bool hadCover = form.Facts.summary.cover.has_value();
    ShowPicture(form, count, mime);
    NotePictureType(form, hadCover, pictureType);
}

bool ReadWmPicture(TForm1& form, int32_t length, std::string& value, WmPictureHead* head) {
    TInputFile& file = form.InputFile;
    const int64_t start = file.Position();
    const int64_t end = start + length;
    // Picture type, data length, two zero characters at the least.
    if (length < 9 || end > file.Size()) return false;
    const int32_t pictureType = ReadNumber(file, 1, fmHex);
    const int32_t dataLength = ReadNumber(file, 4, fmHexRev);
    std::string mime, description;
    if (!ReadWideString(file, end, mime) || !ReadWideString(file, end, description) || dataLength < 0 ||
        dataLength > end - file.Position()) {
        file.Seek(start);
        return false;
    }
    if (head) *head = WmPictureHead{pictureType, mime, description, file.Position(), dataLength};
    std::string type = "Problème Image";
    const bool hadCover = form.Facts.summary.cover.has_value();
    if (BodyTaken(form, dataLength, Head::None, 0, mime)) {
        type = TypeText(mime, description);
        ShowPicture(form, dataLength, mime);
    }
    NotePictureType(form, hadCover, pictureType);
    value = PictureLineValue(dataLength, type);
    file.Seek(end);
    return true;
}

}  // namespace sondeur
