// The readers of picture frame bodies: an ID3v2 APIC or PIC frame, and the
// APIC body of an ID3v2 tag that an ASF file carries in a value named "ID3".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace sondeur {

class TForm1;

// The message of a body above `limit`: the designed one at the designed limit.
std::string PictureTooLarge(int32_t limit);

// The value that a picture's line shows: its size, then under it its type
// text (and description).
std::string PictureLineValue(int64_t size, const std::string& typeText);

// Reads the body of `size` bytes at the current position of form.InputFile,
// from its text-encoding byte on, hands the picture to ShowPicture and gives
// back in `text` the picture's type (and description). On return InputFile
// stands at the end of the body; for a negative size it stays where it was.
// A version 2 tag's PIC body names its format in three letters.
void ReadApicFrame(TForm1& form, int32_t size, std::string& text, int32_t tagVersion);
// The same for a body already read, whose stored form differs from it.
void ReadApicFrame(TForm1& form, std::string_view body, std::string& text, int32_t tagVersion);

// The same for the rest of an APIC body inside an ASF value, from its MIME
// type on; `size` counts the bytes from there to the end of the value.
void ReadAsfPicture(TForm1& form, int32_t size, std::string& text);

// What a WM/Picture value says of its picture.
struct WmPictureHead {
    int32_t pictureType = 0;
    std::string mime, description;
    int64_t dataOffset = 0;
    int32_t dataLength = 0;
};

// A WM/Picture value of `length` bytes at the current position: picture
// type, data length, MIME type and description (UTF-16LE, zero-ended), then
// the picture, which goes to ShowPicture. Gives back the value's text as an
// APIC frame's line shows it, and in `head` what it read of the layout, and
// leaves InputFile at the value's end; false, with nothing consumed, when the
// layout does not fit the value.
bool ReadWmPicture(TForm1& form, int32_t length, std::string& value, WmPictureHead* head = nullptr);

}  // namespace sondeur
