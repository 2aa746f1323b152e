#include "report/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace sondeur {

void JsonWriter::Open(char c) {
    Separate();
    out_.push_back(c);
    filled_.push_back(false);
}

void JsonWriter::Close(char c) {
    filled_.pop_back();
    out_.push_back(c);
}

namespace {
// The bytes that go into a JSON string as they are: printable ASCII but the
// quote and the backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> t{};
    for (int b = 0x20; b < 0x80; ++b) t[static_cast<size_t>(b)] = b != '"' && b != '\\';
    return t;
}();

size_t PlainPrefix(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && kPlain[static_cast<uint8_t>(s[i])]) ++i;
    return i;
}
}  // namespace

void JsonWriter::Key(std::string_view key) {
    Separate();
    // Keys are the report's own names nearly always: one append for the lot.
    if (PlainPrefix(key) == key.size()) {
        const size_t at = out_.size();
        out_.resize(at + key.size() + 3);
        char* p = out_.data() + at;
        *p++ = '"';
        std::memcpy(p, key.data(), key.size());
        p[key.size()] = '"';
        p[key.size() + 1] = ':';
    } else {
        Escaped(key);
        out_.push_back(':');
    }
    afterKey_ = true;
}

void JsonWriter::String(std::string_view s) {
    Separate();
    Escaped(s);
}

void JsonWriter::Int(int64_t v) {
    Separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void JsonWriter::UInt(uint64_t v) {
    Separate();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out_.append(buf, r.ptr);
}

void JsonWriter::Double(double v) {
    if (!std::isfinite(v)) {
        Null();
        return;
    }
    Separate();
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    out_.append(text);
    // A whole number still reads as a real one.
    if (text.find_first_of(".e") == std::string_view::npos) out_.append(".0");
}

void JsonWriter::Bool(bool v) {
    Separate();
    out_.append(v ? "true" : "false");
}

void JsonWriter::Null() {
    Separate();
    out_.append("null");
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence that starts at s[i], or 0 when
// none does there. `rejectAt` is then the number of bytes of the ill-formed
// start that belong to it (at least 1): the byte that broke it is read again
// as the start of what follows, unless it was the lead byte itself.
size_t Utf8Sequence(std::string_view s, size_t i, size_t& rejectAt) {
    const auto b = static_cast<uint8_t>(s[i]);
    size_t length;
    uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        rejectAt = 1;
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) {
            rejectAt = s.size() - i;  // cut by the end: all of it goes
            return 0;
        }
        const auto c = static_cast<uint8_t>(s[i + k]);
        const uint8_t lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        if (c < lo || c > hi) {
            rejectAt = k;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string PercentEscapedBytes(std::string_view s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size());
    auto escape = [&](uint8_t b) { out.append({'%', kHex[b >> 4], kHex[b & 0xF]}); };
    for (size_t i = 0; i < s.size();) {
        size_t rejectAt = 0;
        const size_t length = Utf8Sequence(s, i, rejectAt);
        if (length == 0) {
            for (size_t k = 0; k < rejectAt; ++k) escape(static_cast<uint8_t>(s[i + k]));
            i += rejectAt;
        } else if (s[i] == '%') {
            escape('%');
            ++i;
        } else {
            out.append(s.substr(i, length));
            i += length;
        }
    }
    return out;
}

void JsonWriter::Escaped(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Bytes copied as they are, in runs: plain ASCII, and whole well-formed
    // UTF-8 sequences; only the rest is written one by one.
    const size_t n = s.size();
    size_t run = 0, i = PlainPrefix(s);
    out_.reserve(out_.size() + n + 2);
    out_.push_back('"');
    while (i < n) {
        const auto b = static_cast<uint8_t>(s[i]);
        if (kPlain[b]) {
            ++i;
            continue;
        }
        size_t rejectAt = 0;
        if (b >= 0x80) {
            if (const size_t length = Utf8Sequence(s, i, rejectAt)) {
                i += length;
                continue;
            }
        }
        out_.append(s.data() + run, i - run);
        switch (b) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            default:
                if (b < 0x20) {
                    const char u[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
                    out_.append(u, sizeof u);
                } else {
                    out_.append(kReplacement);
                }
        }
        i += b >= 0x80 ? rejectAt : 1;
        run = i;
    }
    out_.append(s.data() + run, n - run);
    out_.push_back('"');
}

}  // namespace sondeur
