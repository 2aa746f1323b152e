// The command line of sondeur-dump.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "io/Bitmap.h"
#include "io/CodePage.h"

namespace sondeur::cli {

extern const char* const kUsage;
// Beyond this, more threads only add memory: the analysis is bound by the disk.
constexpr unsigned kMaxJobs = 64;

// The exit statuses: every file analysed and none with a problem; a file
// refused, unopened or failed (or the report unwritten); a usage error;
// with --problems, every file analysed but one at least with a problem.
enum ExitStatus { kExitOk = 0, kExitFailed = 1, kExitUsage = 2, kExitProblems = 3 };

struct Options {
    bool json = false;
    bool csv = false;       // one row per file, the summary of its facts
    bool problems = false;  // only the files with problems, or that could not be analysed
    bool session = false;
    bool stream = false;
    bool decode = false;      // decodes the audio (and walks the stream)
    std::string spectrogram;  // the PNG to write, or with -r the folder of one PNG per file
    bool recursive = false;
    unsigned jobs = 0;  // 0: as many as the cores
    std::string savePicture;
    int32_t maxPictureBytes = MaxPictureBytes;  // the window's default
    // The code page of text of no declared encoding; nothing for "auto".
    const CodePage* textCodePage = &CodePage::Western();
    std::vector<std::string> paths;
};

struct ParsedCommandLine {
    enum class Outcome {
        Run,         // `options` hold what to do
        Help,        // the usage text was asked for
        UsageError,  // `error` says why, if anything does, before the usage text
    };
    Outcome outcome = Outcome::Run;
    Options options;
    std::string error;
};

// Reads the arguments in order; the first help request or fault ends it.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace sondeur::cli
