// Text helpers. Pane texts are UTF-8; bytes that a file holds as text are
// Windows-1252.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondeur {

// Appends the UTF-8 form of the Windows-1252 character b. The five bytes that
// Windows-1252 leaves undefined map to the control characters of that code.
void AppendCp1252(std::string& out, uint8_t b);
std::string Cp1252ToUtf8(std::string_view bytes);
// Writes the UTF-8 form of the n Windows-1252 bytes to `to`, which has room
// for 3 * n bytes, and returns the bytes written.
size_t EncodeCp1252(const uint8_t* bytes, size_t n, char* to);

// Upper-cases ASCII and Latin-1 letters; other characters stay as they are.
std::string UpperCase(std::string_view text);

// Number of characters (code points) of a UTF-8 text.
size_t CharCount(std::string_view text);
// The characters from position `first` (counted from 1) on, at most `count`.
std::string CharCopy(std::string_view text, size_t first, size_t count);
// Position (from 1) of the first occurrence of `what` in characters, 0 when absent.
size_t CharPos(std::string_view what, std::string_view text);

// Splits a text into lines at CR LF, a lone CR and a lone LF. An empty text
// is one empty line.
std::vector<std::string> SplitLines(std::string_view text);

// What follows the last '/' of a path.
std::string FileNameOf(std::string_view path);
// The file name's extension from its last dot on (dot included), or "".
std::string ExtensionOf(std::string_view path);

}  // namespace sondeur
