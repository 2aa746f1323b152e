/*
 * Renders a report, that is the form's panes and labels, the host's messages and the picture's
 * size, either as one JSON object or as French text. AddStream is an optional step before either:
 * it walks the audio stream and marks the report, and both renderings add their stream part only
 * when that mark is set. Both append to the caller's string and leave the report unchanged.
 */
#include "report/Report.h"

#include "io/Text.h"
#include "report/FactsJson.h"
#include "report/JsonWriter.h"
#include "stream/StreamFacts.h"

namespace sondeur {

namespace {
// Maps 0, 1 and 2 to the three panes; any other index falls to the third. Label below does the
// same, so one index gives a pane and its heading.
const TMemo& Pane(const TForm1& form, int i) { return i == 0 ? form.Memo1 : i == 1 ? form.Memo2 : form.Memo3; }
const TLabel& Label(const TForm1& form, int i) { return i == 0 ? form.Label1 : i == 1 ? form.Label2 : form.Label3; }

// About the length of a report, so that it is written without growing its
// buffer again and again; `perItem` is what each line or message adds to its text.
size_t ReportSize(const Report& r, size_t perItem) {
    const TForm1& f = r.form;
    // Only an estimate: the 64 stands for the fixed words, and escaped characters are not counted.
    // A longer report just makes the string grow.
    size_t size = 64 + r.path.size() + f.Caption.size();
    for (int i = 0; i < 3; ++i) {
        size += Label(f, i).Caption.size() + perItem;
        for (const auto& line : Pane(f, i).Lines()) size += line.size() + perItem;
    }
    // The 12 covers the text report's prefix and line end: "Message : " is 10 characters and the
    // newline makes 11.
    for (const auto& m : r.host.messages) size += m.size() + 12;
    for (const auto& e : r.host.errors) size += e.size() + 12;
    return size;
}
}  // namespace

// Needs a filled form, since the origin of the stream is derived from it. A file that is still
// open is reused; otherwise the stream is analysed from the path.
void AddStream(Report& r, TInputFile* analysed) {
    // Set whatever the analysis yields, so a walk that found no stream shows as null in the JSON,
    // while one never made leaves the key out.
    r.streamWalked = true;
    if (analysed && analysed->IsOpen())
        r.stream = AnalyseStream(*analysed, r.path, StreamOriginOf(r.form));
    else
        r.stream = AnalyseStream(r.path, StreamOriginOf(r.form));
}

namespace {

template <typename T>
void Optional(JsonWriter& w, std::string_view key, bool present, const T& value) {
    w.Key(key);
    if (present)
        w.Value(value);
    else
        w.Null();
}

void StreamJson(JsonWriter& w, const std::optional<StreamSummary>& stream) {
    if (!stream) {
        w.Null();
        return;
    }
    const StreamSummary& s = *stream;
    // The members that depend on counting frames are null when no count was made, so that a 0
    // always means a counted zero.
    const bool c = s.frameCounted;
    w.StartObject();
    Optional(w, "frames", c, s.frames);
    w.Member("duration_ms", s.durationMs);
    Optional(w, "gapless_duration_ms", s.gaplessDurationMs.has_value(), s.gaplessDurationMs.value_or(0));
    // Any mode other than Cbr is reported as VBR.
    Optional(w, "bitrate_mode", c, s.bitrateMode == BitrateMode::Cbr ? "CBR" : "VBR");
    Optional(w, "min_kbps", c, s.minKbps);
    Optional(w, "max_kbps", c, s.maxKbps);
    Optional(w, "avg_kbps", c, s.avgKbps);
    Optional(w, "mismatched_frames", c, s.mismatchedFrames);
    Optional(w, "junk_bytes", c, s.junkBytes);
    Optional(w, "first_junk_offset", s.firstJunkOffset.has_value(), s.firstJunkOffset.value_or(0));
    Optional(w, "trailing_junk_bytes", s.trailingJunkBytes.has_value(), s.trailingJunkBytes.value_or(0));
    Optional(w, "trailing_junk_offset", s.trailingJunkOffset.has_value(), s.trailingJunkOffset.value_or(0));
    Optional(w, "truncated_last_frame", c, s.truncatedLastFrame);
    Optional(w, "stream_offset", c, s.streamOffset);
    Optional(w, "junk_before_bytes", c, s.junkBeforeBytes);
    Optional(w, "layer", c, s.layer);
    // Takes a pointer to the member so that both counts share one check. The value is present only
    // if the frame exists and also holds that count; unary * binds tighter than .*, so the frame
    // is dereferenced before its member is picked.
    auto announced = [&](std::string_view key, const std::optional<int64_t> VbrFrameCounts::*field) {
        const bool present = s.vbrFrame && (*s.vbrFrame.*field);
        Optional(w, key, present, present ? *(*s.vbrFrame.*field) : int64_t{0});
    };
    announced("header_frames", &VbrFrameCounts::frames);
    announced("header_bytes", &VbrFrameCounts::bytes);
    Optional(w, "shown_header_offset", s.shownHeaderOffset.has_value(), s.shownHeaderOffset.value_or(0));
    const std::optional<AsfPackets>& p = s.asfPackets;
    // The header count comes with the packet facts themselves, while the other two have optionals
    // of their own and can be null beside it.
    Optional(w, "header_packets", p.has_value(), p ? p->header : 0);
    Optional(w, "data_packets", p && p->data, p && p->data ? *p->data : 0);
    Optional(w, "whole_packets", p && p->wholeInFile, p && p->wholeInFile ? *p->wholeInFile : 0);
    w.EndObject();
}

void Strings(JsonWriter& w, const std::vector<std::string>& lines) {
    w.StartArray();
    for (const auto& l : lines) w.String(l);
    w.EndArray();
}

}  // namespace

void AppendJson(std::string& out, const Report& r) {
    const TForm1& f = r.form;
    // The members' names, the stream's included, and the quotes and commas.
    out.reserve(out.size() + ReportSize(r, 4) + 512);
    JsonWriter w(out);
    w.StartObject();
    w.Member("path", r.path);
    // JSON strings are UTF-8: a name that is not gets a form of its bytes as well.
    if (!IsUtf8(r.path)) w.Member("path_escaped", PercentEscapedBytes(r.path));
    w.Member("caption", f.Caption);
    w.Key("labels");
    w.StartArray();
    for (int i = 0; i < 3; ++i) w.String(Label(f, i).Caption);
    w.EndArray();
    w.Key("panes");
    w.StartArray();
    for (int i = 0; i < 3; ++i) Strings(w, Pane(f, i).Lines());
    w.EndArray();
    w.Key("messages");
    Strings(w, r.host.messages);
    w.Key("error");
    // Only the last error is given here; AppendText lists them all.
    if (r.host.errors.empty())
        w.Null();
    else
        w.String(r.host.errors.back());
    const auto& picture = f.Form2.Image1.Picture;
    w.Key("picture");
    w.StartObject();
    w.Member("visible", f.Form2.Visible);
    w.Member("width", picture.Width);
    w.Member("height", picture.Height);
    w.EndObject();
    if (r.streamWalked) {
        w.Key("stream");
        StreamJson(w, r.stream);
    }
    // The stream's facts join the file's once it has been walked.
    if (r.streamWalked && !f.Facts.fields.Find("stream")) {
        // The report is const, so the stream's facts go into a copy. It is made only if the fields
        // have no "stream" yet, which keeps them from being added twice, and all three members are
        // written from it so that they agree.
        FileFacts walked = f.Facts;
        AddStreamFacts(walked, r.stream);
        WriteFactsMembers(w, walked, Analysed(f.LastOutcome));
    } else {
        WriteFactsMembers(w, f.Facts, Analysed(f.LastOutcome));
    }
    w.EndObject();
}

void AppendText(std::string& out, const Report& r) {
    const TForm1& f = r.form;
    out.reserve(out.size() + ReportSize(r, 4));

    out.append("Fichier : ").append(r.path).append("\nFenêtre : ").append(f.Caption).append("\n");
    for (int i = 0; i < 3; ++i) {
        out.append("\n[").append(Label(f, i).Caption).append("]\n");
        for (const auto& line : Pane(f, i).Lines()) out.append("  ").append(line).push_back('\n');
    }
    // The blank line sets the block apart and is left out when there is nothing to put in it.
    if (!r.host.messages.empty() || !r.host.errors.empty()) out.push_back('\n');
    for (const auto& m : r.host.messages) out.append("Message : ").append(m).push_back('\n');
    for (const auto& e : r.host.errors) out.append("Erreur : ").append(e).push_back('\n');
    out.append("\nImage : ");
    const auto& picture = f.Form2.Image1.Picture;
    // Both sides must be positive, so 300 x 0 counts as no picture; the window's visibility then
    // decides between an empty window and none.
    if (picture.Width > 0 && picture.Height > 0)
        out.append(std::to_string(picture.Width))
            .append(" x ")
            .append(std::to_string(picture.Height))
            .append(f.Form2.Visible ? " (affichée)" : " (cachée)");
    else
        out.append(f.Form2.Visible ? "fenêtre affichée, vide" : "aucune");
    out.push_back('\n');
    // The health in this line takes the stream into account as well as the file's own facts.
    if (r.streamWalked)
        out.append("\n").append(StatusLineWithVerdict(r.stream, HealthWithStream(f.Facts, r.stream))).push_back('\n');
}

}  // namespace sondeur
