#include "cli/Dump.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "facts/FactsBudget.h"
#include "facts/ProblemCodes.h"
#include "pictures/PngUnit.h"
#include "report/Csv.h"
#include "report/ProblemList.h"
#include "report/Report.h"
#include "stream/StreamFacts.h"

namespace sondeur::cli {

namespace {

SoundStep soundStep = nullptr;

Rendered Render(const std::string& path, TForm1& form, const RecordingHost& host, const Options& opt, bool first) {
    Report r{path, form, host, false, std::nullopt};
    if (opt.stream) {
        AddStream(r, &form.InputFile);
        AddStreamFacts(form.Facts, r.stream);
    }
    bool soundOk = true;
    if (opt.decode && soundStep && (form.LastOutcome == RunOutcome::Completed || form.LastOutcome == RunOutcome::Failed)) soundOk = soundStep(path, form, opt);
    Rendered out;
    out.ok = r.Ok() && soundOk;
    out.problems = HealthOf(form.Facts.problems) >= Health::Warning;
    if (opt.problems && out.ok && !out.problems) return out;
    if (opt.csv) {
        AppendCsvRow(out.text, {path, form.Facts, form.LastOutcome}, opt.decode);
    } else if (opt.json) {
        AppendJson(out.text, r);
        out.text.push_back('\n');
    } else if (opt.problems) {
        AppendProblemList(out.text, path, form.Facts, host);
    } else {
        if (!first) out.text.push_back('\n');
        AppendText(out.text, r);
    }
    return out;
}

// The picture that the window holds once the last file has been analysed.
bool SavePicture(TForm1* form, const std::string& path) {
    if (form) form->Form2.ResolvePixels();
    // There is no form when the walk gave no file.
    if (!form || form->Form2.Image1.Picture.Empty()) {
        std::fputs("sondeur-dump : aucune image à enregistrer\n", stderr);
        return false;
    }
    if (!SavePngFile(path, form->Form2.Image1.Picture)) {
        std::fprintf(stderr, "sondeur-dump : impossible d'écrire l'image dans %s\n", path.c_str());
        return false;
    }
    return true;
}

// The report needs the picture's pixels only for --save-picture; otherwise
// only whether it decodes and its size; the facts' structures only for --json.
// Those of the last window alone: the others' are never made.
void SetUp(TForm1& form, const Options& opt) {
    form.Form2.PixelsWanted = !opt.savePicture.empty();
    form.Form2.PixelsAfterEachAnalysis = false;
    form.PictureBytesLimit = opt.maxPictureBytes;
    // Only the JSON prints the structures; every report needs the summary and the problems.
    form.Facts.level = opt.json ? FactsLevel::Full : FactsLevel::Summary;
    form.TextCodePage = opt.textCodePage;
    form.KeepInputOpen = opt.stream;  // the walk reads on the analysis's reader
    // The text and the JSON print the panes; the table and the list of problems never do.
    const bool panes = opt.json || (!opt.csv && !opt.problems);
    for (TMemo* pane : {&form.Memo1, &form.Memo2, &form.Memo3}) pane->Kept = panes;
}

}  // namespace

void SetSoundStep(SoundStep step) { soundStep = step; }

Rendered AnalyseAlone(const std::string& path, const Options& opt, size_t index) {
    // Made before the window, whose facts it counts; the walk's first file never waits.
    FactsMemoryHold memory(index + 1);
    Rendered out;
    {
        RecordingHost host;
        TForm1 form(host);
        SetUp(form, opt);
        form.Form2.PixelsWanted = false;  // a window of its own, never the one saved
        form.OpenFile(path);
        out = Render(path, form, host, opt, index == 0);
    }
    memory.GiveBack();
    return out;
}

int RunInParallel(FileWalk& walk, const Options& opt, unsigned jobs, Progress& progress, batch::Tally& tally) {
    // The walk's last file, whose window is opened again for its picture.
    std::mutex lastLock;
    size_t lastIndex = 0;
    std::string lastPath;
    batch::OrderedRun run(
        jobs,
        [&](const std::string& path, size_t index) {
            if (!opt.savePicture.empty()) {
                const std::lock_guard<std::mutex> hold(lastLock);
                if (lastPath.empty() || index > lastIndex) lastIndex = index, lastPath = path;
            }
            return AnalyseAlone(path, opt, index);
        },
        [&progress, &tally](std::vector<Rendered>& next) {
            for (const Rendered& r : next) {
                tally.Add(r.ok, r.problems);
                Emit(r.text);
            }
            progress.Done(next.size());
        });
    run.Run(walk);
    int status = ExitStatusOf(tally, opt);
    if (!opt.savePicture.empty()) {
        RecordingHost host;
        std::unique_ptr<TForm1> form;
        if (!lastPath.empty()) {
            form = std::make_unique<TForm1>(host);
            SetUp(*form, opt);
            form->OpenFile(lastPath);
        }
        if (!SavePicture(form.get(), opt.savePicture)) status = kExitFailed;
    }
    return status;
}

int RunInOrder(FileWalk& walk, const Options& opt, Progress& progress, batch::Tally& tally) {
    RecordingHost host;
    std::unique_ptr<TForm1> form;
    std::string path;
    for (bool first = true; walk.Next(path); first = false) {
        // With `session` one form serves every file and keeps its state from one to the next;
        // otherwise each file gets a new one. The host is shared either way, hence the reset.
        if (!opt.session || !form) {
            form = std::make_unique<TForm1>(host);
            SetUp(*form, opt);
        }
        host.Reset();
        form->OpenFile(path);
        Rendered r = Render(path, *form, host, opt, first);
        tally.Add(r.ok, r.problems);
        Emit(r.text);
        progress.Done(1);
    }
    int status = ExitStatusOf(tally, opt);
    if (!opt.savePicture.empty() && !SavePicture(form.get(), opt.savePicture)) status = kExitFailed;
    return status;
}

int ExitStatusOf(const batch::Tally& tally, const Options& opt) {
    // Unreadable files outweigh problems: one of each gives kExitFailed. Problems alone change the
    // status only under `opt.problems`.
    if (tally.unreadable) return kExitFailed;
    return opt.problems && tally.withProblems ? kExitProblems : kExitOk;
}

// The length is passed explicitly, so a NUL byte in a report does not cut it short.
void Emit(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace sondeur::cli
