// Text helpers. Pane texts are UTF-8; bytes that a file holds as text are
// decoded by the encoding the format declares, Windows-1252 where it
// declares none.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondeur {

class CodePage;

// The code point of the Windows-1252 byte b (the undefined ones keep their code).
uint32_t Cp1252CodePoint(uint8_t b);
// Appends cp as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

// Appends the UTF-8 form of the Windows-1252 character b. The five bytes that
// Windows-1252 leaves undefined map to the control characters of that code.
void AppendCp1252(std::string& out, uint8_t b);
std::string Cp1252ToUtf8(std::string_view bytes);
// The bytes 20..FD, CR and LF of `bytes`, as Windows-1252 characters: the
// text of bytes that declare no encoding. Every other byte is dropped.
std::string KeptText(std::string_view bytes);
// The same into `to`, which has room for 3 * n bytes; returns the bytes written.
size_t EncodeKeptText(const uint8_t* bytes, size_t n, char* to);
// The text of bytes that declare no encoding, read in `page`: in Windows-1252
// the same as KeptText; in another page every character but the controls
// (CR and LF kept) and U+FEFF.
std::string KeptText(std::string_view bytes, const CodePage& page);

// The encodings that a text may declare.
enum class TextEncoding {
    Cp1252,   // ISO-8859-1 or none: Windows-1252, or the code page chosen for old text
    Utf16,    // byte order from a leading BOM, little-endian without one
    Utf16Be,
    Utf16Le,
    Utf8,
};

// The encoding that an ID3v2 text encoding byte declares: 0 ISO-8859-1, 1
// UTF-16 with its BOM, 2 UTF-16BE, 3 UTF-8. False for any other byte.
bool Id3v2TextEncoding(int32_t byte, TextEncoding& encoding);

// Whether a decoded text keeps its line breaks or is one line.
enum class Breaks { Keep, Drop };

// Decodes one string (without its terminator) to UTF-8. The controls
// (U+0000..U+001F and U+007F..U+009F, but CR and LF unless `breaks` drops
// them) and U+FEFF are dropped. Invalid UTF-8 gives one U+FFFD for each
// maximal invalid subsequence, a lone surrogate or an odd last byte of
// UTF-16 one U+FFFD.
std::string DecodeText(std::string_view bytes, TextEncoding encoding, Breaks breaks = Breaks::Keep);
// The same, with the text of encoding Cp1252 read in `page`.
std::string DecodeText(std::string_view bytes, TextEncoding encoding, const CodePage& page,
                       Breaks breaks = Breaks::Keep);

// Splits `bytes` at the encoding's terminator: a zero byte, or for UTF-16 a
// zero pair at an even offset from the start of its string. The last string
// is what follows the last terminator, empty or not.
std::vector<std::string_view> SplitStrings(std::string_view bytes, TextEncoding encoding);

// The bytes of the encoding's terminator: 2 for UTF-16, else 1.
size_t TerminatorLength(TextEncoding encoding);

// The strings of `bytes`, split and decoded, without those at the end that
// decode to nothing.
std::vector<std::string> DecodeStrings(std::string_view bytes, TextEncoding encoding);
std::vector<std::string> DecodeStrings(std::string_view bytes, TextEncoding encoding, const CodePage& page);
// The strings from `first` on, joined by " / ".
std::string JoinStrings(const std::vector<std::string>& strings, size_t first = 0);

// The length in bytes of the first string of `bytes`, up to its terminator
// (excluded), or npos when `bytes` holds no terminator.
size_t StringLength(std::string_view bytes, TextEncoding encoding);

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view bytes);
// The code points of UTF-8 bytes, U+FFFD for each maximal invalid subsequence.
void DecodeUtf8Points(std::string_view bytes, std::u32string& out);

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
