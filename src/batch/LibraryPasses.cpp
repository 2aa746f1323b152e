#include "batch/LibraryPasses.h"

#include <sys/stat.h>

#include "facts/FactsBudget.h"
#include "io/RecordingHost.h"
#include "stream/StreamFacts.h"

namespace sondeur::batch {

namespace {

bool StatOf(const std::string& path, int64_t& size, int64_t& modifiedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    size = st.st_size;
    modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

}  // namespace

LibraryFile FirstPass(const std::string& path, int32_t pictureBytesLimit, const CodePage* textCodePage,
                      const FactsStep& step) {
    LibraryFile f;
    f.path = path;
    StatOf(path, f.size, f.modifiedNs);
    // Counts the window's facts, which go with it at the end of the pass.
    FactsMemoryHold memory;
    RecordingHost host;
    TForm1 form(host);
    form.Form2.PixelsWanted = false;  // the table wants only the picture's size
    form.PictureBytesLimit = pictureBytesLimit;
    form.TextCodePage = textCodePage;
    form.Facts.level = FactsLevel::Summary;  // the table shows the summary and the problems
    try {
        form.OpenFile(path);
    } catch (...) {
        form.LastOutcome = RunOutcome::Failed;
        host.errors.push_back("Erreur inattendue pendant l'analyse");
    }
    f.outcome = form.LastOutcome;
    f.ok = form.Readable();
    if (!host.errors.empty())
        f.failure = host.errors.front();
    else if (!host.messages.empty() && !f.ok)
        f.failure = host.messages.front();
    f.origin = StreamOriginOf(form);
    f.facts = std::move(form.Facts);
    if (step) step(f.facts, f.origin, f.outcome);
    // What the table reads is the summary and the problems; the texts kept
    // for reading them again in another code page go with the structures.
    f.facts.fields = Fact::Object();
    std::vector<OldText>().swap(f.facts.oldText);
    std::vector<StoredText>().swap(f.facts.id3v2Texts);
    f.facts.problems.shrink_to_fit();
    memory.GiveBack();
    return f;
}

StreamFinding SecondPass(const FileSeen& file, const std::atomic<bool>* cancel, int32_t pictureBytesLimit,
                         const CodePage* textCodePage) {
    StreamFinding s;
    int64_t size = -1, modified = 0;
    if (!StatOf(file.path, size, modified)) {
        s.vanished = true;
        return s;
    }
    if (size != file.size || modified != file.modifiedNs) {
        s.redone = FirstPass(file.path, pictureBytesLimit, textCodePage);
        s.stream = AnalyseStream(file.path, s.redone->origin, cancel);
        return s;
    }
    s.stream = AnalyseStream(file.path, file.origin, cancel);
    return s;
}

void ApplySecondPass(LibraryFile& file, StreamFinding&& finding) {
    if (finding.vanished) {
        file.vanished = true;
        file.streamed = true;
        return;
    }
    file.vanished = false;  // back where it was
    if (finding.redone) {
        const size_t index = file.index;
        file = std::move(*finding.redone);
        file.index = index;
    }
    AddStreamFacts(file.facts, finding.stream);
    file.facts.fields = Fact::Object();
    file.streamed = true;
}

}  // namespace sondeur::batch
