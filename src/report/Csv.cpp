/*
 * Turns the facts of one file into a row of cells and writes that row as CSV or as a JSON object.
 * A single table of columns pairs each key with a function that computes its cell, and the header,
 * the CSV row and the JSON row walk that same table, so keys and values line up by construction.
 * Whether the sound columns take part is decided separately at each call, so a caller has to pass
 * the same `sound` for the header and for the rows under it.
 */
#include "report/Csv.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "facts/ProblemCodes.h"
#include "io/Text.h"
#include "report/JsonWriter.h"

namespace sondeur {

namespace {

using Kind = TableCell::Kind;

TableCell Text(std::string s) {
    TableCell c;
    c.kind = Kind::Text;
    c.text = std::move(s);
    return c;
}
TableCell Bool(bool v) {
    TableCell c;
    c.kind = Kind::Bool;
    c.integer = v ? 1 : 0;
    return c;
}
TableCell Int(int64_t v) {
    TableCell c;
    c.kind = Kind::Int;
    c.integer = v;
    return c;
}
TableCell Real(double v) {
    TableCell c;
    // The cell stays Null, so the CSV field is empty; std::to_chars would have spelled the value
    // as inf or nan there.
    if (!std::isfinite(v)) return c;  // as the JSON writer does: null
    c.kind = Kind::Real;
    c.real = v;
    return c;
}
// The value is widened to int64_t by Int, so one cell kind serves every integer type of the
// summary.
template <typename T>
TableCell IntOr(const std::optional<T>& v) {
    return v ? Int(*v) : TableCell{};
}
TableCell RealOr(const std::optional<double>& v) { return v ? Real(*v) : TableCell{}; }
TableCell TextOr(const std::optional<std::string>& v) { return v ? Text(*v) : TableCell{}; }
// For plain strings in which empty stands for absent. The CSV shows no difference, but the JSON
// then has null instead of "".
TableCell TextOrNull(const std::string& v) { return v.empty() ? TableCell{} : Text(v); }

const Summary& S(const TableRow& r) { return r.facts.summary; }

// Joins the tags with single spaces: "a" and "b" give "a b". With no tags the cell is an empty
// Text, not Null, so the JSON holds "" here.
TableCell Tags(const TableRow& r) {
    std::string joined;
    for (const std::string& t : S(r).tags) {
        if (!joined.empty()) joined += ' ';
        joined += t;
    }
    return Text(std::move(joined));
}

// The field is a template argument because TableColumn::cell is a plain function pointer and can
// carry no state. The cell is Null both when the file has no ReplayGain at all and when only this
// value is absent.
template <std::optional<double> ReplayGainFacts::*field>
TableCell Gain(const TableRow& r) {
    return S(r).replaygain ? RealOr((*S(r).replaygain).*field) : TableCell{};
}

// The order here is the order of the output. The lambdas capture nothing, which lets them convert
// to the function pointer of TableColumn. The sound columns must stay at the very end, since they
// are cut off by count; any other new column goes just before them.
constexpr TableColumn kColumns[] = {
    {"path", [](const TableRow& r) { return Text(std::string(r.path)); }},
    {"format", [](const TableRow& r) { return TextOrNull(S(r).format); }},
    {"tags", Tags},
    {"title", [](const TableRow& r) { return TextOr(S(r).title); }},
    {"artist", [](const TableRow& r) { return TextOr(S(r).artist); }},
    {"album", [](const TableRow& r) { return TextOr(S(r).album); }},
    {"year", [](const TableRow& r) { return TextOr(S(r).year); }},
    {"track", [](const TableRow& r) { return TextOr(S(r).track); }},
    {"genre", [](const TableRow& r) { return TextOr(S(r).genre); }},
    {"comment", [](const TableRow& r) { return TextOr(S(r).comment); }},
    {"duration_s", [](const TableRow& r) { return RealOr(S(r).durationS); }},
    {"duration_source", [](const TableRow& r) { return TextOrNull(S(r).durationSource); }},
    {"bitrate_kbps", [](const TableRow& r) { return IntOr(S(r).bitrateKbps); }},
    {"bitrate_mode", [](const TableRow& r) { return TextOr(S(r).bitrateMode); }},
    {"sample_rate_hz", [](const TableRow& r) { return IntOr(S(r).sampleRateHz); }},
    {"channels", [](const TableRow& r) { return IntOr(S(r).channels); }},
    {"cover_width", [](const TableRow& r) { return S(r).cover ? Int(S(r).cover->width) : TableCell{}; }},
    {"cover_height", [](const TableRow& r) { return S(r).cover ? Int(S(r).cover->height) : TableCell{}; }},
    {"chapters", [](const TableRow& r) { return Int(static_cast<int64_t>(S(r).chapters.size())); }},
    {"replaygain_track_gain_db", Gain<&ReplayGainFacts::trackGainDb>},
    {"replaygain_track_peak", Gain<&ReplayGainFacts::trackPeak>},
    {"replaygain_album_gain_db", Gain<&ReplayGainFacts::albumGainDb>},
    {"replaygain_album_peak", Gain<&ReplayGainFacts::albumPeak>},
    {"encoder_delay", [](const TableRow& r) { return S(r).gapless ? Int(S(r).gapless->encoderDelay) : TableCell{}; }},
    {"encoder_padding", [](const TableRow& r) { return S(r).gapless ? Int(S(r).gapless->encoderPadding) : TableCell{}; }},
    {"problems", [](const TableRow& r) { return Int(static_cast<int64_t>(r.facts.problems.size())); }},
    {"outcome", [](const TableRow& r) { return TextOrNull(std::string(OutcomeKey(r.outcome))); }},
    {"health",
     [](const TableRow& r) {
         // Without an analysis an empty problem list proves nothing, so the health is null instead
         // of a verdict drawn from that list.
         return Analysed(r.outcome) ? Text(std::string(HealthName(HealthOf(r.facts.problems)))) : TableCell{};
     }},
    // Added since: after the others, so that the columns scripts count stay where they were.
    {"album_artist", [](const TableRow& r) { return TextOr(S(r).albumArtist); }},
    {"composer", [](const TableRow& r) { return TextOr(S(r).composer); }},
    {"disc", [](const TableRow& r) { return TextOr(S(r).disc); }},
    {"bpm", [](const TableRow& r) { return TextOr(S(r).bpm); }},
    {"compilation", [](const TableRow& r) { return S(r).compilation ? Bool(*S(r).compilation) : TableCell{}; }},
    {"lyrics", [](const TableRow& r) { return Bool(S(r).lyrics); }},
    {"encoder", [](const TableRow& r) { return TextOr(S(r).encoder); }},
    {"gapless_duration_s", [](const TableRow& r) { return RealOr(S(r).gaplessDurationS); }},
    // The sound's, only in a table of decoded files: a table without them stays as it was.
    {"decoded", [](const TableRow& r) { return S(r).decoded ? Int(S(r).decoded->samples) : TableCell{}; }},
    {"ceiling_hz", [](const TableRow& r) { return S(r).decoded ? IntOr(S(r).decoded->ceilingHz) : TableCell{}; }},
    {"transcode", [](const TableRow& r) { return S(r).decoded ? TextOr(S(r).decoded->transcode) : TableCell{}; }},
};
// Has to equal the number of sound columns closing kColumns: too small and some of them show in
// ordinary tables, too large and ordinary columns vanish.
constexpr size_t kSoundColumns = 3;

// Takes a prefix of the table: of its 39 columns, all with `sound`, the first 36 without.
std::span<const TableColumn> Columns(bool sound) {
    return std::span<const TableColumn>(kColumns).first(std::size(kColumns) - (sound ? 0 : kSoundColumns));
}

// std::to_chars ignores the locale, so the decimal sign is a point everywhere, and it writes the
// shortest digits that read back as the same double. The buffer holds the longest int64_t or
// double, so the error code needs no look. A real 180.0 comes out as 180 here, while the JSON
// writer makes it 180.0.
template <typename T>
void AppendNumber(std::string& out, T v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

std::span<const TableColumn> TableColumns(bool sound) { return Columns(sound); }

// There is no default case, which lets a compiler warn when an outcome is added without a key. The
// outcome column turns the empty result into a null cell.
std::string_view OutcomeKey(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed: return "completed";
        case RunOutcome::Refused: return "refused";
        case RunOutcome::Unopened: return "unopened";
        case RunOutcome::Failed: return "failed";
        case RunOutcome::None: break;
    }
    return "";
}

void AppendCsvField(std::string& out, std::string_view value) {
    // Each field's bytes looked at once or twice, not once for each character of the set.
    const bool ascii = std::all_of(value.begin(), value.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
    // Declared outside the block below because `value` may be pointed at it and is read until the
    // end of the function.
    std::string decoded;
    if (!ascii && !IsUtf8(value)) {
        decoded = DecodeText(value, TextEncoding::Utf8);
        value = decoded;
    }
    // These are the characters that would end or confuse a field; without them the bytes go out
    // unquoted. Spaces alone do not cause quoting.
    if (std::none_of(value.begin(), value.end(), [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
        out.append(value);
        return;
    }
    out.push_back('"');
    for (char c : value) {
        // A quote inside a quoted field is doubled: a,"b is written as "a,""b".
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

// The keys are appended without AppendCsvField, so a key in kColumns must hold no comma, quote or
// line break.
void AppendCsvHeader(std::string& out, bool sound) {
    bool first = true;
    for (const TableColumn& c : Columns(sound)) {
        if (!first) out.push_back(',');
        first = false;
        out.append(c.key);
    }
    out.append("\r\n");
}

void AppendCsvRow(std::string& out, const TableRow& row, bool sound) {
    // A row of a tagged file takes a few hundred bytes: room for them at once, not in five doublings.
    out.reserve(out.size() + 512);
    bool first = true;
    for (const TableColumn& c : Columns(sound)) {
        if (!first) out.push_back(',');
        first = false;
        const TableCell cell = c.cell(row);
        switch (cell.kind) {
            // Nothing is written between the commas, but the comma itself was, so every row keeps
            // the same number of fields.
            case Kind::Null: break;
            case Kind::Bool: out.append(cell.integer ? "true" : "false"); break;
            case Kind::Int: AppendNumber(out, cell.integer); break;
            case Kind::Real: AppendNumber(out, cell.real); break;
            case Kind::Text: AppendCsvField(out, cell.text); break;
        }
    }
    out.append("\r\n");
}

// Uses the same cells as the CSV row but keeps their types: numbers and booleans stay bare, and
// Null is written as null, so every key is present in each object.
void AppendTableJson(std::string& out, const TableRow& row, bool sound) {
    JsonWriter w(out);
    w.StartObject();
    for (const TableColumn& c : Columns(sound)) {
        w.Key(c.key);
        const TableCell cell = c.cell(row);
        switch (cell.kind) {
            case Kind::Null: w.Null(); break;
            case Kind::Bool: w.Bool(cell.integer != 0); break;
            case Kind::Int: w.Int(cell.integer); break;
            case Kind::Real: w.Double(cell.real); break;
            case Kind::Text: w.String(cell.text); break;
        }
    }
    w.EndObject();
}

}  // namespace sondeur
