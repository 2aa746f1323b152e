// The code page of text that declares no encoding of its own (ID3v1 fields,
// ID3v2 text of encoding 0, Lyrics3): one decoder for the panes, the facts
// and Détails. Windows-1252 is the default and reads as it always has; the
// others come from iconv.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sondeur {

class CodePage {
public:
    // The pages offered by name, as iconv spells them, with their French label.
    struct Offered {
        const char* name;
        const char* label;
    };
    static std::span<const Offered> OfferedPages();

    // Windows-1252, the default: its five undefined bytes map to the control
    // characters of the same code.
    static const CodePage& Western();
    // The page of that name, or an alias of it, in any case; any other name
    // that iconv knows for a code that keeps ASCII as it is. Nothing for the rest.
    static const CodePage* Find(std::string_view name);

    const std::string& Name() const { return name_; }
    bool IsWestern() const { return kind_ == Kind::Western; }
    bool IsUtf8() const { return kind_ == Kind::Utf8; }
    // One byte is one character: the page reads through a table.
    bool SingleByte() const { return kind_ != Kind::Utf8 && kind_ != Kind::Iconv; }

    // Calls put(code point) for each character of `bytes`: U+FFFD for each
    // byte that starts no character, and for a character cut at the end.
    template <class Put>
    void Decode(std::string_view bytes, Put&& put) const {
        if (SingleByte()) {
            for (char c : bytes) put(static_cast<uint32_t>(table_[static_cast<uint8_t>(c)]));
            return;
        }
        std::u32string points;
        DecodeMany(bytes, points);
        for (char32_t cp : points) put(static_cast<uint32_t>(cp));
    }
    std::u32string Decode(std::string_view bytes) const;

    enum class Kind : uint8_t { Western, Table, Utf8, Iconv };
    CodePage(std::string name, Kind kind);

private:
    void DecodeMany(std::string_view bytes, std::u32string& out) const;

    std::string name_;
    Kind kind_;
    bool asciiBack_ = false;  // U+00A5 and U+203E stand for 5C and 7E
    char32_t table_[256] = {};
};

}  // namespace sondeur
