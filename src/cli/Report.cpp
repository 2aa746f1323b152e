/*
 * Copies what the form and its host hold after an analysis into a plain Report, which is then
 * rendered as JSON or text without touching the form again. Capture comes first, since AddStream
 * reads the path it stored. AddStream also needs the form as that file left it, so both run before
 * the form takes another file.
 */
#include "cli/Report.h"

#include <nlohmann/json.hpp>

namespace sondeur::cli {

Report Capture(const std::string& path, const TForm1& form, const ReportHost& host) {
    Report r;
    r.path = path;
    r.caption = form.Caption;
    r.labels[0] = form.Label1.Caption;
    r.labels[1] = form.Label2.Caption;
    r.labels[2] = form.Label3.Caption;
    r.panes[0] = form.Memo1.Lines();
    r.panes[1] = form.Memo2.Lines();
    r.panes[2] = form.Memo3.Lines();
    // The host's lists are copied whole and not cleared, so a host that serves several files needs
    // Reset() between them, or a report repeats the messages of earlier files.
    r.messages = host.messages;
    r.errors = host.errors;
    r.pictureVisible = form.Form2.Visible;
    r.pictureWidth = form.Form2.Image1.Picture.Width;
    r.pictureHeight = form.Form2.Image1.Picture.Height;
    r.ok = form.LastOutcome == RunOutcome::Completed;
    return r;
}

void AddStream(Report& r, const TForm1& form) {
    // Set even when no stream is found: the renderings use it to tell a walk that found nothing
    // from no walk at all.
    r.streamWalked = true;
    r.stream = AnalyseStream(r.path, StreamOriginOf(form));
}

namespace {

nlohmann::ordered_json StreamJson(const std::optional<StreamSummary>& stream) {
    using nlohmann::ordered_json;
    if (!stream) return nullptr;
    const StreamSummary& s = *stream;
    ordered_json j;
    // Without a frame count these values become null rather than a misleading zero, and the keys
    // stay the same for every stream.
    auto counted = [&](auto v) { return s.frameCounted ? ordered_json(v) : ordered_json(nullptr); };
    j["frames"] = counted(s.frames);
    j["duration_ms"] = s.durationMs;
    j["gapless_duration_ms"] = s.gaplessDurationMs ? ordered_json(*s.gaplessDurationMs) : ordered_json(nullptr);
    j["bitrate_mode"] = counted(s.bitrateMode == BitrateMode::Cbr ? "CBR" : "VBR");
    j["min_kbps"] = counted(s.minKbps);
    j["max_kbps"] = counted(s.maxKbps);
    j["avg_kbps"] = counted(s.avgKbps);
    j["mismatched_frames"] = counted(s.mismatchedFrames);
    j["junk_bytes"] = counted(s.junkBytes);
    j["first_junk_offset"] = s.firstJunkOffset ? ordered_json(*s.firstJunkOffset) : ordered_json(nullptr);
    j["truncated_last_frame"] = counted(s.truncatedLastFrame);
    return j;
}

}  // namespace

std::string RenderJson(const Report& r) {
    nlohmann::ordered_json j;
    j["path"] = r.path;
    j["caption"] = r.caption;
    j["labels"] = {r.labels[0], r.labels[1], r.labels[2]};
    j["panes"] = {r.panes[0], r.panes[1], r.panes[2]};
    j["messages"] = r.messages;
    // Only the last error is kept here, while the text report lists them all.
    j["error"] = r.errors.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.errors.back());
    j["picture"] = {{"visible", r.pictureVisible}, {"width", r.pictureWidth}, {"height", r.pictureHeight}};
    // The key is absent when no walk was asked for, and null when the walk found no stream.
    if (r.streamWalked) j["stream"] = StreamJson(r.stream);
    // Bytes that are not UTF-8 cannot reach the panes, but never let one stop the report.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string RenderText(const Report& r) {
    std::string s;
    s += "Fichier : " + r.path + "\n";
    s += "Fenêtre : " + r.caption + "\n";
    for (int i = 0; i < 3; ++i) {
        s += "\n[" + r.labels[i] + "]\n";
        for (const auto& line : r.panes[i]) s += "  " + line + "\n";
    }
    if (!r.messages.empty() || !r.errors.empty()) s += "\n";
    for (const auto& m : r.messages) s += "Message : " + m + "\n";
    for (const auto& e : r.errors) s += "Erreur : " + e + "\n";
    s += "\nImage : ";
    // Size and visibility are independent: a hidden picture of 300 by 200 gives "300 x 200
    // (cachée)", and a visible window with a zero dimension gives "fenêtre affichée, vide".
    if (r.pictureWidth > 0 && r.pictureHeight > 0)
        s += std::to_string(r.pictureWidth) + " x " + std::to_string(r.pictureHeight) +
             (r.pictureVisible ? " (affichée)" : " (cachée)");
    else
        s += r.pictureVisible ? "fenêtre affichée, vide" : "aucune";
    s += "\n";
    if (r.streamWalked) s += "\n" + StreamStatusLine(r.stream) + "\n";
    return s;
}

}  // namespace sondeur::cli
