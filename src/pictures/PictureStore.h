// Checking an embedded picture against its type, handing it to its decoder
// and showing it in the picture window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sondeur {

class TForm1;

enum class PictureKind { Unknown, Jpeg, Bmp, Png };

// The kind that a frame's type text names: a MIME type compared exactly, a
// bare type name (JPG, JPEG, BMP, PNG) in any letter case.
PictureKind PictureKindOf(const std::string& typeText);

struct TBitmap;

// What decoding a picture comes to: whether the window takes the bitmap (a
// PNG for which libpng makes no reader gives an empty one), its size, and
// the decoder's failure message (PNG only; JPEG and BMP fail without one).
struct PictureVerdict {
    bool decoded = false;
    int32_t width = 0, height = 0;
    std::string failure;
    bool operator==(const PictureVerdict&) const = default;
};

// Decodes a picture of that kind into `bitmap`; without `pixels`, only as
// far as the verdict needs (the bitmap gets the size alone), to the same verdict.
PictureVerdict DecodePicture(PictureKind kind, const uint8_t* data, size_t size, bool pixels, TBitmap& bitmap);

// Takes the `count` picture bytes at the current position of form.InputFile:
// an unknown type or a picture that does not begin with its kind's signature
// is refused with a message; a picture that passes is decoded into
// form.Form2.Image1 (a decoder's failure is dropped silently) and the picture
// window is shown. InputFile ends `count` bytes further on.
void ShowPicture(TForm1& form, int32_t count, const std::string& typeText);
// The same for a picture already read.
void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText);

// The width and height that a picture's header states, whatever type its
// frame names: its kind is taken from its signature. 0 and 0 when it has no
// header of a kind known here. Nothing is decoded; from a file, only the
// header's bytes are read (a JPEG's markers are passed over by their lengths)
// and the file is left where it was.
std::pair<int32_t, int32_t> StatedPictureSize(const uint8_t* data, size_t size);
class TInputFile;
std::pair<int32_t, int32_t> StatedPictureSize(TInputFile& file, int64_t at, int64_t size);

// The first picture of the file as the facts' cover, and the faults found in
// pictures. `offset` is where its bytes lie, when they lie there as read.
void NoteCover(TForm1& form, const std::string& mime, int64_t bytes, std::optional<int64_t> offset, int32_t width,
               int32_t height, bool shown);
void NotePictureProblem(TForm1& form, const char* code, std::string message);

}  // namespace sondeur
