// The report of one analysed file, and its two renderings.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "stream/StreamWalk.h"
#include "io/RecordingHost.h"
#include "form/Unit1.h"

namespace sondeur {

// What the window shows after the analysis of `path`: a view of the form and
// of the host, read while they live, so that nothing is copied on the way out.
struct Report {
    const std::string& path;
    const TForm1& form;
    const RecordingHost& host;
    // With --stream only: the stream walk, nothing when no stream was found.
    bool streamWalked = false;
    std::optional<StreamSummary> stream;
    bool Ok() const { return form.Readable(); }  // something of the file could be read
};

// Walks the stream of the file that the form has just analysed: on the
// analysis's reader when it is given and still open on the file, else on a
// reader of its own.
void AddStream(Report& r, TInputFile* analysed = nullptr);
void AppendJson(std::string& out, const Report& r);  // one line, no newline
void AppendText(std::string& out, const Report& r);

}  // namespace sondeur
