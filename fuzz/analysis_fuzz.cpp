// The whole analysis of one file, as the window runs it, then the stream
// walk that follows it, and the JSON report with its facts. The first byte picks the extension within the
// family, the rest is the file.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "io/RecordingHost.h"
#include "report/Report.h"
#include "stream/StreamFacts.h"
#include "stream/StreamWalk.h"
#include "form/Unit1.h"

#ifndef SONDEUR_FUZZ_FAMILY_ASF
static const char* const kNames[] = {"x.mp1", "x.mp2", "x.mp3"};
#else
static const char* const kNames[] = {"x.wma", "x.wmv"};
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    std::string path = sondeur::fuzz::WriteInput(data + 1, size - 1, name);
    sondeur::RecordingHost host;
    sondeur::TForm1 form(host);
    form.OpenFile(path);
    sondeur::Report report{path, form, host, true, sondeur::AnalyseStream(path, sondeur::StreamOriginOf(form))};
    sondeur::AddStreamFacts(form.Facts, report.stream);
    std::string json;
    sondeur::AppendJson(json, report);
    return 0;
}
