// JSON written straight into the output, value by value: no document tree.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondeur {

// Writes one JSON text into `out` as the calls come. Commas and the colons of
// keys are placed by the writer; the caller only opens, fills and closes.
// Strings are written as UTF-8 with only what JSON requires escaped; a byte
// sequence that is not UTF-8 becomes U+FFFD, so a report never stops on a
// stray byte of a file name.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    void StartObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void StartArray() { Open('['); }
    void EndArray() { Close(']'); }
    void Key(std::string_view key);
    void String(std::string_view s);
    void Int(int64_t v);
    void UInt(uint64_t v);
    void Double(double v);  // NaN and infinities, which JSON has no word for, as null
    void Bool(bool v);
    void Null();

    // A member in one call.
    template <typename T>
    void Member(std::string_view key, const T& value) {
        Key(key);
        Value(value);
    }
    void Value(std::string_view s) { String(s); }
    void Value(const std::string& s) { String(s); }
    void Value(const char* s) { String(s); }
    void Value(bool v) { Bool(v); }
    void Value(int v) { Int(v); }
    void Value(long v) { Int(v); }
    void Value(long long v) { Int(v); }
    void Value(unsigned v) { UInt(v); }
    void Value(unsigned long v) { UInt(v); }
    void Value(unsigned long long v) { UInt(v); }
    void Value(double v) { Double(v); }

private:
    // The comma before a value, unless it follows its key or opens its container.
    void Separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (!filled_.empty()) {
            if (filled_.back()) out_.push_back(',');
            filled_.back() = true;
        }
    }
    void Open(char c);
    void Close(char c);
    void Escaped(std::string_view s);

    std::string& out_;
    // Per open container: whether a value has been written in it yet.
    std::vector<uint8_t> filled_;
    bool afterKey_ = false;
};

// The bytes as text that round-trips: every byte that is no part of a
// well-formed UTF-8 sequence, and every '%', as "%" and two upper-case hex
// digits. Two names that differ only in their stray bytes stay apart.
std::string PercentEscapedBytes(std::string_view s);

}  // namespace sondeur
