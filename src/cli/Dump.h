// What sondeur-dump prints for each file, and the run in one thread.
#pragma once
#include <cstddef>
#include <string>

#include "batch/FolderWalk.h"
#include "batch/OrderedRun.h"
#include "batch/Tally.h"
#include "cli/Options.h"
#include "cli/Progress.h"
#include "form/Unit1.h"

namespace sondeur::cli {

using batch::FileWalk;
using batch::Rendered;

// Decodes the file's sound into its facts (--decode) and writes its
// spectrogram (--spectrogram): set by the program that links the decoders;
// false when the spectrogram could not be written.
using SoundStep = bool (*)(const std::string& path, TForm1& form, const Options& opt);
void SetSoundStep(SoundStep step);

// The file analysed in a fresh window, its report rendered as the options
// say; `index` is its place in the walk (text reports after the first are
// separated by a blank line).
Rendered AnalyseAlone(const std::string& path, const Options& opt, size_t index);

// Reports in order on this thread: each file in a fresh window, or all of
// them in one with --session; then the picture of the last window, if asked.
// Counts the files in `tally`; returns the exit status.
int RunInOrder(FileWalk& walk, const Options& opt, Progress& progress, batch::Tally& tally);

// The same on `jobs` threads, each file in a fresh window, the reports in the
// walk's order; for --save-picture, the last file's window is opened again
// afterwards, so that only its picture's pixels are made.
int RunInParallel(FileWalk& walk, const Options& opt, unsigned jobs, Progress& progress, batch::Tally& tally);

// A failure outweighs a problem, which --problems asks about.
int ExitStatusOf(const batch::Tally& tally, const Options& opt);

// Writes the report to standard output.
void Emit(const std::string& text);

}  // namespace sondeur::cli
