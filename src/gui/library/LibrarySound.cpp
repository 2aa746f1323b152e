/*
 * Reads a file anew, from its tags through its stream to its decoded sound, then puts the result
 * in place of the old row. The first half fills a finding of its own; the second reads it in
 * order: cancelled leaves the row as it was, no file marks it vanished, anything else replaces it
 * whole.
 */
#include "gui/library/LibrarySound.h"

#include <sys/stat.h>

#include "audio/SoundFacts.h"
#include "stream/StreamFacts.h"

namespace sondeur::gui {

SoundFinding SoundPass(const batch::FileSeen& file, const std::atomic<bool>* cancel, int32_t pictureBytesLimit,
                       const CodePage* textCodePage) {
    SoundFinding s;
    struct stat st {};
    if (::stat(file.path.c_str(), &st) != 0) return s;
    bool cancelled = false;
    s.file = batch::FirstPass(file.path, pictureBytesLimit, textCodePage,
                              [&](FileFacts& facts, const StreamOrigin& origin, RunOutcome outcome) {
                                  const auto stream = AnalyseStream(file.path, origin, cancel);
                                  // No stream means cancelled only while the flag is up; otherwise
                                  // the empty result still goes to AddStreamFacts.
                                  if (!stream && cancel && *cancel) {
                                      cancelled = true;
                                      return;
                                  }
                                  AddStreamFacts(facts, stream);
                                  // Decoded where the report decodes: a file its analysis reached the end of.
                                  if (outcome != RunOutcome::Completed && outcome != RunOutcome::Failed) return;
                                  const audio::SoundFindings sound = audio::AnalyseSound(file.path, origin, facts, false, {cancel, nullptr});
                                  if (sound.decode.cancelled) {
                                      cancelled = true;
                                      return;
                                  }
                                  audio::AddSoundFacts(facts, sound);
                              });
    // Read again because the flag may go up outside the callback; even a finding completed by then
    // is dropped.
    s.cancelled = cancelled || (cancel && *cancel);
    s.file->streamed = s.file->sounded = true;
    return s;
}

void ApplySoundPass(batch::LibraryFile& file, SoundFinding&& finding) {
    if (finding.cancelled) return;
    if (!finding.file) {
        file.vanished = true;
        return;
    }
    // SoundPass leaves the new row's index unset, so the old one is carried across the move.
    const size_t index = file.index;
    file = std::move(*finding.file);
    file.index = index;
}

}  // namespace sondeur::gui
