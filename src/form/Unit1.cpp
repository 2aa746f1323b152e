/*
 * Runs the analysis of one audio file and fills the three text panes and the facts. OpenFile
 * resets the outcome and turns exceptions into a recorded problem and an error shown by the host;
 * TraitementMp3 chooses the ASF path or the MPEG path, and the latter opens the file, clears the
 * previous results and runs five readers in order. When the bytes contradict the extension, a
 * second, silent form analyses the file as what it is and its facts replace the first ones.
 * LastOutcome, Facts and the counter of analyses begun tie these steps together.
 */
#include "form/Unit1.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>

#include "io/Errors.h"
#include "io/ReadField.h"
#include "io/RecordingHost.h"
#include "io/Text.h"

namespace sondeur {

void TMemo::Add(std::string_view text) {
    // A memo that keeps no text still counts its changes, so whoever watches the revision sees
    // that something was added.
    if (!Kept) {
        ++revision_;
        return;
    }
    // Most additions are one line: kept whole, without splitting.
    if (text.find('\n') == std::string_view::npos && text.find('\r') == std::string_view::npos) {
        if (lines_.capacity() == 0) lines_.reserve(16);
        lines_.emplace_back(text);
    } else {
        for (auto& line : SplitLines(text)) lines_.push_back(std::move(line));
    }
    ++revision_;
}

void TMemo::Clear() {
    lines_.clear();
    ++revision_;
}

void TMemo::SetText(std::string_view text) {
    lines_.clear();
    Add(text);
}

std::string TMemo::Text() const {
    size_t total = 0;
    for (const auto& l : lines_) total += l.size() + 1;
    std::string s;
    s.reserve(total);
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) s.push_back('\n');
        s += lines_[i];
    }
    return s;
}

TForm1::TForm1(Host& h) : host(h) {
    Label1 = {"Tag ID3 v1", 4, 3, 200, 13};
    Label2 = {"Tag ID3 v2", 212, 3, 200, 13};
    Label3 = {"Audio MP3", 420, 3, 200, 13};
    Memo1.Left = 4;
    Memo2.Left = 212;
    Memo3.Left = 420;
    for (TMemo* m : {&Memo1, &Memo2, &Memo3}) {
        m->Top = 20;
        m->Width = 200;
        m->Height = 192;
    }
    FormCreate();
}

void TForm1::FormCreate() {
    // With a null buffer, getcwd allocates the result with malloc, so free must release it. If it
    // fails, WorkDir becomes "/".
    std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
    WorkDir = cwd ? std::string(cwd.get()) : std::string();
    WorkDir += '/';
}

void TForm1::FormResize() {
    // Each pane gets a third of the width less its share of the margins. A Width of 660 gives m =
    // 202: panes at 4, 214 and 424, with gaps of 8, the last ending at 626.
    int m = Width / 3 - 18;
    Memo1.Width = m;
    Memo2.Left = m + 12;
    Memo2.Width = m;
    Memo3.Left = 2 * m + 20;
    Memo3.Width = m;
    Label1.Width = m;
    Label2.Left = Memo2.Left;
    Label2.Width = m;
    Label3.Left = Memo3.Left;
    Label3.Width = m;
}

bool TForm1::Readable() const {
    if (LastOutcome == RunOutcome::Completed) return true;
    // A failed run is readable only if it got as far as BeginAnalysis, which moves the counter.
    // Otherwise Facts still describes the file before, and its format or tags would pass for this
    // one's.
    return LastOutcome == RunOutcome::Failed && AnalysesBegun != beganBefore_ &&
           (!Facts.summary.format.empty() || !Facts.summary.tags.empty());
}

void TForm1::NoteFailure(const std::string& what) {
    // Set before Readable is asked, since that function looks at LastOutcome and would answer
    // false while it is still None.
    LastOutcome = RunOutcome::Failed;
    // Said where the panes stopped; an error only when nothing else was read.
    const bool readable = Readable();
    std::string message = what;
    if (StoppedAt) message += " (les panneaux s'arrêtent à " + HexOffset(*StoppedAt) + ")";
    Facts.AddProblem("analysis_failed", readable ? Severity::Info : Severity::Error, StoppedAt, std::move(message));
}

void TForm1::OpenFile(const std::string& path) {
    LastOutcome = RunOutcome::None;
    StoppedAt.reset();
    InputFile.Close();  // kept from the file before, when kept: a file refused now is not that one
    beganBefore_ = AnalysesBegun;
    try {
        TraitementMp3(path);
        if (Form2.PixelsAfterEachAnalysis) Form2.ResolvePixels();
        // Refusals and unopened files return without throwing, having set their own outcome; only
        // a run that left None has completed.
        if (LastOutcome == RunOutcome::None) LastOutcome = RunOutcome::Completed;
    } catch (const std::bad_alloc&) {
        NoteFailure("Mémoire insuffisante");
        host.ShowError("Mémoire insuffisante");
    } catch (const std::exception& e) {
        NoteFailure(e.what());
        // The error report stands over the picture as it was left.
        if (Form2.PixelsAfterEachAnalysis) Form2.ResolvePixels();
        host.ShowError(e.what());
    }
}

void TForm1::SetMp3Captions() {
    Label1.Caption = "Tag ID3 v1";
    Label2.Caption = "Tag ID3 v2";
    Label3.Caption = "Audio MP3";
}

bool TForm1::OpenInputFile(const std::string& path) {
    try {
        InputFile.Open(path);
        InputFile.Advise(TInputFile::Access::Random);
        return true;
    } catch (const std::exception&) {
        host.ShowMessage("Fichier " + path + "inaccessible!");
    }
    LastOutcome = RunOutcome::Unopened;
    return false;
}

void TForm1::BeginAnalysis(const std::string& path) {
    // Nothing of the previous file stays under this one's name, whatever
    // part of the analysis fails.
    Caption = path;
    ++AnalysesBegun;
    Memo1.Clear();
    Memo2.Clear();
    Memo3.Clear();
    Form2.Hide();
    Form2.SetPicture(TBitmap());
    Facts.Clear();
    Facts.SetTextPage(TextCodePage ? *TextCodePage : CodePage::Western(), false, std::nullopt);
}

namespace {
// Only the beginning of an upper-cased extension counts: .WMAX is ASF, .MP3X Layer III.
bool IsAsfExtension(std::string_view ext) { return ext.starts_with(".WMA") || ext.starts_with(".WMV"); }

// The digit after ".MP", or -1 when it is missing or not a digit.
int MpegDigit(std::string_view ext) { return ext.size() >= 4 && ext[3] >= '0' && ext[3] <= '9' ? ext[3] - '0' : -1; }
}  // namespace

// Looks at the name alone. ".mp3" and ".MP3X" pass with digit 3; ".mp4" and a bare ".mp" do not.
bool AcceptedExtension(std::string_view path) {
    const std::string ext = UpperCase(ExtensionOf(path));
    if (IsAsfExtension(ext)) return true;
    const int d = ext.starts_with(".MP") ? MpegDigit(ext) : -1;
    return d >= 1 && d <= 3;
}

namespace {

// What the first bytes say the file is, whatever its extension.
enum class Leading { Other, Asf, Riff };

Leading LeadingBytes(TInputFile& file) {
    static constexpr uint8_t kAsfHeader[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    // Comparing needs 16 bytes, so a shorter file is left as Other without being read.
    if (file.Size() < 16) return Leading::Other;
    uint8_t b[16];
    file.Seek(0);
    file.Read(b, 16);
    file.Seek(0);
    if (std::equal(b, b + 16, kAsfHeader)) return Leading::Asf;
    if (std::equal(b, b + 4, "RIFF") && std::equal(b + 8, b + 12, "WAVE")) return Leading::Riff;
    return Leading::Other;
}

}  // namespace

// The second form has its dispatch set, so it does not go by extension and cannot start a third.
// It works with a recording host and without pixels, leaving the user's panes and messages alone.
void TForm1::FollowContent(const std::string& path, bool asAsf) {
    RecordingHost quiet;
    std::unique_ptr<TForm1> other;
    auto analyse = [&](int32_t bits) {
        auto form = std::make_unique<TForm1>(quiet);
        form->Form2.PixelsWanted = false;
        form->PictureBytesLimit = PictureBytesLimit;
        form->TextCodePage = TextCodePage;
        form->dispatch_ = asAsf ? Dispatch::Asf : Dispatch::Mpeg;
        form->dispatchLayerBits_ = bits;
        form->OpenFile(path);
        return form;
    };
    if (asAsf) {
        other = analyse(0);
    } else {
        // MPEG bytes in an ASF file: the layer whose first header comes first.
        for (const int32_t bits : {2, 4, 6}) {
            auto form = analyse(bits);
            if (!form->ShownHeaderPosition || form->Facts.HasProblem("mpeg_no_header")) continue;
            // On equal positions the layer tried first stays, since only a strictly earlier header
            // replaces it.
            if (!other || *form->ShownHeaderPosition < *other->ShownHeaderPosition) other = std::move(form);
        }
        // No layer gave a usable stream: the facts already gathered stay as they are.
        if (!other || other->Facts.summary.format.empty()) return;
    }
    Facts = std::move(other->Facts);
    // Where the panes stopped is said of this analysis, not of the other.
    std::erase_if(Facts.problems, [](const Problem& p) { return p.code == "analysis_failed"; });
    ExpectedLayerBits = asAsf ? 0 : other->ExpectedLayerBits;
    ShownHeaderPosition = other->ShownHeaderPosition;
    const std::string ext = ExtensionOf(path);
    Facts.AddProblem("format_not_extension", 0,
                     asAsf ? "le fichier " + ext + " est un fichier ASF : ses faits sont ceux de l'ASF"
                           : "le fichier " + ext + " contient un flux MPEG : ses faits sont ceux du flux");
}

void TForm1::TraitementMp3(const std::string& path) {
    const std::string ext = UpperCase(ExtensionOf(path));
    ExpectedLayerBits = 0;
    ShownHeaderPosition.reset();
    const bool byExtension = dispatch_ == Dispatch::ByExtension;

    try {
        if (dispatch_ == Dispatch::Asf || (byExtension && IsAsfExtension(ext))) {
            try {
                traitementWMA(path);
            } catch (const std::exception&) {
                // Done before the rethrow, because the handler below ends the analysis and there
                // is no later chance to replace the facts.
                if (byExtension && Facts.HasProblem("asf_not_asf")) FollowContent(path, false);
                throw;
            }
            if (byExtension && Facts.HasProblem("asf_not_asf")) FollowContent(path, false);
            return;
        }
        if (dispatch_ == Dispatch::Mpeg) {
            ExpectedLayerBits = dispatchLayerBits_;
        } else if (ext.starts_with(".MP")) {
            const int d = MpegDigit(ext);
            if (d < 0) throw ConvertError("'" + ext.substr(3) + "' n'est pas un chiffre");
            // The two layer bits of an MPEG header count backwards: .MP3 gives 2, .MP2 gives 4,
            // .MP1 gives 6. Digits 0 and 4 give 8 and 0, which the range check below refuses, as
            // it does an extension that left the value at 0.
            ExpectedLayerBits = 8 - 2 * d;
        }
    } catch (const std::exception&) {
        if (LastOutcome == RunOutcome::None) LastOutcome = RunOutcome::Failed;
        host.ShowMessage("Type de fichier incorrect " + path);
        return;
    }

    if (ExpectedLayerBits < 2 || ExpectedLayerBits > 6) {
        LastOutcome = RunOutcome::Refused;
        host.ShowMessage("Fichier différent de MP1, 2 ou 3");
        return;
    }

    AudioSearchStart = 0;
    PictureSeen = false;

    if (!OpenInputFile(path)) return;
    BeginAnalysis(path);
    SetMp3Captions();

    InputFileCloser closer(InputFile, KeepInputOpen);
    if (!TextCodePage) GuessTextCodePage();
    const Leading leading = LeadingBytes(InputFile);
    if (leading == Leading::Riff)
        Facts.AddProblem("riff_wrapper", 0, "le flux MPEG est enveloppé dans un fichier RIFF/WAVE");
    // Only a form going by extension follows the bytes; one told what to read keeps to it.
    const bool asfBytes = byExtension && leading == Leading::Asf;
    using Reader = void (TForm1::*)();
    static constexpr Reader kReaders[] = {&TForm1::ListId3v2Frames, &TForm1::ReadId3v1Tag, &TForm1::LocateApeTag,
                                          &TForm1::AnalyseFrameHeader, &TForm1::CheckTagPlacement};
    int done = 0;
    try {
        for (const Reader r : kReaders) {
            (this->*r)();
            // Counts the readers that returned. If the third throws, done is 2, which tells
            // ReadRestForFacts how far the panes got.
            ++done;
        }
    } catch (const std::exception&) {
        // The panes stop here as they always have; the facts read on.
        StoppedAt = InputFile.Position();
        // Held while the facts are completed and perhaps replaced, then thrown again, so that
        // OpenFile reports the failure that stopped the panes and judges its severity on the final
        // facts.
        const std::exception_ptr failure = std::current_exception();
        ReadRestForFacts(done);
        NoteOtherLayer(path, byExtension && !asfBytes);
        if (asfBytes) FollowContent(path, true);
        std::rethrow_exception(failure);
    }
    NoteOtherLayer(path, byExtension && !asfBytes);
    if (asfBytes) FollowContent(path, true);
}

}  // namespace sondeur
