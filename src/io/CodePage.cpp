#include "io/CodePage.h"

#include <errno.h>
#include <iconv.h>

#include <deque>
#include <tuple>
#include <mutex>

#include "io/Text.h"

namespace sondeur {

namespace {

constexpr CodePage::Offered kOffered[] = {
    {"WINDOWS-1252", "Windows-1252 (Europe occidentale)"},
    {"WINDOWS-1250", "Windows-1250 (Europe centrale)"},
    {"WINDOWS-1251", "Windows-1251 (cyrillique)"},
    {"KOI8-R", "KOI8-R (russe)"},
    {"WINDOWS-1253", "Windows-1253 (grec)"},
    {"WINDOWS-1254", "Windows-1254 (turc)"},
    {"WINDOWS-1257", "Windows-1257 (balte)"},
    {"SHIFT_JIS", "Shift-JIS (japonais)"},
    {"GBK", "GBK (chinois simplifié)"},
    {"GB18030", "GB18030 (chinois simplifié)"},
    {"BIG5", "Big5 (chinois traditionnel)"},
    {"EUC-KR", "EUC-KR (coréen)"},
    {"UTF-8", "UTF-8"},
};

// Other spellings of the offered pages that iconv accepts as well.
constexpr std::pair<const char*, const char*> kAliases[] = {
    {"CP1252", "WINDOWS-1252"}, {"CP1250", "WINDOWS-1250"}, {"CP1251", "WINDOWS-1251"},
    {"CP1253", "WINDOWS-1253"}, {"CP1254", "WINDOWS-1254"}, {"CP1257", "WINDOWS-1257"},
    {"SJIS", "SHIFT_JIS"},      {"SHIFT-JIS", "SHIFT_JIS"}, {"CP936", "GBK"},
    {"BIG-5", "BIG5"},          {"EUCKR", "EUC-KR"},        {"UTF8", "UTF-8"},
};

constexpr char32_t kReplacement = 0xFFFD;

std::string Upper(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// An iconv descriptor from `name` to UTF-32LE, closed with its scope.
class Converter {
public:
    explicit Converter(const std::string& name) : cd_(iconv_open("UTF-32LE", name.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Back to the initial shift state, for a code that has several.
    void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

    enum class Step { Done, Invalid, Cut };
    // Converts what it can of [in, in + n) into out; `used` is what it took.
    Step Run(const char* in, size_t n, std::u32string& out, size_t& used) {
        char buffer[256];
        char* src = const_cast<char*>(in);
        size_t left = n;
        for (;;) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            const int error = errno;
            for (const char* p = buffer; p + 4 <= dst; p += 4)
                out.push_back(static_cast<char32_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8 |
                                                    static_cast<uint8_t>(p[2]) << 16 |
                                                    static_cast<uint32_t>(static_cast<uint8_t>(p[3])) << 24));
            used = n - left;
            if (r != static_cast<size_t>(-1)) return Step::Done;
            if (error == E2BIG) continue;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            return error == EINVAL ? Step::Cut : Step::Invalid;
        }
    }

private:
    iconv_t cd_;
};

// What one byte alone decodes to: a character, nothing valid, or the start
// of a longer sequence.
enum class Alone { Char, Invalid, Lead };
Alone DecodeAlone(Converter& c, uint8_t b, char32_t& cp) {
    std::u32string out;
    size_t used = 0;
    const char byte = static_cast<char>(b);
    const Converter::Step s = c.Run(&byte, 1, out, used);
    if (s == Converter::Step::Cut) return Alone::Lead;
    if (s == Converter::Step::Invalid || out.size() != 1) return Alone::Invalid;
    cp = out[0];
    return Alone::Char;
}

// A code that keeps ASCII as it is, so that its strings end at a zero byte
// and its numbers and identifiers read as they do in Windows-1252. Shift-JIS
// as iconv has it reads 5C as the yen sign and 7E as the overline, where
// taggers and the other decoders keep the backslash and the tilde: those
// two are given back.
bool KeepsAscii(Converter& c, char32_t& yen, char32_t& overline) {
    yen = overline = 0;
    for (int b = 0x20; b < 0x7F; ++b) {
        char32_t cp = 0;
        if (DecodeAlone(c, static_cast<uint8_t>(b), cp) != Alone::Char) return false;
        if (cp == static_cast<char32_t>(b)) continue;
        if (b == 0x5C && cp == 0xA5)
            yen = cp;
        else if (b == 0x7E && cp == 0x203E)
            overline = cp;
        else
            return false;
    }
    return true;
}

// The converters of this thread, one a page, kept open: opening one costs
// far more than a short text's conversion.
Converter& ConverterOf(const std::string& name) {
    thread_local std::deque<std::pair<std::string, Converter>> open;
    for (auto& [n, c] : open)
        if (n == name) return c;
    return open.emplace_back(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(name)).second;
}

struct Registry {
    std::mutex lock;
    std::deque<CodePage> pages;  // addresses stay as it grows
};

Registry& Pages() {
    static Registry r;
    return r;
}

}  // namespace

std::span<const CodePage::Offered> CodePage::OfferedPages() { return kOffered; }

CodePage::CodePage(std::string name, Kind kind) : name_(std::move(name)), kind_(kind) {
    if (kind_ == Kind::Western) {
        for (int b = 0; b < 256; ++b) table_[b] = Cp1252CodePoint(static_cast<uint8_t>(b));
        return;
    }
    if (kind_ != Kind::Table) return;
    Converter c(name_);
    for (int b = 0; b < 256; ++b) {
        char32_t cp = 0;
        // An undefined byte keeps its own code in the C1 controls, as in
        // Windows-1252; above them it stands for nothing.
        if (c.ok() && DecodeAlone(c, static_cast<uint8_t>(b), cp) == Alone::Char)
            table_[b] = cp;
        else
            table_[b] = b >= 0x80 && b < 0xA0 ? static_cast<char32_t>(b) : kReplacement;
    }
}

const CodePage& CodePage::Western() {
    static const CodePage western("WINDOWS-1252", Kind::Western);
    return western;
}

const CodePage* CodePage::Find(std::string_view asked) {
    std::string name = Upper(asked);
    if (name.empty()) return nullptr;  // iconv would take it for the locale's own code
    for (const auto& [alias, page] : kAliases)
        if (name == alias) name = page;
    if (name == Western().Name()) return &Western();
    Registry& r = Pages();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const CodePage& p : r.pages)
        if (p.name_ == name) return &p;
    if (name == "UTF-8") return &r.pages.emplace_back(name, Kind::Utf8);
    Converter c(name);
    char32_t yen, overline;
    if (!c.ok() || !KeepsAscii(c, yen, overline)) return nullptr;
    bool single = true;
    for (int b = 0x80; b < 256 && single; ++b) {
        char32_t cp = 0;
        single = DecodeAlone(c, static_cast<uint8_t>(b), cp) != Alone::Lead;
    }
    CodePage& page = r.pages.emplace_back(name, single ? Kind::Table : Kind::Iconv);
    page.asciiBack_ = yen || overline;
    return &page;
}

std::u32string CodePage::Decode(std::string_view bytes) const {
    std::u32string out;
    out.reserve(bytes.size());
    Decode(bytes, [&out](uint32_t cp) { out.push_back(static_cast<char32_t>(cp)); });
    return out;
}

void CodePage::DecodeMany(std::string_view bytes, std::u32string& out) const {
    if (kind_ == Kind::Utf8) {
        DecodeUtf8Points(bytes, out);
        return;
    }
    Converter& c = ConverterOf(name_);
    if (!c.ok()) {
        out.append(bytes.size(), kReplacement);
        return;
    }
    c.Reset();
    // A byte that starts nothing is one U+FFFD and the reading goes on after it.
    for (size_t at = 0; at < bytes.size();) {
        size_t used = 0;
        const Converter::Step s = c.Run(bytes.data() + at, bytes.size() - at, out, used);
        at += used;
        if (s == Converter::Step::Done) break;
        out.push_back(kReplacement);
        if (s == Converter::Step::Cut) break;
        ++at;
    }
    if (!asciiBack_) return;
    for (char32_t& cp : out) {
        if (cp == 0xA5) cp = '\\';
        if (cp == 0x203E) cp = '~';
    }
}

}  // namespace sondeur
