// The readers of picture frame bodies: an ID3v2 APIC or PIC frame, and the
// APIC body of an ID3v2 tag that an ASF file carries in a value named "ID3".
#pragma once
#include <cstdint>
#include <string>

namespace sondeur {

class TForm1;

// The largest picture taken, and the most that ShowPicture ever holds.
constexpr int32_t MaxPictureBytes = 500000;

// Reads the body of `size` bytes at the current position of form.InputFile,
// from its text-encoding byte on, hands the picture to ShowPicture and gives
// back in `text` the picture's type (and description). On return InputFile
// stands at the end of the body; for a negative size it stays where it was.
void ReadApicFrame(TForm1& form, int32_t size, std::string& text);

// The same for the rest of an APIC body inside an ASF value, from its MIME
// type on; `size` counts the bytes from there to the end of the value.
void ReadAsfPicture(TForm1& form, int32_t size, std::string& text);

}  // namespace sondeur
