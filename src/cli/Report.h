// The report of one analysed file, and its two renderings.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "mp3/StreamWalk.h"
#include "shell/Host.h"
#include "shell/Unit1.h"

namespace sondeur::cli {

// Records what a window would have shown in message boxes and error reports.
class ReportHost : public Host {
public:
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void Reset() {
        messages.clear();
        errors.clear();
    }
};

struct Report {
    std::string path;
    std::string caption;
    std::string labels[3];
    std::vector<std::string> panes[3];
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    bool pictureVisible = false;
    int pictureWidth = 0, pictureHeight = 0;
    bool ok = true;  // analysed to its end
    // With --stream only: the stream walk, nothing when no stream was found.
    bool streamWalked = false;
    std::optional<StreamSummary> stream;
};

Report Capture(const std::string& path, const TForm1& form, const ReportHost& host);
// Walks the stream of the file that the form has just analysed, on a reader of its own.
void AddStream(Report& r, const TForm1& form);
std::string RenderJson(const Report& r);  // one line, no newline
std::string RenderText(const Report& r);

}  // namespace sondeur::cli
