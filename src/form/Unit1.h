// The main window as a model: captions, the three panes, the layout rule,
// the per-run state and the analysis entry points. It knows no toolkit.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facts/Facts.h"
#include "io/CodePage.h"
#include "form/Unit2.h"
#include "io/Host.h"
#include "io/InputFile.h"
#include "Version.h"

namespace sondeur {

struct TLabel {
    std::string Caption;
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// A read-only multi-line pane. Added texts are split into lines at CR LF,
// lone CR and lone LF.
class TMemo {
public:
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // False where a front end shows no pane (a table of the summaries): the
    // lines added are then dropped, and nothing else changes.
    bool Kept = true;

    void Add(std::string_view text);
    void Clear();
    void SetText(std::string_view text);
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Text() const;  // the lines joined by "\n"
    unsigned Revision() const { return revision_; }

private:
    std::vector<std::string> lines_;
    unsigned revision_ = 0;
};

// How the last call of OpenFile ended, for the report's exit status.
enum class RunOutcome { None, Completed, Refused, Unopened, Failed };
// Opened and analysed, to its end or until a failure stopped the panes.
inline bool Analysed(RunOutcome o) { return o == RunOutcome::Completed || o == RunOutcome::Failed; }

class TForm1 {
public:
    explicit TForm1(Host& host);

    Host& host;

    std::string Caption = "Version " SONDEUR_VERSION;
    int Left = 274, Top = 79, Width = 660, Height = 284;
    TLabel Label1, Label2, Label3;
    TMemo Memo1, Memo2, Memo3;
    TForm2 Form2;  // created hidden with the main window
    FileFacts Facts;  // what the analysis found, typed, beside the panes
    std::string WorkDir;
    RunOutcome LastOutcome = RunOutcome::None;
    // Grows each time an analysis begins on an opened file: a front end tells
    // by it a file that left the window as it was, whatever its outcome.
    unsigned AnalysesBegun = 0;
    // The largest picture body taken, a setting of the front end: the most
    // that ShowPicture ever holds.
    int32_t PictureBytesLimit = MaxPictureBytes;
    // The code page of text that declares no encoding, a setting of the front
    // end: a page, or none for "Automatique" (a guess per file from its bytes).
    const CodePage* TextCodePage = &CodePage::Western();
    // Set by a front end that walks the stream after the analysis on the same
    // reader: InputFile then stays open on the file analysed until the next one.
    bool KeepInputOpen = false;

    // The one input file and the state of one run of TraitementMp3.
    TInputFile InputFile;
    int32_t ExpectedLayerBits = 0;
    int64_t AudioSearchStart = 0;
    bool PictureSeen = false;
    // A reader run for the facts alone: no picture shown, no message.
    bool FactsOnly = false;
    // Where the frame header that Memo3 shows lies, if it shows one: the
    // stream walk, which finds the stream on its own, tells when the two
    // differ.
    std::optional<int64_t> ShownHeaderPosition;
    // Where the panes' analysis stopped on a failure, when it reads the file there.
    std::optional<int64_t> StoppedAt;

    // Whether something of the last file could be read: analysed to its end,
    // or stopped by a failure after the facts found a format or a tag in it.
    bool Readable() const;

    // Records WorkDir (the current directory followed by '/').
    void FormCreate();
    // Lays out the panes for the current Width.
    void FormResize();

    // What a front end calls with the chosen or dropped path: the dispatcher,
    // with the default error report for a failure that escapes it.
    void OpenFile(const std::string& path);

    void TraitementMp3(const std::string& path);

    // MP3 sections, in the order TraitementMp3 runs them.
    void ListId3v2Frames();     // mp3/Id3v2
    void ReadId3v1Tag();        // mp3/Id3v1
    void ListId3v1At(int64_t at, TMemo* pane);  // the tag there; its lines into the pane if one is given
    void ListId3v2FramesAt(int64_t base);       // a tag that starts there, not at the file's start
    // The tags' places against the audio: misplaced, several, cut into the
    // stream (mp3/TagPlacement); the facts alone, no pane line, never a failure.
    void CheckTagPlacement();
    void LocateApeTag();        // mp3/ApeTag
    void AnalyseFrameHeader();  // mp3/FrameHeader, mp3/VbrHeaders
    // After a failure stopped the readers of an MPEG file at `failed` (its
    // index in the order above): the tag it was listing finished, and the
    // readers after it run for the facts alone, no pane line (mp3/FactsAfterFailure).
    void ReadRestForFacts(int failed);
    void NoteOtherLayer(const std::string& path, bool wanted);
    // "Automatique": the code page of the file's old text, from its bytes (mp3/OldText).
    void GuessTextCodePage();

    // ASF analysis (asf/).
    void traitementWMA(const std::string& path);
    void WalkAsfObjects(bool wma);  // the captions of the WMA or WMV kind, once the first GUID is read
    void DumpFileTail();
    void headerextension();
    void descripcontenu();
    void descripcontenuetendu();
    void fileproperties();
    void metadatalibrairy();
    void codeclist();
    void extendedstreamproperties();
    void WriteAsfGuidName(const std::string& guid);

    // Opens InputFile, or shows why it cannot and returns false.
    bool OpenInputFile(const std::string& path);
    // Once the file is open: its path as the caption, the three panes and
    // the picture window emptied, the picture window hidden.
    void BeginAnalysis(const std::string& path);

private:
    void SetMp3Captions();
    // The failure as a problem: where the panes stopped, and how bad it is.
    void NoteFailure(const std::string& what);
    // The facts of the other kind's analysis, when the bytes are not of the
    // extension's kind (ASF in a .mp3, MPEG in a .wma); the panes keep theirs.
    void FollowContent(const std::string& path, bool asAsf);
    enum class Dispatch : uint8_t { ByExtension, Asf, Mpeg };
    Dispatch dispatch_ = Dispatch::ByExtension;
    int32_t dispatchLayerBits_ = 0;
    unsigned beganBefore_ = 0;  // AnalysesBegun when the last OpenFile began
};

// True when the dispatcher analyses files of this path's extension rather
// than refusing them.
bool AcceptedExtension(std::string_view path);

// Closes the form's input file on every way out of a scope.
class InputFileCloser {
public:
    InputFileCloser(TInputFile& f, bool keep) : f_(f), keep_(keep) {}
    ~InputFileCloser() {
        if (!keep_) f_.Close();
    }
    InputFileCloser(const InputFileCloser&) = delete;
    InputFileCloser& operator=(const InputFileCloser&) = delete;

private:
    TInputFile& f_;
    bool keep_;
};

}  // namespace sondeur
