// A cursor over an ID3v2 frame's content, for the facts' decoders.
#pragma once
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "io/Text.h"

namespace sondeur::id3v2 {

// A cursor over a frame's content: every read stays inside it.
class Content {
public:
    // `anchor`: where a fault inside is placed when the bytes were stored otherwise
    // (unsynchronised): the frame that holds them.
    Content(std::string_view bytes, int64_t offset, int64_t anchor, const CodePage& page)
        : bytes_(bytes), offset_(offset), anchor_(offset < 0 ? anchor : offset), page_(page) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    size_t Left() const { return bytes_.size() - pos_; }
    size_t Pos() const { return pos_; }
    // The file offset of the current byte, or -1 when the content was stored otherwise.
    int64_t Offset() const { return offset_ < 0 ? -1 : offset_ + static_cast<int64_t>(pos_); }
    // The place of the current byte for a problem: never unknown.
    int64_t Where() const { return offset_ < 0 ? anchor_ : Offset(); }
    std::optional<uint64_t> Number(size_t n) {
        if (Left() < n) return std::nullopt;
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(bytes_[pos_ + i]);
        pos_ += n;
        return v;
    }
    // One string up to its terminator (consumed), or to the end.
    std::string_view Terminated(TextEncoding e) {
        const std::string_view rest = bytes_.substr(pos_);
        const size_t n = StringLength(rest, e);
        if (n == std::string_view::npos) {
            pos_ = bytes_.size();
            return rest;
        }
        pos_ += n + TerminatorLength(e);
        return rest.substr(0, n);
    }
    std::string Text(TextEncoding e) { return DecodeText(Terminated(e), e, page_, Breaks::Keep); }
    const CodePage& Page() const { return page_; }
    std::string_view Peek() const { return bytes_.substr(pos_); }
    std::string_view Rest() {
        const std::string_view r = bytes_.substr(pos_);
        pos_ = bytes_.size();
        return r;
    }
    std::string_view Take(size_t n) {
        n = std::min(n, Left());
        const std::string_view r = bytes_.substr(pos_, n);
        pos_ += n;
        return r;
    }

private:
    std::string_view bytes_;
    int64_t offset_;
    int64_t anchor_;
    const CodePage& page_;
    size_t pos_ = 0;
};

}  // namespace sondeur::id3v2
