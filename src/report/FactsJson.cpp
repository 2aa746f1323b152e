/*
 * Writes the facts of a file as JSON members into an object that the caller has already opened and
 * closes afterwards. The summary comes first with a fixed set of keys, then the free-form tree of
 * fields, written by recursion, then the list of problems. The JsonWriter holds the comma and
 * nesting state, so the calls have to come in the order of the output, with exactly one value
 * after each key.
 */
#include "report/FactsJson.h"

#include "facts/ProblemCodes.h"

namespace sondeur {

namespace {

// An absent value still gets its key, with null, so readers find the same keys for every file. The
// type of the optional picks the overload of JsonWriter::Value.
template <typename T>
void Maybe(JsonWriter& w, std::string_view key, const std::optional<T>& v) {
    w.Key(key);
    if (v)
        w.Value(*v);
    else
        w.Null();
}

// `problems` is a pointer so that two cases stay apart: null means the file was not analysed,
// while an empty list means it was and nothing was found.
void WriteSummary(JsonWriter& w, const Summary& s, const std::vector<Problem>* problems) {
    w.StartObject();
    w.Key("format");
    // An empty string marks an unknown format and becomes null, as it does in the table's cell;
    // durationSource is handled alike.
    if (s.format.empty())
        w.Null();
    else
        w.String(s.format);
    w.Key("tags");
    w.StartArray();
    for (const auto& t : s.tags) w.String(t);
    w.EndArray();
    Maybe(w, "title", s.title);
    Maybe(w, "artist", s.artist);
    Maybe(w, "album", s.album);
    Maybe(w, "year", s.year);
    Maybe(w, "track", s.track);
    Maybe(w, "genre", s.genre);
    Maybe(w, "comment", s.comment);
    Maybe(w, "duration_s", s.durationS);
    w.Key("duration_source");
    if (s.durationSource.empty())
        w.Null();
    else
        w.String(s.durationSource);
    Maybe(w, "bitrate_kbps", s.bitrateKbps);
    Maybe(w, "bitrate_mode", s.bitrateMode);
    Maybe(w, "sample_rate_hz", s.sampleRateHz);
    Maybe(w, "channels", s.channels);
    w.Key("cover");
    // An absent group is a single null under its key, not an object full of nulls; replaygain and
    // gapless follow the same pattern.
    if (s.cover) {
        const CoverFacts& c = *s.cover;
        w.StartObject();
        w.Member("mime", c.mime);
        w.Member("picture_type", c.pictureType);
        w.Member("width", c.width);
        w.Member("height", c.height);
        w.Member("bytes", c.bytes);
        Maybe(w, "offset", c.offset);
        w.Member("shown", c.shown);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("chapters");
    w.StartArray();
    for (const ChapterFacts& c : s.chapters) {
        w.StartObject();
        w.Member("start_ms", c.startMs);
        w.Member("end_ms", c.endMs);
        Maybe(w, "title", c.title);
        w.EndObject();
    }
    w.EndArray();
    w.Key("replaygain");
    if (s.replaygain) {
        const ReplayGainFacts& r = *s.replaygain;
        w.StartObject();
        Maybe(w, "track_gain_db", r.trackGainDb);
        Maybe(w, "track_peak", r.trackPeak);
        Maybe(w, "album_gain_db", r.albumGainDb);
        Maybe(w, "album_peak", r.albumPeak);
        w.Member("source", r.source);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("gapless");
    if (s.gapless) {
        w.StartObject();
        w.Member("encoder_delay", s.gapless->encoderDelay);
        w.Member("encoder_padding", s.gapless->encoderPadding);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("health");
    // The verdict is computed from the problems here, not stored in the summary; without an
    // analysis there is none to give.
    if (problems)
        w.String(HealthName(HealthOf(*problems)));
    else
        w.Null();
    Maybe(w, "album_artist", s.albumArtist);
    Maybe(w, "composer", s.composer);
    Maybe(w, "disc", s.disc);
    Maybe(w, "bpm", s.bpm);
    Maybe(w, "compilation", s.compilation);
    w.Member("lyrics", s.lyrics);
    Maybe(w, "encoder", s.encoder);
    Maybe(w, "gapless_duration_s", s.gaplessDurationS);
    w.Key("text_codepage");
    w.StartObject();
    w.Member("name", s.textCodePage.name);
    w.Member("guessed", s.textCodePage.guessed);
    Maybe(w, "confidence", s.textCodePage.confidence);
    w.EndObject();
    // Unlike the members above, these three are left out entirely when the sound was not decoded,
    // so a reader must not count on the keys. Once it was decoded, the last two can still be null.
    if (s.decoded) {
        w.Member("decoded_samples", s.decoded->samples);
        Maybe(w, "ceiling_hz", s.decoded->ceilingHz);
        Maybe(w, "transcode", s.decoded->transcode);
    }
    w.EndObject();
}

}  // namespace

// Writes exactly one JSON value for each kind, which is what the writer needs after a key. The
// recursion goes as deep as the tree is nested.
void WriteFact(JsonWriter& w, const Fact& f) {
    switch (f.kind()) {
        case Fact::Kind::Null: w.Null(); break;
        case Fact::Kind::Bool: w.Bool(f.AsBool()); break;
        case Fact::Kind::Int: w.Int(f.AsInt()); break;
        case Fact::Kind::Real: w.Double(f.AsReal()); break;
        case Fact::Kind::Text: w.String(f.AsText()); break;
        // Only here do the children's keys count. A child "a" with the integer 1 gives {"a":1} in
        // an object, but [1] in an array.
        case Fact::Kind::Object:
            w.StartObject();
            for (const Fact& c : f.Children()) {
                w.Key(c.key());
                WriteFact(w, c);
            }
            w.EndObject();
            break;
        case Fact::Kind::Array:
            w.StartArray();
            for (const Fact& c : f.Children()) WriteFact(w, c);
            w.EndArray();
            break;
    }
}

// Expects an open object in `w` and leaves it open, so the caller can put its own members before
// and after.
void WriteFactsMembers(JsonWriter& w, const FileFacts& facts, bool analysed) {
    w.Key("summary");
    WriteSummary(w, facts.summary, analysed ? &facts.problems : nullptr);
    w.Key("fields");
    WriteFact(w, facts.fields);
    w.Key("problems");
    // The array is written even when empty, and also for a file that was not analysed; only the
    // health in the summary tells those apart.
    w.StartArray();
    for (const Problem& p : facts.problems) {
        w.StartObject();
        w.Member("code", p.code);
        w.Member("severity", SeverityName(p.severity));
        Maybe(w, "offset", p.offset);
        w.Member("message", p.message);
        w.EndObject();
    }
    w.EndArray();
}

}  // namespace sondeur
