// Test support: a byte builder for fixtures, the analysis under a host that
// records what it shows, and files made from bytes in a private temporary folder.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "io/RecordingHost.h"
#include "form/Unit1.h"

namespace sondeur::test {

class Bytes {
public:
    Bytes() = default;
    Bytes(std::initializer_list<uint8_t> b) : data_(b) {}

    Bytes& u8(uint8_t v) { data_.push_back(v); return *this; }
    Bytes& raw(std::initializer_list<uint8_t> b) { data_.insert(data_.end(), b); return *this; }
    Bytes& raw(const std::vector<uint8_t>& b) { data_.insert(data_.end(), b.begin(), b.end()); return *this; }
    Bytes& raw(const Bytes& b) { return raw(b.data_); }
    Bytes& text(std::string_view s) { data_.insert(data_.end(), s.begin(), s.end()); return *this; }
    Bytes& zeros(size_t n) { return fill(n, 0); }
    Bytes& fill(size_t n, uint8_t v) { data_.insert(data_.end(), n, v); return *this; }
    Bytes& be16(uint32_t v) { return u8(v >> 8).u8(v); }
    Bytes& be24(uint32_t v) { return u8(v >> 16).u8(v >> 8).u8(v); }
    Bytes& be32(uint32_t v) { return u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); }
    Bytes& le16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& le32(uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16).u8(v >> 24); }
    Bytes& le64(uint64_t v) { return le32(static_cast<uint32_t>(v)).le32(static_cast<uint32_t>(v >> 32)); }
    Bytes& synchsafe(uint32_t v) { return u8((v >> 21) & 0x7F).u8((v >> 14) & 0x7F).u8((v >> 7) & 0x7F).u8(v & 0x7F); }
    // UTF-16LE of an ASCII text, with or without its terminating zero character.
    Bytes& utf16(std::string_view s, bool terminated = true) {
        for (char c : s) u8(static_cast<uint8_t>(c)).u8(0);
        if (terminated) u8(0).u8(0);
        return *this;
    }
    // A GUID given as its 32-digit text in file order.
    Bytes& guid(std::string_view hex32);

    size_t size() const { return data_.size(); }
    const std::vector<uint8_t>& data() const { return data_; }
    uint8_t& operator[](size_t i) { return data_[i]; }

private:
    std::vector<uint8_t> data_;
};

// A private folder for the test's files, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Writes the bytes to a file of that name in the folder; returns its path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    // Names of the entries of the folder, sorted.
    std::vector<std::string> entries() const;

private:
    std::string path_;
};

// A form with a recording host, dates in the French forms: the usual subject
// of an analysis test.
struct Analysis {
    RecordingHost host{DateForms::French};
    TForm1 form{host};
    void open(const std::string& path) { form.OpenFile(path); }
    const std::vector<std::string>& memo1() const { return form.Memo1.Lines(); }
    const std::vector<std::string>& memo2() const { return form.Memo2.Lines(); }
    const std::vector<std::string>& memo3() const { return form.Memo3.Lines(); }
};

// The analysis of a file made from bytes, in a folder of its own.
struct AnalysedBytes {
    TempDir dir;
    Analysis a;
    std::string path;
    explicit AnalysedBytes(const Bytes& file, const std::string& name = "t.mp3") : path(dir.write(name, file)) {
        a.open(path);
    }
    const std::vector<std::string>& memo1() const { return a.memo1(); }
    const std::vector<std::string>& memo2() const { return a.memo2(); }
    const std::vector<std::string>& memo3() const { return a.memo3(); }
};

// Everything an analysis shows, in bytes: its pane lines and its messages.
size_t ShownBytes(const Analysis& a);

std::vector<uint8_t> ReadWholeFile(const std::string& path);

}  // namespace sondeur::test
