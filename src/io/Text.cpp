/*
 * Turns the bytes of text fields into UTF-8 and cuts, joins and measures the result. There are two
 * ways in: EncodeKeptText filters Windows-1252 bytes directly, while DecodeText sends every
 * decoded code point through DecodedText::Put, which decides what is dropped. Lists of strings are
 * first cut at their terminators by ForEachString, on the raw bytes, because the terminator's
 * width depends on the encoding. The helpers at the end work on UTF-8 already made and count
 * characters from 1, by skipping continuation bytes. Nothing is shared between calls but constant
 * tables.
 */
#include "io/Text.h"

#include "io/CodePage.h"

namespace sondeur {

namespace {
// Code points of the bytes 80..9F in Windows-1252; the undefined ones keep
// their own code.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Writes cp as UTF-8; returns the bytes written (4 at most).
size_t EncodeCodePoint(uint32_t cp, char* to) {
    if (cp < 0x80) {
        to[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        to[0] = static_cast<char>(0xC0 | (cp >> 6));
        to[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    // Three bytes reach U+FFFF: 0x20AC splits into 2, 02 and 2C, and comes out as E2 82 AC.
    if (cp < 0x10000) {
        to[0] = static_cast<char>(0xE0 | (cp >> 12));
        to[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        to[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    to[0] = static_cast<char>(0xF0 | (cp >> 18));
    to[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    to[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    to[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Outside 80..9F a Windows-1252 byte is its own code point, as in Latin-1, so the table needs only
// 32 entries.
uint32_t CodePointOf(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b; }

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

uint32_t Cp1252CodePoint(uint8_t b) { return CodePointOf(b); }

void AppendUtf8(std::string& out, uint32_t cp) {
    char utf8[4];
    out.append(utf8, EncodeCodePoint(cp, utf8));
}

void AppendCp1252(std::string& out, uint8_t b) {
    // Three bytes are enough: the highest code point in the table is 0x2122, below the four-byte
    // range.
    char utf8[3];
    out.append(utf8, EncodeCodePoint(CodePointOf(b), utf8));
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendCp1252(out, static_cast<uint8_t>(c));
    return out;
}

// Keeps CR, LF and 20..FD and drops the rest. The caller provides 3 * n bytes at `to`, since one
// byte can become three; nothing checks it. No state is carried between bytes, so a long text can
// be converted in pieces, as ReadField does. Example: 41 00 80 FF gives 41 E2 82 AC and returns 4.
size_t EncodeKeptText(const uint8_t* bytes, size_t n, char* to) {
    char* w = to;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t b = bytes[i];
        if ((b >= 0x20 && b < 0x80) || b == 0x0D || b == 0x0A)
            *w++ = static_cast<char>(b);
        else if (b >= 0x80 && b <= 0xFD)
            w += EncodeCodePoint(CodePointOf(b), w);
    }
    return static_cast<size_t>(w - to);
}

std::string KeptText(std::string_view bytes) {
    // Sized for the worst case, then cut to what was written.
    std::string out(3 * bytes.size(), '\0');
    out.resize(EncodeKeptText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data()));
    return out;
}

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// Appends a decoded character unless the rules of the panes drop it.
class DecodedText {
public:
    // Room for as many bytes as the text read: most tags' text is ASCII.
    DecodedText(Breaks breaks, size_t expected) : breaks_(breaks) { text_.reserve(expected); }
    void Put(uint32_t cp) {
        // Printable ASCII, the common case, skips the encoder and the tests below.
        if (cp >= 0x20 && cp < 0x7F) {
            text_.push_back(static_cast<char>(cp));
            return;
        }
        if (cp == 0x0D || cp == 0x0A) {
            if (breaks_ == Breaks::Drop) return;
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xFEFF) {
            // Control characters go, 7F..9F included, and so does U+FEFF wherever it stands, which
            // is how the decoders get rid of byte order marks without looking for them.
            return;
        }
        char utf8[4];
        text_.append(utf8, EncodeCodePoint(cp, utf8));
    }
    // Moves the text out, so this is the last call on the object.
    std::string Take() { return std::move(text_); }

private:
    Breaks breaks_;
    std::string text_;
};

// UTF-8 by the WHATWG decoder: a byte that cannot continue the sequence
// under way ends it with one U+FFFD and is then read afresh. Gives false
// through `valid` when any U+FFFD stood for invalid bytes.
template <class Out>
void DecodeUtf8(std::string_view bytes, Out& out, bool& valid) {
    uint32_t cp = 0;
    int needed = 0, seen = 0;
    // The range allowed for the next byte. Some lead bytes narrow it for the byte right after
    // them; it is back to 80..BF once that byte has been read or refused.
    uint8_t lower = 0x80, upper = 0xBF;
    valid = true;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (needed == 0) {
            ++i;
            if (b < 0x80) {
                out.Put(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                // C0 and C1 are not accepted as leads: they could only spell characters below 80
                // in two bytes.
                needed = 1;
                cp = b & 0x1F;
            } else if (b >= 0xE0 && b <= 0xEF) {
                // After E0 a byte below A0 would be an overlong form, and after ED one above 9F
                // would give a surrogate.
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                cp = b & 0x0F;
            } else if (b >= 0xF0 && b <= 0xF4) {
                // After F0 a byte below 90 would be overlong; after F4 one above 8F would pass
                // U+10FFFF.
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                cp = b & 0x07;
            } else {
                out.Put(kReplacement);
                valid = false;
            }
            continue;
        }
        if (b < lower || b > upper) {
            // Not consumed: it may start the next sequence.
            needed = seen = 0;
            lower = 0x80;
            upper = 0xBF;
            // The index stays put, but `needed` is now 0, so the next turn consumes the byte and
            // the loop still ends. E2 82 41 gives U+FFFD, then A.
            out.Put(kReplacement);
            valid = false;
            continue;
        }
        ++i;
        lower = 0x80;
        upper = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes through 2 and 0x82 to 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
        if (++seen == needed) {
            out.Put(cp);
            needed = seen = 0;
        }
    }
    // A sequence cut off by the end counts as one error, however many of its bytes were there.
    if (needed != 0) {
        out.Put(kReplacement);
        valid = false;
    }
}

void DecodeUtf16(std::string_view bytes, bool bigEndian, DecodedText& out) {
    const size_t units = bytes.size() / 2;
    auto unit = [&](size_t k) {
        const auto a = static_cast<uint8_t>(bytes[2 * k]);
        const auto b = static_cast<uint8_t>(bytes[2 * k + 1]);
        return static_cast<uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    const bool oddByte = bytes.size() % 2 != 0;
    for (size_t k = 0; k < units; ++k) {
        const uint32_t u = unit(k);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 < units) {
                const uint32_t low = unit(k + 1);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of k
                    // passes over the second half of the pair.
                    out.Put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    ++k;
                    continue;
                }
            } else if (oddByte) {
                // A leading surrogate and the half unit after it end the text as one error.
                break;
            }
        }
        // A surrogate without its partner becomes U+FFFD; the unit after it is then read on its
        // own.
        out.Put(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    if (oddByte) out.Put(kReplacement);
}

bool IsUtf16(TextEncoding e) { return e == TextEncoding::Utf16 || e == TextEncoding::Utf16Be || e == TextEncoding::Utf16Le; }

}  // namespace

// The byte is an index into kDeclared, so the order of that table matters. Outside 0..3 the result
// is false and `encoding` is left untouched.
bool Id3v2TextEncoding(int32_t byte, TextEncoding& encoding) {
    constexpr TextEncoding kDeclared[] = {TextEncoding::Cp1252, TextEncoding::Utf16, TextEncoding::Utf16Be,
                                          TextEncoding::Utf8};
    if (byte < 0 || byte > 3) return false;
    encoding = kDeclared[byte];
    return true;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding, Breaks breaks) {
    return DecodeText(bytes, encoding, CodePage::Western(), breaks);
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding, const CodePage& page, Breaks breaks) {
    // UTF-16 text in ASCII characters shrinks to half its bytes. This is only a reservation; the
    // text grows beyond it if needed.
    DecodedText out(breaks, IsUtf16(encoding) ? bytes.size() / 2 : bytes.size());
    switch (encoding) {
        case TextEncoding::Cp1252:
            if (page.IsWestern())
                for (char c : bytes) out.Put(CodePointOf(static_cast<uint8_t>(c)));
            else
                page.Decode(bytes, [&out](uint32_t cp) { out.Put(cp); });
            break;
        case TextEncoding::Utf8: {
            bool valid;
            // The verdict is not used here: invalid bytes already show as U+FFFD in the text.
            DecodeUtf8(bytes, out, valid);
            break;
        }
        case TextEncoding::Utf16: {
            // Each string carries its own byte order mark, or none.
            bool bigEndian = false;
            // Only FE FF selects big-endian. FF FE and a missing mark both read as little-endian.
            if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF)
                bigEndian = true;
            DecodeUtf16(bytes, bigEndian, out);  // the mark itself is U+FEFF, dropped
            break;
        }
        case TextEncoding::Utf16Be:
            DecodeUtf16(bytes, true, out);
            break;
        case TextEncoding::Utf16Le:
            DecodeUtf16(bytes, false, out);
            break;
    }
    return out.Take();
}

// The Western page takes the byte filter, any other page the decoder, whose Put has its own rules
// for what is dropped.
std::string KeptText(std::string_view bytes, const CodePage& page) {
    return page.IsWestern() ? KeptText(bytes) : DecodeText(bytes, TextEncoding::Cp1252, page);
}

size_t TerminatorLength(TextEncoding encoding) { return IsUtf16(encoding) ? 2 : 1; }

// Gives the offset of the terminator, or npos when there is none. UTF-16 is tested by whole units
// from the start, so the two zeros in 01 00 00 01, which belong to different units, do not end the
// string.
size_t StringLength(std::string_view bytes, TextEncoding encoding) {
    if (!IsUtf16(encoding)) return bytes.find('\0');
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0) return i;
    return std::string_view::npos;
}

namespace {
// Each string of the bytes in turn, the last one unterminated, empty or not.
template <class Each>
void ForEachString(std::string_view bytes, TextEncoding encoding, Each each) {
    const size_t terminator = TerminatorLength(encoding);
    for (;;) {
        const size_t n = StringLength(bytes, encoding);
        if (n == std::string_view::npos) return each(bytes);
        each(bytes.substr(0, n));
        // The terminator was found inside the bytes, so this never removes more than there is.
        // "A", 0, "B", 0 gives A, B and a last empty string; empty input gives one empty string.
        bytes.remove_prefix(n + terminator);
    }
}
}  // namespace

// The views point into the caller's bytes and last no longer than they do. Empty strings are kept,
// the last one included.
std::vector<std::string_view> SplitStrings(std::string_view bytes, TextEncoding encoding) {
    std::vector<std::string_view> strings;
    ForEachString(bytes, encoding, [&](std::string_view s) { strings.push_back(s); });
    return strings;
}

std::vector<std::string> DecodeStrings(std::string_view bytes, TextEncoding encoding) {
    return DecodeStrings(bytes, encoding, CodePage::Western());
}

// Empty strings at the end are removed after decoding, so one holding only dropped characters,
// such as a lone byte order mark, goes too. Those in the middle stay, and the others keep their
// index.
std::vector<std::string> DecodeStrings(std::string_view bytes, TextEncoding encoding, const CodePage& page) {
    std::vector<std::string> strings;
    ForEachString(bytes, encoding, [&](std::string_view s) { strings.push_back(DecodeText(s, encoding, page)); });
    while (!strings.empty() && strings.back().empty()) strings.pop_back();
    return strings;
}

// Starts at index `first`; when that is past the end the result is empty. From a, b, c with first
// = 1 it gives "b / c".
std::string JoinStrings(const std::vector<std::string>& strings, size_t first) {
    std::string out;
    for (size_t i = first; i < strings.size(); ++i) {
        if (i > first) out += " / ";
        out += strings[i];
    }
    return out;
}

// Empty input is valid, and so is a U+FFFD properly encoded in the text: only a decoding error
// clears the flag.
bool IsUtf8(std::string_view bytes) {
    // The verdict alone: the characters go nowhere.
    struct Nowhere {
        void Put(uint32_t) {}
    } out;
    bool valid;
    DecodeUtf8(bytes, out, valid);
    return valid;
}

// Adds to `out` without clearing it. Put's filter does not apply here: control characters and
// U+FEFF are kept, and invalid bytes arrive as U+FFFD.
void DecodeUtf8Points(std::string_view bytes, std::u32string& out) {
    struct Points {
        std::u32string& to;
        void Put(uint32_t cp) { to.push_back(static_cast<char32_t>(cp)); }
    } points{out};
    bool valid;
    DecodeUtf8(bytes, points, valid);
}

// Changes only ASCII and the Latin-1 letters, and keeps the length in bytes, so offsets in the
// result match those in the text.
std::string UpperCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 32));
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // Latin-1 small letters U+00E0..U+00FE (but U+00F7, the division sign).
            unsigned char d = static_cast<unsigned char>(text[i + 1]);
            out.push_back(static_cast<char>(c));
            // Second bytes differ by 20 between the cases: C3 A9 becomes C3 89. BF is left out
            // because the capital of U+00FF is U+0178, outside this block.
            out.push_back(static_cast<char>((d >= 0xA0 && d <= 0xBE && d != 0xB7) ? d - 0x20 : d));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

size_t CharCount(std::string_view text) {
    size_t n = 0;
    for (char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

namespace {
// Byte offset of character `index` (from 0), or text.size() when past the end.
size_t ByteOffset(std::string_view text, size_t index) {
    size_t chars = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsContinuation(static_cast<unsigned char>(text[i]))) continue;
        if (chars == index) return i;
        ++chars;
    }
    return text.size();
}
}  // namespace

// Characters count from 1, and a `first` of 0 is taken as 1. Past the end the result is empty. For
// "été", first 2 and count 1 give bytes 2 to 3, which is "t".
std::string CharCopy(std::string_view text, size_t first, size_t count) {
    if (first < 1) first = 1;
    size_t begin = ByteOffset(text, first - 1);
    // A text has no more characters than bytes, so a larger count means all the rest.
    size_t end = (count > text.size()) ? text.size() : ByteOffset(text.substr(begin), count) + begin;
    return std::string(text.substr(begin, end - begin));
}

// The position counts from 1, as CharCopy expects it, and 0 means not found. An empty `what` is
// found at 1.
size_t CharPos(std::string_view what, std::string_view text) {
    size_t at = text.find(what);
    if (at == std::string_view::npos) return 0;
    return CharCount(text.substr(0, at)) + 1;
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // CR LF is one break; without this step it would add an empty line. A lone CR or a
            // lone LF also ends a line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // What follows the last break is a line too, empty or not: an added
    // "x\r\n" shows as x and an empty line.
    lines.emplace_back(text.substr(start));
    return lines;
}

// A path that ends in a slash gives an empty name.
std::string FileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionOf(std::string_view path) {
    // The search is limited to the name, so a dot in a directory does not count: "a.b/c" has no
    // extension. The result includes the dot.
    std::string name = FileNameOf(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace sondeur
