// The structure of an ID3v2 tag checked frame by frame as the lister reads
// it: identifiers, flags, data lengths, encodings, frames that may appear
// once, pictures, padding. Problems only, at the frame where each lies.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "facts/Facts.h"
#include "mp3/Id3v2Text.h"
#include "io/InputFile.h"

namespace sondeur {

struct Id3v2FrameSeen {
    std::string_view id;
    int64_t offset = 0;        // of its header
    int32_t size = 0;          // as declared
    int32_t rawFlags = 0;      // both flag bytes (v2.3, v2.4)
    std::string_view content;  // as read, unsynchronisation undone; empty when the lister skipped it
    const DeclaredText* text = nullptr;  // its text, when the lister decoded it as such
    bool laidOut = false;      // v2.4 content read after its lead bytes, neither compressed nor encrypted
    bool unsynchronised = false;
};

class Id3v2Checks {
public:
    Id3v2Checks(FileFacts& facts, TInputFile& file, int32_t version, int64_t tagEnd);
    Id3v2Checks(const Id3v2Checks&) = delete;
    Id3v2Checks& operator=(const Id3v2Checks&) = delete;

    // Leaves the file where it was.
    void Frame(const Id3v2FrameSeen& f);
    // The lister stopped at `at`, on bytes that are no frame identifier.
    void Finish(int64_t at, std::string_view stopId);

private:
    void Note(std::string_view code, int64_t offset, std::string message);
    void CheckPicture(const Id3v2FrameSeen& f);

    FileFacts& facts_;
    TInputFile& file_;
    int32_t version_;
    int64_t tagEnd_;
    // One problem per code and tag; the others of its kind counted in it.
    struct Noted {
        std::string_view code;
        size_t index;
        int64_t more;
    };
    std::vector<Noted> noted_;
    // The keys of the frames that may appear once, seen so far: in a list
    // while a tag holds a few, in a hashed set past them.
    bool FirstOfKey(std::string key);
    std::vector<std::string> onceFew_;
    std::unordered_set<std::string> once_;
    struct Picture {
        int32_t type;
        int64_t offset;
    };
    std::vector<Picture> pictures_;
};

}  // namespace sondeur
