#include "io/Text.h"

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

// Writes cp (below U+10000) as UTF-8; returns the bytes written.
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
    to[0] = static_cast<char>(0xE0 | (cp >> 12));
    to[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    to[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
}

uint32_t CodePointOf(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b; }

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

void AppendCp1252(std::string& out, uint8_t b) {
    char utf8[3];
    out.append(utf8, EncodeCodePoint(CodePointOf(b), utf8));
}

size_t EncodeCp1252(const uint8_t* bytes, size_t n, char* to) {
    char* w = to;
    for (size_t i = 0; i < n; ++i) {
        if (bytes[i] < 0x80)
            *w++ = static_cast<char>(bytes[i]);
        else
            w += EncodeCodePoint(CodePointOf(bytes[i]), w);
    }
    return static_cast<size_t>(w - to);
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendCp1252(out, static_cast<uint8_t>(c));
    return out;
}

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

std::string CharCopy(std::string_view text, size_t first, size_t count) {
    if (first < 1) first = 1;
    size_t begin = ByteOffset(text, first - 1);
    size_t end = (count > text.size()) ? text.size() : ByteOffset(text.substr(begin), count) + begin;
    return std::string(text.substr(begin, end - begin));
}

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
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    // What follows the last break is a line too, empty or not: an added
    // "x\r\n" shows as x and an empty line.
    lines.emplace_back(text.substr(start));
    return lines;
}

std::string FileNameOf(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionOf(std::string_view path) {
    std::string name = FileNameOf(path);
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace sondeur
