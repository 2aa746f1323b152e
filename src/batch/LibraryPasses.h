// The two passes of the library view over one file, without a window: the
// tags and headers first, then the walk of the stream.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "facts/Facts.h"
#include "io/CodePage.h"
#include "form/Unit1.h"
#include "stream/StreamWalk.h"

namespace sondeur::batch {

// One file of the library as the passes leave it. Its facts keep the
// summary and the problems; the structures are dropped, so that a hundred
// thousand files hold in memory.
struct LibraryFile {
    std::string path;
    size_t index = 0;  // in the walk's order
    FileFacts facts;
    RunOutcome outcome = RunOutcome::None;
    std::string failure;  // the first message or error of an analysis that did not reach its end
    StreamOrigin origin;
    int64_t size = -1, modifiedNs = 0;  // as the first pass found the file
    bool streamed = false;              // the second pass has been
    bool sounded = false;               // the sound's pass has been
    bool vanished = false;              // gone before the second pass
    bool ok = true;                     // something of it could be read
};

// Run on a file's facts before their structures are dropped: what needs
// them (the sound's claims) adds to the facts there.
using FactsStep = std::function<void(FileFacts& facts, const StreamOrigin& origin, RunOutcome outcome)>;

// The analysis as opening the file would run it, with the window's limit
// on the size of a cover and its code page of old text (nothing: a guess).
LibraryFile FirstPass(const std::string& path, int32_t pictureBytesLimit = MaxPictureBytes,
                      const CodePage* textCodePage = &CodePage::Western(), const FactsStep& step = {});

// What reading a file again needs of what the first pass found: where it
// stood then, and where its stream starts.
struct FileSeen {
    std::string path;
    StreamOrigin origin;
    int64_t size = -1, modifiedNs = 0;
    FileSeen() = default;
    explicit FileSeen(const LibraryFile& f) : path(f.path), origin(f.origin), size(f.size), modifiedNs(f.modifiedNs) {}
};

// What the second pass found for a file of the first.
struct StreamFinding {
    std::optional<StreamSummary> stream;
    bool vanished = false;
    // The file changed since the first pass: its first pass again.
    std::optional<LibraryFile> redone;
    size_t index = 0;  // of the file in the first pass's order
    bool ok = true;
};

// Walks the stream; `cancel` stops a long walk half way (it then gives nothing).
// A file changed since the first pass has its first pass again, under the same limit.
StreamFinding SecondPass(const FileSeen& file, const std::atomic<bool>* cancel = nullptr,
                         int32_t pictureBytesLimit = MaxPictureBytes,
                         const CodePage* textCodePage = &CodePage::Western());

// Puts what the second pass found into the file.
void ApplySecondPass(LibraryFile& file, StreamFinding&& finding);

}  // namespace sondeur::batch
