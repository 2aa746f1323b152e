#include "report/Report.h"

#include <nlohmann/json.hpp>

namespace sondeur {

namespace {
const TMemo& Pane(const TForm1& form, int i) { return i == 0 ? form.Memo1 : i == 1 ? form.Memo2 : form.Memo3; }
const TLabel& Label(const TForm1& form, int i) { return i == 0 ? form.Label1 : i == 1 ? form.Label2 : form.Label3; }
}  // namespace

void AddStream(Report& r) {
    r.streamWalked = true;
    r.stream = AnalyseStream(r.path, StreamOriginOf(r.form));
}

namespace {

nlohmann::ordered_json StreamJson(const std::optional<StreamSummary>& stream) {
    using nlohmann::ordered_json;
    if (!stream) return nullptr;
    const StreamSummary& s = *stream;
    ordered_json j;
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
    j["stream_offset"] = counted(s.streamOffset);
    j["junk_before_bytes"] = counted(s.junkBeforeBytes);
    j["layer"] = counted(s.layer);
    auto announced = [&](const std::optional<int64_t> VbrFrameCounts::*field) {
        return s.vbrFrame && (*s.vbrFrame.*field) ? ordered_json(*(*s.vbrFrame.*field)) : ordered_json(nullptr);
    };
    j["header_frames"] = announced(&VbrFrameCounts::frames);
    j["header_bytes"] = announced(&VbrFrameCounts::bytes);
    j["shown_header_offset"] = s.shownHeaderOffset ? ordered_json(*s.shownHeaderOffset) : ordered_json(nullptr);
    const std::optional<AsfPackets>& p = s.asfPackets;
    j["header_packets"] = p ? ordered_json(p->header) : ordered_json(nullptr);
    j["data_packets"] = p && p->data ? ordered_json(*p->data) : ordered_json(nullptr);
    j["whole_packets"] = p && p->wholeInFile ? ordered_json(*p->wholeInFile) : ordered_json(nullptr);
    return j;
}

}  // namespace

void AppendJson(std::string& out, const Report& r) {
    const TForm1& f = r.form;
    nlohmann::ordered_json j;
    j["path"] = r.path;
    j["caption"] = f.Caption;
    j["labels"] = {f.Label1.Caption, f.Label2.Caption, f.Label3.Caption};
    j["panes"] = {f.Memo1.Lines(), f.Memo2.Lines(), f.Memo3.Lines()};
    j["messages"] = r.host.messages;
    j["error"] = r.host.errors.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.host.errors.back());
    const auto& picture = f.Form2.Image1.Picture;
    j["picture"] = {{"visible", f.Form2.Visible}, {"width", picture.Width}, {"height", picture.Height}};
    if (r.streamWalked) j["stream"] = StreamJson(r.stream);
    // Bytes that are not UTF-8 cannot reach the panes, but never let one stop the report.
    out += j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AppendText(std::string& out, const Report& r) {
    const TForm1& f = r.form;
    size_t size = 64 + r.path.size() + f.Caption.size();
    for (int i = 0; i < 3; ++i) {
        size += Label(f, i).Caption.size() + 4;
        for (const auto& line : Pane(f, i).Lines()) size += line.size() + 3;
    }
    for (const auto& m : r.host.messages) size += m.size() + 12;
    for (const auto& e : r.host.errors) size += e.size() + 12;
    out.reserve(out.size() + size);

    out.append("Fichier : ").append(r.path).append("\nFenêtre : ").append(f.Caption).append("\n");
    for (int i = 0; i < 3; ++i) {
        out.append("\n[").append(Label(f, i).Caption).append("]\n");
        for (const auto& line : Pane(f, i).Lines()) out.append("  ").append(line).push_back('\n');
    }
    if (!r.host.messages.empty() || !r.host.errors.empty()) out.push_back('\n');
    for (const auto& m : r.host.messages) out.append("Message : ").append(m).push_back('\n');
    for (const auto& e : r.host.errors) out.append("Erreur : ").append(e).push_back('\n');
    out.append("\nImage : ");
    const auto& picture = f.Form2.Image1.Picture;
    if (picture.Width > 0 && picture.Height > 0)
        out.append(std::to_string(picture.Width))
            .append(" x ")
            .append(std::to_string(picture.Height))
            .append(f.Form2.Visible ? " (affichée)" : " (cachée)");
    else
        out.append(f.Form2.Visible ? "fenêtre affichée, vide" : "aucune");
    out.push_back('\n');
    if (r.streamWalked) out.append("\n").append(StreamStatusLine(r.stream)).push_back('\n');
}

}  // namespace sondeur
