// The library view's pass over the sound of one file, when the user asks
// for it: the file read again whole (tags, stream, then the decoded audio),
// as sondeur-dump --decode reads it, so that its row says what the report says.
#pragma once
#include <atomic>
#include <optional>

#include "batch/LibraryPasses.h"

namespace sondeur::gui {

struct SoundFinding {
    // The file as read again, its sound's summary and problems in its facts;
    // nothing when it has gone.
    std::optional<batch::LibraryFile> file;
    bool cancelled = false;  // stopped half way: it says nothing true
    size_t index = 0;        // of the file in the table's order
    bool ok = true;
};

SoundFinding SoundPass(const batch::FileSeen& file, const std::atomic<bool>* cancel = nullptr,
                       int32_t pictureBytesLimit = MaxPictureBytes,
                       const CodePage* textCodePage = &CodePage::Western());

// Puts what the sound's pass found into the file (a cancelled finding changes nothing).
void ApplySoundPass(batch::LibraryFile& file, SoundFinding&& finding);

}  // namespace sondeur::gui
