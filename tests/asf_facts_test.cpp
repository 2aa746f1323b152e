// The facts of ASF files: real files against what mutagen and ffprobe read in
// them (tests/data/asf-witnesses.json, written by tests/data/make-asf-witnesses),
// and byte-built files for the types, the summary and the faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "asf/AsfFacts.h"
#include "asf/HexText.h"
#include "io/ReadField.h"
#include "support/AsfBuilder.h"
#include "support/Images.h"

using namespace sondeur;
using namespace sondeur::test;
using nlohmann::json;

namespace {

// Turns the tree of facts into JSON, recursing through objects and arrays, so that tests can index
// it and compare whole branches with literals. Integers and reals stay distinct kinds, and a Null
// fact becomes a JSON null under its key, which differs from a key that is absent.
json ToJson(const Fact& f) {
    switch (f.kind()) {
        case Fact::Kind::Null: return nullptr;
        case Fact::Kind::Bool: return f.AsBool();
        case Fact::Kind::Int: return f.AsInt();
        case Fact::Kind::Real: return f.AsReal();
        case Fact::Kind::Text: return f.AsText();
        case Fact::Kind::Object: {
            json o = json::object();
            for (const Fact& c : f.Children()) {
                // Assigning to a key that exists would silently replace the first value, so a
                // repeated key is reported here before it disappears.
                EXPECT_FALSE(o.contains(c.key())) << "key twice: " << c.key();
                o[c.key()] = ToJson(c);
            }
            return o;
        }
        case Fact::Kind::Array: {
            json a = json::array();
            for (const Fact& c : f.Children()) a.push_back(ToJson(c));
            return a;
        }
    }
    return nullptr;
}

json Asf(const Analysis& a) {
    const Fact* asf = a.form.Facts.fields.Find("asf");
    // Without an "asf" branch the result is a JSON null and not an empty object.
    return asf ? ToJson(*asf) : json();
}

// Keeps the order in which the problems were recorded and keeps repeats, so comparing with a full
// list also proves that nothing else was reported.
std::vector<std::string> Codes(const Analysis& a) {
    std::vector<std::string> codes;
    for (const Problem& p : a.form.Facts.problems) codes.push_back(p.code);
    return codes;
}

// Returns the first problem with this code, or null. The pointer leads into the analysis itself,
// so that analysis must outlive it. Other problems in the same file do not matter to a caller of
// this function.
const Problem* FindProblem(const Analysis& a, std::string_view code) {
    for (const Problem& p : a.form.Facts.problems)
        if (p.code == code) return &p;
    return nullptr;
}

// A header that counts its objects, as real files do (AsfHeader leaves 0).
Bytes CountedFile(const std::vector<Bytes>& objects, const Bytes& after = {}) {
    Bytes all;
    for (const Bytes& o : objects) all.raw(o);
    Bytes file;
    // The header takes 16 bytes of GUID, 8 of size, 4 of count and 2 single bytes, 30 in all, so
    // the first object stands at offset 30. The bytes of "after" lie outside the stated size, as
    // the objects that follow a header do.
    file.guid(AsfHeaderObjectGuid).le64(30 + all.size()).le32(static_cast<uint32_t>(objects.size())).u8(1).u8(2);
    return file.raw(all).raw(after);
}

// Keeps the analysed file and gives short access to its results. The JSON and the codes are
// rebuilt at each call, so a test that reads many fields stores them once. The summary is a
// reference into the analysis and lives only as long as this object.
struct Built : AnalysedBytes {
    explicit Built(const Bytes& file, const std::string& name = "t.wma") : AnalysedBytes(file, name) {}
    json asf() const { return Asf(a); }
    const Summary& summary() const { return a.form.Facts.summary; }
    std::vector<std::string> codes() const { return Codes(a); }
};

// Makes a JSON value comparable with an optional text of the summary: null becomes nullopt.
// Anything else must already be a string, because get would throw on a number.
std::optional<std::string> Opt(const json& j) {
    if (j.is_null()) return std::nullopt;
    return j.get<std::string>();
}

// ---------------------------------------------------------------- witnesses

const json& Witnesses() {
    // Parsed on the first call and shared by later ones.
    static const json says =
        json::parse(std::ifstream(std::string(SONDEUR_TEST_DATA) + "/asf-witnesses.json"));
    return says;
}

// Maps a witness key to a path on this machine. A key under "tests/data/" keeps the rest of its
// path below the data directory. Any other key loses its first component, so "samples/a.wma"
// becomes a.wma in the samples directory.
std::string RealPath(const std::string& key) {
    const std::string data = "tests/data/";
    if (key.starts_with(data)) return std::string(SONDEUR_TEST_DATA) + "/" + key.substr(data.size());
    return std::string(SONDEUR_SAMPLES) + "/" + key.substr(key.find('/') + 1);
}

// An attribute as mutagen gives it: binary values by size alone, a
// WM/Picture by the size of the whole value (the names here are ASCII).
json AsWitness(const json& a, const std::string& key) {
    json w = {{"name", a["name"]}, {"type", a["type"]}};
    const json& v = a["value"];
    // The name is stored as UTF-16 with a closing zero, two bytes a character. "WM/Picture" has 10
    // characters and takes 22 bytes.
    const int64_t nameBytes = 2 * (static_cast<int64_t>(a["name"].get<std::string>().size()) + 1);
    // What is left of the attribute after its fixed fields and its name. An extended descriptor
    // has three 16-bit fields, 6 bytes; a metadata record has four and a 32-bit length, 12 bytes.
    // A WM/Picture descriptor of 128 bytes in the extended list thus has a value of 128 - 6 - 22 =
    // 100 bytes.
    const int64_t valueBytes = a["size"].get<int64_t>() - (key == "extended_content_description" ? 6 : 12) - nameBytes;
    // Only binary values are objects. The "size" of a picture covers the image data alone, while
    // the witness counts the whole value with its type, MIME type and description, hence the
    // computed size when "mime" is there.
    w["value"] = v.is_object() ? json{{"size", v.contains("mime") ? json(valueBytes) : v["size"]}} : v;
    // An extended descriptor has neither field. For the "metadata" list only the stream number is
    // compared.
    if (key == "metadata_library") w["language_index"] = a["language_index"];
    if (key != "extended_content_description") w["stream_number"] = a["stream_number"];
    return w;
}

json Attributes(const json& asf, const std::string& key) {
    json out = json::array();
    // A list absent from the file gives an empty array, as Listed does for its side, so absence on
    // both sides counts as agreement.
    if (!asf.contains(key)) return out;
    for (const json& a : asf[key]["attributes"]) out.push_back(AsWitness(a, key));
    return out;
}

json Listed(const json& witness, const std::string& key) {
    json out = json::array();
    if (!witness.contains(key)) return out;
    // Taken by value, because the defaults below are written into the copy and the shared witness
    // data must not change.
    for (json a : witness[key]) {
        // mutagen names no language or stream where the record says 0.
        if (key == "metadata_library" && !a.contains("language_index")) a["language_index"] = 0;
        if ((key == "metadata_library" || key == "metadata") && !a.contains("stream_number")) a["stream_number"] = 0;
        out.push_back(a);
    }
    return out;
}

// Opens each witness file once and compares everything the two tools report with the facts:
// objects, attributes, summary, streams, durations and dates. The facts are read in the shape of
// the witness, so most checks are plain JSON comparisons in which order counts too.
TEST(AsfFactsRealFiles, AgreeWithMutagenAndFfprobe) {
    // Guards against an empty or shortened witness file, with which the loop would check little or
    // nothing and still pass.
    ASSERT_GE(Witnesses().size(), 7u);
    for (const auto& [key, says] : Witnesses().items()) {
        SCOPED_TRACE(key);
        Analysis a;
        a.open(RealPath(key));
        ASSERT_TRUE(a.host.messages.empty());
        const json asf = Asf(a);
        const json& m = says["mutagen"];
        const json& ff = says["ffprobe"];
        const Summary& s = a.form.Facts.summary;

        // The header's objects and the Header Extension's, by GUID.
        const int64_t headerSize = asf["objects"][0]["size"];
        std::vector<std::string> inHeader, nested;
        for (const json& o : asf["objects"]) {
            const int64_t at = o["offset"];
            // Leaves out the header at 0 and whatever starts at or after its end, such as the data
            // object. Only the header's direct children remain, and the nested ones are gathered
            // from their parent's own list.
            if (at == 0 || at >= headerSize) continue;
            inHeader.push_back(o["guid"]);
            if (o.contains("objects"))
                for (const json& n : o["objects"]) nested.push_back(n["guid"]);
        }
        EXPECT_EQ(json(inHeader), m["objects"]);
        EXPECT_EQ(json(nested), m["extension_objects"]);
        // The count written in the header must equal the number of children that were really
        // found.
        EXPECT_EQ(asf["objects"][0]["object_count"], m["objects"].size());

        // Every attribute with its type and value, object by object.
        const json& attrs = m["attributes"];
        for (const char* list : {"extended_content_description", "metadata_library", "metadata"})
            EXPECT_EQ(Attributes(asf, list), Listed(attrs, list)) << list;
        // Pairs the witness's names with the fact's field names. The order matters, since the
        // resulting array is compared element by element.
        static const std::pair<const char*, const char*> kContent[] = {
            {"Title", "title"}, {"Author", "author"}, {"Copyright", "copyright"},
            {"Description", "description"}, {"Rating", "rating"}};
        // Absent fields are skipped, so an empty title and a title the witness does not list come
        // out the same.
        json content = json::array();
        for (const auto& [name, field] : kContent)
            if (asf.contains("content_description") && asf["content_description"].contains(field))
                content.push_back({{"name", name}, {"type", "string"}, {"value", asf["content_description"][field]}});
        EXPECT_EQ(content, Listed(attrs, "content_description"));

        // The summary from the same.
        auto first = [&](const char* source, const char* name) -> json {
            if (!attrs.contains(source)) return nullptr;
            for (const json& x : attrs[source])
                if (x["name"] == name) return x["value"].is_number() ? json(std::to_string(x["value"].get<int64_t>())) : x["value"];
            return nullptr;
        };
        EXPECT_EQ(s.title, Opt(first("content_description", "Title")));
        EXPECT_EQ(s.artist, Opt(first("content_description", "Author")));
        EXPECT_EQ(s.comment, Opt(first("content_description", "Description")));
        EXPECT_EQ(s.album, Opt(first("extended_content_description", "WM/AlbumTitle")));
        EXPECT_EQ(s.year, Opt(first("extended_content_description", "WM/Year")));
        EXPECT_EQ(s.genre, Opt(first("extended_content_description", "WM/Genre")));
        EXPECT_EQ(s.track, Opt(first("extended_content_description", "WM/TrackNumber")));
        EXPECT_EQ(s.tags, std::vector<std::string>{"ASF"});

        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(s.durationS);
        EXPECT_NEAR(*s.durationS, m["length"].get<double>(), 1e-9);
        EXPECT_EQ(s.durationSource, "asf");
        EXPECT_EQ(s.sampleRateHz, m["sample_rate"].get<int32_t>());
        EXPECT_EQ(s.channels, m["channels"].get<int32_t>());
        // Integer division on purpose: the summary holds whole kilobits, so 64040 bits per second
        // count as 64.
        EXPECT_EQ(s.bitrateKbps, m["bitrate"].get<int32_t>() / 1000);

        // Each stream as ffprobe reads it; the pictures it shows as streams
        // are no streams of the file.
        std::vector<json> probed;
        // A stream without a codec tag gets the empty default and is kept; only an explicit 0x0000
        // is left out.
        for (const json& st : ff["streams"])
            if (st.value("codec_tag", "") != "0x0000") probed.push_back(st);
        // Fatal, because the loop below pairs both lists by index and would run past the shorter
        // one.
        ASSERT_EQ(asf["streams"].size(), probed.size());
        bool video = false;
        for (size_t i = 0; i < probed.size(); ++i) {
            const json& mine = asf["streams"][i];
            const json& theirs = probed[i];
            EXPECT_EQ(mine["type"], theirs["codec_type"]);
            if (theirs["codec_type"] == "audio") {
                EXPECT_EQ(mine["sample_rate_hz"], std::stoi(theirs["sample_rate"].get<std::string>()));
                EXPECT_EQ(mine["channels"], theirs["channels"]);
                EXPECT_EQ(mine["bitrate"], std::stoi(theirs["bit_rate"].get<std::string>()));
                // Base 16 accepts the "0x" prefix, so "0x0161" becomes 353. An audio codec is
                // identified by a number, a video codec by its four-character text.
                EXPECT_EQ(mine["codec_id"], std::stoi(theirs["codec_tag"].get<std::string>(), nullptr, 16));
                EXPECT_EQ(mine["codec_name"], m["codec_type"]);
            } else {
                video = true;
                EXPECT_EQ(mine["width"], theirs["width"]);
                EXPECT_EQ(mine["height"], theirs["height"]);
                EXPECT_EQ(mine["codec_id"], theirs["codec_tag_string"]);
            }
        }
        // A single video stream is enough to make the whole file video, whatever its audio streams
        // are.
        EXPECT_EQ(s.format, video ? "ASF video" : "ASF audio");
        // mutagen names the codec by the Codec List's audio entry.
        bool named = false;
        // One matching audio entry is enough; the list may name other codecs beside it.
        for (const json& e : asf["codec_list"]["entries"])
            named = named || (e["type"] == "audio" && e["name"] == m["codec_name"]);
        EXPECT_TRUE(named);

        // The durations the header states, and the date that make-asf and
        // make-samples gave ffmpeg.
        const json& fp = asf["file_properties"];
        // The stated play duration includes the preroll, so the preroll is taken off before the
        // milliseconds become seconds.
        EXPECT_NEAR((fp["play_duration_ms"].get<double>() - fp["preroll_ms"].get<double>()) / 1000,
                    m["length"].get<double>(), 1e-9);
        EXPECT_EQ(fp["creation_date"], key.starts_with("samples/")      ? "2026-06-21T12:00:00Z"
                                       : key.find("wmv") != std::string::npos ? "2006-12-25T14:03:27Z"
                                                                              : "2024-02-29T23:59:59Z");
        // A file without problems skips this loop. For the others just one code is accepted, and
        // only when the file name says that mutagen rewrote it.
        for (const Problem& p : a.form.Facts.problems) {
            // mutagen's retagging leaves the stated file size as it was.
            EXPECT_EQ(p.code, "asf_file_size_mismatch");
            EXPECT_TRUE(key.find("mutagen") != std::string::npos);
        }
    }
}

TEST(AsfFactsRealFiles, WmPictureAsTheTaggerWroteIt) {
    const json tagger = json::parse(std::ifstream(std::string(SONDEUR_TEST_DATA) + "/tagger-says.json"));
    const json& says = tagger["mutagen-wm-picture.wma"];
    const std::string path = std::string(SONDEUR_TEST_DATA) + "/mutagen-wm-picture.wma";
    Analysis a;
    a.open(path);
    // Stays null when no attribute has the name, and the comparisons below then fail.
    json picture;
    const json asf = Asf(a);
    for (const json& x : asf["extended_content_description"]["attributes"])
        if (x["name"] == "WM/Picture") picture = x["value"];
    EXPECT_EQ(picture["mime"], says["mime"]);
    EXPECT_EQ(picture["description"], says["description"]);
    EXPECT_EQ(picture["size"], says["size"]);
    EXPECT_EQ(picture["picture_type"], 3);
    // The offset names the picture's first bytes: a JPEG's.
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    const size_t at = picture["offset"];
    // Fatal, to keep both reads inside the file. FF D8 is the marker that opens a JPEG, so an
    // offset wrong by even one byte shows here.
    ASSERT_LT(at + 1, bytes.size());
    EXPECT_EQ(bytes[at], 0xFF);
    EXPECT_EQ(bytes[at + 1], 0xD8);
    EXPECT_EQ(a.form.Facts.summary.title, says["title"].get<std::string>());
}

// ---------------------------------------------------------------- byte-built

TEST(AsfFactsObjects, TheChainWithItsOffsetsAndTheExtensionsObjects) {
    // The flag 1 marks a broadcast, for which a stated file size of 0 is no problem; with it the
    // list of codes can be expected empty at the end.
    const Bytes props = AsfFileProperties({.size = 0, .flags = 1});
    const Bytes library = MetadataLibrary({});
    const Bytes padding = AsfObject("74D40618DFCA0945A4BA9AABCB96AAE8", Bytes().zeros(7));
    const Bytes unknown = AsfObject("00112233445566778899AABBCCDDEEFF", Bytes().zeros(3));
    const Bytes extension = AsfHeaderExtension(library + padding);
    const Bytes data = AsfObject(AsfDataObjectGuid, Bytes().zeros(26));
    // Three objects lie inside the header and the data object after it. The list of five holds the
    // header, its three children and the data object; the library and the padding appear only
    // under the extension.
    const Bytes file = CountedFile({props, extension, unknown}, data);
    Built r(file);
    const json asf = r.asf();
    const json& o = asf["objects"];
    ASSERT_EQ(o.size(), 5u);
    // Offsets are rebuilt from the sizes of the parts: 30 bytes of fixed header, then each child
    // behind the one before.
    const size_t header = 30 + props.size() + extension.size() + unknown.size();
    EXPECT_EQ(o[0], (json{{"guid", "75B22630-668E-11CF-A6D9-00AA0062CE6C"}, {"name", "ASF Header Object"},
                          {"offset", 0}, {"size", header}, {"object_count", 3}}));
    EXPECT_EQ(o[1], (json{{"guid", "8CABDCA1-A947-11CF-8EE4-00C00C205365"}, {"name", "ASF File Properties Object"},
                          {"offset", 30}, {"size", props.size()}}));
    const size_t ext = 30 + props.size();
    EXPECT_EQ(o[2]["offset"], ext);
    EXPECT_EQ(o[2]["size"], extension.size());
    EXPECT_EQ(o[2]["data_size"], library.size() + padding.size());
    // The extension's contents start 46 bytes into it: 24 for GUID and size, 16 for a second GUID,
    // 2 for a field and 4 for the data size. GUIDs are shown with their first three groups
    // byte-reversed: 74D40618 DFCA 0945 in the file reads 1806D474-CADF-4509, while the last eight
    // bytes keep their order.
    EXPECT_EQ(o[2]["objects"], (json::array({
                                   {{"guid", "44231C94-9498-49D1-A141-1D134E457054"},
                                    {"name", "ASF Metadata Library Object"}, {"offset", ext + 46},
                                    {"size", library.size()}},
                                   {{"guid", "1806D474-CADF-4509-A4BA-9AABCB96AAE8"}, {"name", "ASF Padding Object"},
                                    {"offset", ext + 46 + library.size()}, {"size", padding.size()}},
                               })));
    // A GUID that no one names gets no name.
    EXPECT_EQ(o[3], (json{{"guid", "33221100-5544-7766-8899-AABBCCDDEEFF"}, {"offset", ext + extension.size()},
                          {"size", unknown.size()}}));
    EXPECT_EQ(o[4]["name"], "ASF Data Object");
    EXPECT_EQ(o[4]["offset"], header);
    // The section of its own repeats the offset of the object it came from. A library with no
    // record still gets a section, with a count of 0.
    EXPECT_EQ(asf["metadata_library"]["offset"], ext + 46);
    EXPECT_EQ(asf["metadata_library"]["count"], 0);
    EXPECT_EQ(asf["file_properties"]["offset"], 30);
    EXPECT_TRUE(r.codes().empty()) << r.codes()[0];
}

// Each case breaks one size, count or GUID in a small file and expects a given code at the offset
// of the culprit. Only that code is looked up, so a fault may cause further problems without
// failing the test.
TEST(AsfFactsObjects, FaultsOfTheChainAreProblems) {
    const Bytes plain = AsfObject("00112233445566778899AABBCCDDEEFF", Bytes().zeros(4));
    Bytes notAsf = CountedFile({plain});
    // The first byte of the header GUID is 30, so this one change makes the file start with
    // another GUID.
    notAsf[0] = 0x31;
    Bytes hugeHeader;
    // The size is 2 to the power 32, whose lower half is 0. The problem names offset 16, where the
    // size field begins after the GUID.
    hugeHeader.guid(AsfHeaderObjectGuid).le64(0x100000000ULL).zeros(10);
    Bytes hugeObject = CountedFile({plain});
    // The object starts at 30, its size field 16 bytes later, and the upper four bytes of that
    // another 4 later. The size of 28 becomes 28 plus 4 GB, which a reader of the lower half alone
    // would take for a good size.
    hugeObject[30 + 20] = 1;  // the upper half of its size
    // The object holds 28 bytes but states 40. The header ends at 58 and the object would end at
    // 70, still inside a file of 74 bytes, so it crosses its parent's end without crossing the
    // file's.
    Bytes crossing = CountedFile({AsfObject("00112233445566778899AABBCCDDEEFF", 40, Bytes().zeros(4))},
                                 Bytes().zeros(16));
    struct Case {
        const char* what;
        Bytes file;
        const char* code;
        int64_t offset;
    };
    // An object needs at least the 24 bytes of its own GUID and size, which is why a stated 8 is
    // too small. In the nested case 76 is 30 + 46, the first byte of the extension's contents.
    // Seven bytes after the last object cannot hold another object's header, and that problem
    // carries the end of the file, 30 + 28 + 7 = 65. AsfFile leaves the count at 0 although one
    // object follows.
    const Case cases[] = {
        {"a zero size", CountedFile({AsfObject("00112233445566778899AABBCCDDEEFF", 0, Bytes().zeros(30))}),
         "asf_object_zero_size", 30},
        {"a size past 2 GB", CountedFile({AsfObject("00112233445566778899AABBCCDDEEFF", 0x80000000ULL, {})}),
         "asf_object_bad_size", 30},
        {"an object past the file", CountedFile({AsfObject("00112233445566778899AABBCCDDEEFF", 5000, {})}),
         "asf_object_past_file", 30},
        {"an object across the header's end", crossing, "asf_object_past_parent", 30},
        {"a nested object past the extension data",
         CountedFile({AsfHeaderExtension(AsfObject("00112233445566778899AABBCCDDEEFF", 60, Bytes().zeros(20)))},
                     Bytes().zeros(40)),
         "asf_object_past_parent", 76},
        {"extension data past its object", CountedFile({AsfHeaderExtension(plain, 500)}, Bytes().zeros(600)),
         "asf_object_past_parent", 30},
        {"an object smaller than its header", CountedFile({AsfObject("00112233445566778899AABBCCDDEEFF", 8, {})},
                                                          Bytes().zeros(24)),
         "asf_object_too_small", 30},
        {"another GUID first", notAsf, "asf_not_asf", 0},
        {"a header size of 4 GB", hugeHeader, "asf_bad_header_size", 16},
        {"an object size of 4 GB", hugeObject, "asf_bad_object_size", 30},
        {"bytes after the last object", CountedFile({plain}, Bytes().zeros(7)), "asf_read_failed", 30 + 28 + 7},
        {"a count the header does not hold", AsfFile(plain), "asf_header_count_mismatch", 0},
    };
    for (const Case& c : cases) {
        Built r(c.file);
        const Problem* p = FindProblem(r.a, c.code);
        // Fatal, because the pointer is read next.
        ASSERT_TRUE(p) << c.what;
        EXPECT_EQ(p->offset, c.offset) << c.what;
        EXPECT_FALSE(p->message.empty()) << c.what;
    }
}

// Holds the output within bounds when a file has far more entries than are worth listing. The
// lists stop at AsfMaxListed, and repeated faults of one kind are merged into one problem.
TEST(AsfFactsObjects, TinyObjectsAndManyAttributesStayBounded) {
    // 12,000 empty objects, then 10,001 attributes of a type no one knows.
    const std::vector<Bytes> empty(12000, AsfObject("00112233445566778899AABBCCDDEEFF", {}));
    Built objects(CountedFile(empty));
    EXPECT_EQ(objects.asf()["objects"].size(), AsfMaxListed);
    EXPECT_TRUE(FindProblem(objects.a, "asf_list_truncated"));
    // Objects of 8 bytes, each one's GUID made of the last one's size: one
    // problem says so, not one per object.
    Bytes eights;
    // The first object is 24 bytes long, and after it the file holds nothing but the number 8.
    // Wherever the walk lands, it reads a size of 8 and moves 8 bytes on, so it meets nearly
    // 20,000 objects that are each too small.
    for (int i = 0; i < 20000; ++i) eights.le64(8);
    Built chained(CountedFile({AsfObject("00112233445566778899AABBCCDDEEFF", 24, {})}, eights));
    EXPECT_EQ(chained.asf()["objects"].size(), AsfMaxListed);
    const std::vector<std::string> codes = chained.codes();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "asf_object_too_small"), 1);

    std::vector<Bytes> many(10001, AsfDescriptor("X", 9, Bytes{1, 2}));
    Built attributes(CountedFile({AsfExtendedContent(many)}));
    const json ecd = attributes.asf()["extended_content_description"];
    // The count is the one stated in the file and is not cut down with the list.
    EXPECT_EQ(ecd["count"], 10001);
    ASSERT_EQ(ecd["attributes"].size(), AsfMaxListed);
    EXPECT_EQ(ecd["attributes"][9999]["type"], "unknown");
    EXPECT_EQ(ecd["attributes"][9999]["type_id"], 9);
    EXPECT_EQ(ecd["attributes"][9999]["value"]["size"], 2);
    // One problem for the 10,001 values, which says how many more.
    int unknown = 0;
    for (const Problem& p : attributes.a.form.Facts.problems)
        if (p.code == "asf_attribute_unknown_type") {
            ++unknown;
            // The first value is described and the other 10,001 - 1 are only counted, so the
            // message must contain "10 000 autres".
            EXPECT_NE(p.message.find("10 000 autres"), std::string::npos) << p.message;
        }
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(FindProblem(attributes.a, "asf_list_truncated"));
    // The pane is not shortened: one line a value, plus title, blank line, count and rule.
    EXPECT_EQ(attributes.a.memo1().size(), 10001u + 4);
}

// The value of one attribute in both lists, as typed.
struct TypedCase {
    const char* what;
    uint16_t type;
    Bytes data;
    const char* typeName;
    json value;  // binary: {size} and its offset checked against the bytes
    const char* problem;
};

TEST(AsfFactsAttributes, EveryTypeInBothLists) {
    Bytes guid;
    for (int i = 0; i < 16; ++i) guid.u8(static_cast<uint8_t>(i));
    // Here a DWORD is unsigned, so four FF bytes give 4294967295 where the pane shows -1. A QWORD
    // above the signed 64-bit range is given as a real number. A number with a wrong length is
    // still read if it fits: 01 02 03 as a WORD gives 0x030201 along with a mismatch. Nine bytes
    // are too many for a QWORD, which is then given by size and offset like a byte array.
    const TypedCase cases[] = {
        {"a string", 0, Bytes().utf16("Abc"), "string", "Abc", nullptr},
        {"bytes", 1, Bytes{0, 1, 0, 2}, "binary", {{"size", 4}}, nullptr},
        {"a DWORD of all ones", 3, Bytes{0xFF, 0xFF, 0xFF, 0xFF}, "dword", 4294967295u, nullptr},
        {"a QWORD", 4, Bytes().le64(0x01C7282D72EB2180ULL), "qword", 0x01C7282D72EB2180LL, nullptr},
        {"a QWORD past 2^63", 4, Bytes().le64(~0ULL), "qword", 18446744073709551615.0, nullptr},
        {"a WORD", 5, Bytes{0x0A, 0}, "word", 10, nullptr},
        {"a DWORD of 2 bytes", 3, Bytes{7, 0}, "dword", 7, "asf_attribute_size_mismatch"},
        {"a WORD of 3 bytes", 5, Bytes{1, 2, 3}, "word", 0x030201, "asf_attribute_size_mismatch"},
        {"a QWORD of 9 bytes", 4, Bytes().le64(1).u8(1), "qword", {{"size", 9}}, "asf_attribute_size_mismatch"},
        {"a string of odd length", 0, Bytes{'A', 0, 'B'}, "string", "A\xEF\xBF\xBD", "asf_odd_string_length"},
        {"type 9", 9, Bytes{1, 2, 3}, "unknown", {{"size", 3}}, "asf_attribute_unknown_type"},
    };
    for (const TypedCase& c : cases)
        for (const bool library : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (library ? " (library)" : ""));
            const Bytes object = library ? AsfHeaderExtension(MetadataLibrary({MetadataRecord("V", c.type, c.data)}))
                                         : AsfExtendedContent({AsfDescriptor("V", c.type, c.data)});
            Built r(CountedFile({object}));
            const json asf = r.asf();
            const json& a = asf[library ? "metadata_library" : "extended_content_description"]["attributes"][0];
            EXPECT_EQ(a["name"], "V");
            EXPECT_EQ(a["type"], c.typeName);
            EXPECT_EQ(a["type_id"], c.type);
            // The name "V" takes 4 bytes with its closing zero, and the fixed fields take 6 in a
            // descriptor or 12 in a record. The value thus starts 10 or 16 bytes into the
            // attribute.
            const int64_t valueAt = a["offset"].get<int64_t>() + (library ? 12 + 4 : 6 + 4);
            EXPECT_EQ(a["size"], (library ? 16 : 10) + c.data.size());
            if (c.value.is_object()) {
                // A binary value is given by place and length only, so the offset is checked
                // against the layout and not against a literal.
                EXPECT_EQ(a["value"]["size"], c.value["size"]);
                EXPECT_EQ(a["value"]["offset"], valueAt);
            } else {
                EXPECT_EQ(a["value"], c.value);
            }
            // Compares the full list: the expected code must come exactly once and alone.
            EXPECT_EQ(r.codes(), c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{});
        }

    // The types of one list alone: BOOLs of 4 and 2 bytes, the library's GUID.
    Built ecd(CountedFile({AsfExtendedContent({AsfDescriptor("B", 2, Bytes{1, 0, 0, 0}),
                                               AsfDescriptor("G", 6, guid)})}));
    const json e = ecd.asf()["extended_content_description"]["attributes"];
    EXPECT_EQ(e[0]["value"], true);
    EXPECT_EQ(e[1]["type"], "unknown");
    Built lib(CountedFile({AsfHeaderExtension(MetadataLibrary(
        {MetadataRecord("B", 2, Bytes{0, 0}), MetadataRecord("G", 6, guid), MetadataRecord("S", 6, Bytes{1, 2})}))}));
    const json l = lib.asf()["metadata_library"]["attributes"];
    EXPECT_EQ(l[0]["value"], false);
    // The bytes 00 to 0F make the reordering visible: the first group reads 03020100, the next two
    // 0504 and 0706, and from 08 on the order is that of the file.
    EXPECT_EQ(l[1]["value"], "03020100-0504-0706-0809-0A0B0C0D0E0F");
    // Two bytes cannot be a GUID, so the value falls back to its size. This record alone causes
    // the one problem expected below.
    EXPECT_EQ(l[2]["value"]["size"], 2);
    EXPECT_EQ(l[0]["language_index"], 1);
    EXPECT_EQ(l[0]["stream_number"], 2);
    EXPECT_EQ(lib.codes(), std::vector<std::string>{"asf_attribute_size_mismatch"});

    // A library length of 2^31 or more: given as stated, past its object;
    // the pane reads nothing of it, as before.
    Built huge(CountedFile({AsfHeaderExtension(MetadataLibrary({MetadataRecord("H", 1, Bytes{}, 0xB2000000)}))}));
    const json h = huge.asf()["metadata_library"]["attributes"][0];
    EXPECT_EQ(h["value"]["size"], 0xB2000000u);
    EXPECT_EQ(h["size"], 16 + 0xB2000000ull);
    EXPECT_EQ(huge.codes(), std::vector<std::string>{"asf_value_past_object"});
    EXPECT_EQ(huge.memo1()[3], "1 : H : ");
    // The pane still shows the GUID like a byte array.
    EXPECT_EQ(lib.memo1()[4], "6 : G : 0102030405060708090A0B0C0D0E0F");
}

// A Metadata Object: no pane reads it, the facts do, within its bounds.
TEST(AsfFactsAttributes, MetadataObjectWithinItsBounds) {
    // Writes one record: language 0, stream, name length in bytes with the closing zero, type,
    // 32-bit data length, then name and data. The length is taken from the data, so a record is
    // consistent until the test cuts it.
    auto record = [](uint16_t stream, std::string_view name, uint16_t type, const Bytes& data) {
        Bytes b;
        b.le16(0).le16(stream).le16(static_cast<uint32_t>(2 * name.size() + 2)).le16(type);
        return b.le32(static_cast<uint32_t>(data.size())).utf16(name).raw(data);
    };
    const Bytes body = Bytes().le16(2).raw(record(1, "AspectRatioX", 3, Bytes().le32(4))).raw(
        record(0, "WM/Genre", 0, Bytes().utf16("Jazz")));
    Built r(CountedFile({AsfHeaderExtension(AsfObject(AsfMetadataObjectGuid, body))}));
    const json m = r.asf()["metadata"];
    ASSERT_EQ(m["attributes"].size(), 2u);
    EXPECT_EQ(m["attributes"][0]["stream_number"], 1);
    EXPECT_EQ(m["attributes"][0]["value"], 4);
    EXPECT_EQ(r.summary().genre, "Jazz");
    EXPECT_TRUE(r.codes().empty());

    // Its object ends inside the second record's value: that record keeps
    // its head, the walk and its lines go on as before.
    Bytes shorter;
    // Copies all but the last 6 bytes. "Jazz" takes 10 bytes with its closing zero, so 4 of them
    // stay inside the object, while the record's length still says 10. The condition adds instead
    // of subtracting, so that an unsigned size could not wrap.
    for (size_t i = 0; i + 6 < body.size(); ++i) shorter.u8(body.data()[i]);
    const Bytes cut = AsfObject(AsfMetadataObjectGuid, shorter);
    const Bytes after = AsfObject("00112233445566778899AABBCCDDEEFF", Bytes().zeros(6));
    Built past(CountedFile({AsfHeaderExtension(cut + after)}));
    const json attrs = past.asf()["metadata"]["attributes"];
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0]["name"], "AspectRatioX");
    // The record whose value leaves the object keeps the numbers from its fixed part but gets no
    // name.
    EXPECT_FALSE(attrs[1].contains("name"));
    EXPECT_EQ(attrs[1]["stream_number"], 0);
    EXPECT_TRUE(FindProblem(past.a, "asf_value_past_object"));
    EXPECT_TRUE(past.a.host.messages.empty());
    // The sum is the offset just behind the second object: 30 for the file header, 46 for the
    // extension's fixed part, then both objects. The pane prints it with at least six hex digits,
    // which proves that the walk resumed at the right place after the cut object.
    EXPECT_EQ(past.memo2().back(), "+ 00112233445566778899AABBCCDDEEFF: " + IntToHex(30 + 46 + cut.size() + after.size(), 6));
}

TEST(AsfFactsAttributes, LengthsPastTheirObject) {
    // A value longer than what is left of its object, inside the file: the
    // pane reads on into the next object, the facts say so.
    Bytes ecd = AsfExtendedContent({AsfDescriptor("A", 0, Bytes().utf16("x")), AsfDescriptor("B", 1, Bytes{1, 2})});
    // Byte 16 is the lowest byte of the object's size. The object is 24 + 2 + 14 + 12 = 52 bytes
    // long and now states 48. B's name and type lie before that end, its length and value behind
    // it, and yet both attributes are still listed.
    ecd[16] = static_cast<uint8_t>(ecd.size() - 4);  // the object ends 4 bytes early
    Built past(CountedFile({ecd}, Bytes().zeros(8)));
    const Problem* p = FindProblem(past.a, "asf_value_past_object");
    ASSERT_TRUE(p);
    EXPECT_EQ(past.asf()["extended_content_description"]["attributes"].size(), 2u);

    // A length past the file ends the analysis; what was read stays.
    Bytes cut = AsfExtendedContent({AsfDescriptor("A", 0, Bytes().utf16("x")), AsfDescriptor("B", 1, Bytes{1, 2})});
    Bytes file = CountedFile({cut});
    // The last four bytes are B's 16-bit length and its two value bytes, so this turns the length
    // 2 into 255, far more than the file has left.
    file[file.size() - 4] = 0xFF;  // B's length, now 255
    Built ended(file);
    EXPECT_EQ(ended.a.host.messages, (std::vector<std::string>{"Type de fichier incorrect " + ended.path}));
    const json attrs = ended.asf()["extended_content_description"]["attributes"];
    // B is listed although its value could not be read. The failure is recorded beside the bad
    // length, and the summary still gets its format.
    ASSERT_EQ(attrs.size(), 2u);
    EXPECT_EQ(attrs[0]["value"], "x");
    EXPECT_TRUE(FindProblem(ended.a, "asf_read_failed"));
    EXPECT_TRUE(FindProblem(ended.a, "asf_value_past_object"));
    EXPECT_EQ(ended.summary().format, "ASF audio");
}

// A picture's "size" and "offset" cover the image bytes alone, behind the type, the MIME type and
// the description. The encoding time gets a "date" next to its number.
TEST(AsfFactsAttributes, PictureAndEncodingTime) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(2, 2, SolidRgb(2, 2, 200, 10, 10));
    Built r(CountedFile({AsfExtendedContent({AsfDescriptor("WM/Picture", 1, WmPicture(3, "image/jpeg", "Pochette", jpeg)),
                                             AsfDescriptor("WM/EncodingTime", 4, Bytes().le64(0x01C7282D72EB2180ULL))})}));
    const json a = r.asf()["extended_content_description"]["attributes"];
    const json& v = a[0]["value"];
    EXPECT_EQ(v["mime"], "image/jpeg");
    EXPECT_EQ(v["picture_type"], 3);
    EXPECT_EQ(v["description"], "Pochette");
    EXPECT_EQ(v["size"], jpeg.size());
    const std::vector<uint8_t> bytes = ReadWholeFile(r.path);
    // Reads four bytes of the written file at the stated offset and compares them with the start
    // of the JPEG, which proves that the offset counts from the start of the file.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + v["offset"].get<int64_t>(),
                                   bytes.begin() + v["offset"].get<int64_t>() + 4),
              std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 4));
    EXPECT_EQ(a[1]["date"], "2006-12-25T14:03:27Z");
}

// ---------------------------------------------------------------- summary

TEST(AsfFactsSummary, ContentDescriptionFirstThenTheAttributes) {
    // The helpers build objects with just the fields that the summary reads; the other strings of
    // the content description stay empty.
    auto content = [](std::string_view title, std::string_view author) {
        return AsfContentDescription({Bytes().utf16(title), Bytes().utf16(author), {}, {}, {}});
    };
    auto text = [](std::string_view name, std::string_view value) {
        return AsfDescriptor(name, 0, Bytes().utf16(value));
    };
    auto dword = [](std::string_view name, uint32_t value) { return AsfDescriptor(name, 3, Bytes().le32(value)); };
    struct Case {
        const char* what;
        std::vector<Bytes> objects;
        std::optional<std::string> title, artist, album, track, genre;
    };
    // The order of precedence does not follow the order in the file. Title and author of the
    // content description win even when attributes come earlier, and the album artist serves only
    // where no author is given. WM/Track counts from 0, so 4 becomes "5", but it yields to
    // WM/TrackNumber. The extended description wins over the library.
    const Case cases[] = {
        {"attributes before the description",
         {AsfExtendedContent({text("WM/AlbumArtist", "Groupe"), text("WM/AlbumTitle", "Disque")}),
          content("Titre", "Auteur")},
         "Titre", "Auteur", "Disque", std::nullopt, std::nullopt},
        {"the album artist when no author", {AsfExtendedContent({text("WM/AlbumArtist", "Groupe")})},
         std::nullopt, "Groupe", std::nullopt, std::nullopt, std::nullopt},
        {"WM/Track counts from 0", {AsfExtendedContent({dword("WM/Track", 4)})},
         std::nullopt, std::nullopt, std::nullopt, "5", std::nullopt},
        {"WM/TrackNumber before WM/Track, wherever it stands",
         {AsfExtendedContent({dword("WM/Track", 4), text("WM/TrackNumber", "9")})},
         std::nullopt, std::nullopt, std::nullopt, "9", std::nullopt},
        {"the library after the extended description, though it comes first",
         {AsfHeaderExtension(MetadataLibrary({MetadataRecord("WM/Genre", 0, Bytes().utf16("Jazz"))})),
          AsfExtendedContent({text("WM/Genre", "Rock")})},
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Rock"},
        {"the library alone", {AsfHeaderExtension(MetadataLibrary({MetadataRecord("WM/Genre", 0, Bytes().utf16("Jazz"))}))},
         std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Jazz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built r(CountedFile(c.objects));
        const Summary& s = r.summary();
        EXPECT_EQ(s.title, c.title);
        EXPECT_EQ(s.artist, c.artist);
        EXPECT_EQ(s.album, c.album);
        EXPECT_EQ(s.track, c.track);
        EXPECT_EQ(s.genre, c.genre);
    }
    // File properties alone are not a tag, so the list stays empty, while the format is audio as
    // long as no video stream is found.
    Built none(CountedFile({AsfFileProperties({.size = 0})}));
    EXPECT_TRUE(none.summary().tags.empty());
    EXPECT_EQ(none.summary().format, "ASF audio");
    Built tagged(CountedFile({AsfExtendedContent({AsfDescriptor("IsVBR", 2, Bytes().le32(1))}), content("T", "A")}));
    // Two tag objects in one file still give the single entry "ASF". A true IsVBR sets the bitrate
    // mode.
    EXPECT_EQ(tagged.summary().tags, std::vector<std::string>{"ASF"});
    EXPECT_EQ(tagged.summary().bitrateMode, "VBR");
}

TEST(AsfFactsSummary, DurationFromTheFileProperties) {
    struct Case {
        const char* what;
        AsfFileProps props;
        std::optional<double> seconds;
        const char* problem;
    };
    // Play time counts units of 100 ns and preroll counts milliseconds: 41210000 units are 4.121
    // s, less 3.1 s leaves 1.021 s. With flag 1, a broadcast, no duration is given and no problem
    // either. A preroll of 3000 ms is 30000000 units, more than the 10000000 of the play time. The
    // largest 64-bit preroll would overflow when turned into units, and a wrapped product could
    // look small enough to pass.
    const Case cases[] = {
        {"play less preroll", {.size = 0, .play = 41210000, .preroll = 3100, .flags = 2}, 1.021, nullptr},
        {"no preroll", {.size = 0, .play = 25000000, .preroll = 0, .flags = 2}, 2.5, nullptr},
        {"a broadcast", {.size = 0, .play = 25000000, .preroll = 0, .flags = 1}, std::nullopt, nullptr},
        {"a preroll past the play", {.size = 0, .play = 10000000, .preroll = 3000, .flags = 2}, std::nullopt,
         "asf_preroll_exceeds_play"},
        {"a preroll past 64 bits of units", {.size = 0, .play = 10000000, .preroll = ~0ULL, .flags = 2}, std::nullopt,
         "asf_preroll_exceeds_play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Built r(CountedFile({AsfFileProperties(c.props)}));
        const Summary& s = r.summary();
        EXPECT_EQ(s.durationS.has_value(), c.seconds.has_value());
        // The line above reports a difference in presence; this condition only keeps both
        // dereferences valid.
        if (c.seconds && s.durationS) {
            EXPECT_DOUBLE_EQ(*s.durationS, *c.seconds);
        }
        EXPECT_EQ(s.durationSource, c.seconds ? "asf" : "");
        std::vector<std::string> codes = r.codes();
        // The stated size of 0 is wrong for files without the broadcast flag. That problem is not
        // the subject here, so it is removed before the comparison.
        std::erase(codes, "asf_file_size_mismatch");
        EXPECT_EQ(codes, c.problem ? std::vector<std::string>{c.problem} : std::vector<std::string>{});
    }
}

TEST(AsfFactsFileProperties, EveryField) {
    // Each field gets a value of its own, so two fields read in the wrong order would show. The
    // play time of 21500001 units ends in 1 to prove that fractions of a millisecond survive, as
    // 2150.0001. Flags 3 sets both the broadcast bit, 1, and the seekable bit, 2. The bit rate has
    // all bits set and must come out unsigned.
    const AsfFileProps props{.size = 0, .created = 0x01DA6B6B66BA2980ULL, .packets = 12345, .play = 21500001,
                             .send = 10000000, .preroll = 3000, .flags = 3, .minPacket = 3200, .maxPacket = 3300,
                             .bitrate = 0xFFFFFFFF};
    Built r(CountedFile({AsfFileProperties(props)}));
    const json fp = r.asf()["file_properties"];
    EXPECT_EQ(fp["file_id"], "03020100-0504-0706-0809-0A0B0C0D0E0F");
    EXPECT_EQ(fp["file_size"], 0);
    EXPECT_EQ(fp["creation_date"], "2024-02-29T23:59:59Z");
    EXPECT_EQ(fp["data_packets"], 12345);
    EXPECT_DOUBLE_EQ(fp["play_duration_ms"].get<double>(), 2150.0001);
    EXPECT_EQ(fp["send_duration_ms"], 1000);
    EXPECT_EQ(fp["preroll_ms"], 3000);
    EXPECT_EQ(fp["broadcast"], true);
    EXPECT_EQ(fp["seekable"], true);
    EXPECT_EQ(fp["min_packet_size"], 3200);
    EXPECT_EQ(fp["max_packet_size"], 3300);
    EXPECT_EQ(fp["max_bitrate"], 4294967295u);
    // A broadcast states no size: no problem with it.
    EXPECT_TRUE(r.codes().empty());

    // A seekable file that states 5 bytes is checked against its real size.
    Built sized(CountedFile({AsfFileProperties({.size = 5, .flags = 2})}));
    EXPECT_EQ(sized.codes(), std::vector<std::string>{"asf_file_size_mismatch"});
    // Of two such objects the first one counts: its flags, 1, are kept, and the second is only
    // reported as repeated.
    Built twice(CountedFile({AsfFileProperties({.size = 0, .flags = 1}), AsfFileProperties({.size = 0, .flags = 3})}));
    EXPECT_EQ(twice.asf()["file_properties"]["flags"], 1);
    EXPECT_EQ(twice.codes(), std::vector<std::string>{"asf_object_repeated"});
}

TEST(AsfFactsFileProperties, Dates) {
    struct Case {
        uint64_t units;
        std::optional<std::string> iso;
    };
    // Units of 100 ns counted from 1601, so 0 is that year's first second. A fraction is written
    // only when there is one, and without closing zeros: 5000000 units give ".5". The last unit of
    // the year 9999 still has a date, and one unit more has none.
    const Case cases[] = {
        {0, "1601-01-01T00:00:00Z"},
        {0x01C7282D72EB2180ULL, "2006-12-25T14:03:27Z"},
        {0x01DA6B6B66BA2980ULL + 1234567, "2024-02-29T23:59:59.1234567Z"},
        {0x01DA6B6B66BA2980ULL + 5000000, "2024-02-29T23:59:59.5Z"},
        {2650467743999999999ULL, "9999-12-31T23:59:59.9999999Z"},
        {2650467744000000000ULL, std::nullopt},
        {~0ULL, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(IsoDateFrom1601(c.units), c.iso) << c.units;
    Built late(CountedFile({AsfFileProperties({.size = 0, .created = ~0ULL, .flags = 1})}));
    // The key stays in the facts with a null value, so a reader can tell a date that cannot be
    // shown from a file without this object.
    EXPECT_TRUE(late.asf()["file_properties"]["creation_date"].is_null());
    EXPECT_EQ(late.codes(), std::vector<std::string>{"asf_bad_date"});
}

// ---------------------------------------------------------------- streams

TEST(AsfFactsStreams, AudioAndVideoStreams) {
    // In 0x8001 the top bit marks the stream as encrypted and the low bits give stream 1. The
    // video stream comes first in the file, which shows that the list keeps file order and that
    // the summary takes its sample rate and channels from the audio stream wherever that stands.
    Built r(CountedFile({AsfStreamProperties(AsfVideoMediaGuid, 0x8001, AsfVideoFormat(64, 48, "WMV2", 24)),
                         AsfStreamProperties(AsfAudioMediaGuid, 2, AsfAudioFormat(0x0161, 2, 44100, 8000, 371, 16))}));
    const json st = r.asf()["streams"];
    ASSERT_EQ(st.size(), 2u);
    EXPECT_EQ(st[0]["type"], "video");
    EXPECT_EQ(st[0]["stream_number"], 1);
    EXPECT_EQ(st[0]["encrypted"], true);
    EXPECT_EQ(st[0]["width"], 64);
    EXPECT_EQ(st[0]["height"], 48);
    EXPECT_EQ(st[0]["bits_per_pixel"], 24);
    EXPECT_EQ(st[0]["codec_id"], "WMV2");
    EXPECT_EQ(st[0]["codec_name"], "Windows Media Video 8");
    EXPECT_EQ(st[1]["type"], "audio");
    EXPECT_EQ(st[1]["stream_number"], 2);
    EXPECT_EQ(st[1]["codec_id"], 0x0161);
    EXPECT_EQ(st[1]["codec_name"], "Windows Media Audio 9 Standard");
    EXPECT_EQ(st[1]["channels"], 2);
    EXPECT_EQ(st[1]["sample_rate_hz"], 44100);
    EXPECT_EQ(st[1]["avg_bytes_per_second"], 8000);
    // Derived from the bytes per second: 8000 * 8 = 64000, which the summary shows as 64.
    EXPECT_EQ(st[1]["bitrate"], 64000);
    EXPECT_EQ(st[1]["block_align"], 371);
    EXPECT_EQ(st[1]["bits_per_sample"], 16);
    // The type-specific part is 20 bytes long. The fixed audio format fills 18 of them, and the 2
    // left are the codec's own data.
    EXPECT_EQ(st[1]["codec_data_size"], 2);
    EXPECT_EQ(st[1]["type_specific_size"], 20);
    EXPECT_EQ(st[1]["error_correction_size"], 8);
    EXPECT_EQ(r.summary().format, "ASF video");
    EXPECT_EQ(r.summary().sampleRateHz, 44100);
    EXPECT_EQ(r.summary().channels, 2);
    EXPECT_EQ(r.summary().bitrateKbps, 64);
    EXPECT_TRUE(r.codes().empty());
}

TEST(AsfFactsStreams, BrokenStreamPropertiesNeverStopTheWalk) {
    const Bytes audio = AsfAudioFormat(0x0161, 1, 22050, 4000, 185, 16);
    Bytes tooLong = AsfStreamProperties(AsfAudioMediaGuid, 1, audio);
    // After the 24 bytes of the object's header come two GUIDs and an 8-byte time, 40 bytes in
    // all, then the length of the type-specific data. Its lowest byte is overwritten, so the data
    // would run past the object.
    tooLong[24 + 40] = 0xF0;  // type-specific length of 240
    Bytes shortBody;
    // 26 bytes end before the length fields, which begin at byte 40 of the body.
    shortBody.guid(AsfAudioMediaGuid).zeros(10);
    struct Case {
        const char* what;
        Bytes object;
        const char* code;
        size_t listed;  // the objects that the walk reaches
    };
    // Three listed objects are the header, the stream object and the one behind it. When the
    // stream object itself runs past the file, the walk has no next position and only two are
    // listed.
    const Case cases[] = {
        {"a body shorter than its fields", AsfObject(AsfStreamPropertiesGuid, shortBody), "asf_stream_truncated", 3},
        {"data past the object", tooLong, "asf_value_past_object", 3},
        {"stream number 0", AsfStreamProperties(AsfAudioMediaGuid, 0, audio), "asf_bad_stream_number", 3},
        {"no channel", AsfStreamProperties(AsfAudioMediaGuid, 1, AsfAudioFormat(0x0161, 0, 22050, 4000, 185, 16)),
         "asf_bad_audio_format", 3},
        {"an object past the file", AsfObject(AsfStreamPropertiesGuid, 4000, shortBody), "asf_stream_truncated", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes after = AsfObject("00112233445566778899AABBCCDDEEFF", Bytes().zeros(2));
        Built r(CountedFile({c.object, after}));
        EXPECT_TRUE(FindProblem(r.a, c.code));
        EXPECT_TRUE(r.a.host.messages.empty());
        // The walk goes on to the next object, and the pane names both.
        EXPECT_EQ(r.memo2()[3], " ASF Stream Properties Object");
        EXPECT_EQ(r.asf()["objects"].size(), c.listed);
    }
}

TEST(AsfFactsCodecList, EntriesAndExtendedStreams) {
    // The second stream differs from the defaults in number and start time, so a mix-up of the two
    // objects would show.
    AsfStreamExtension second;
    second.stream = 2;
    second.start = 1234567;
    // Type 1 is a video entry and type 2 an audio one. The information bytes differ in kind: four
    // characters for video, and for audio the codec number with its low byte first, 61 01 for
    // 0x0161.
    Built r(CountedFile({AsfCodecList(2, {AsfCodecEntry(1, "wmv2", "", Bytes{0x57, 0x4D, 0x56, 0x32}),
                                          AsfCodecEntry(2, "Windows Media Audio V8", "Desc", Bytes{0x61, 0x01})}),
                         AsfHeaderExtension(AsfExtendedStreamProperties({}) + AsfExtendedStreamProperties(second))}));
    const json asf = r.asf();
    const json& e = asf["codec_list"]["entries"];
    EXPECT_EQ(asf["codec_list"]["count"], 2);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]["type"], "video");
    EXPECT_EQ(e[0]["name"], "wmv2");
    EXPECT_EQ(e[0]["info_size"], 4);
    EXPECT_EQ(e[1]["type"], "audio");
    EXPECT_EQ(e[1]["description"], "Desc");
    // Entries follow each other without a gap, so each one's size must include its strings and its
    // information bytes.
    EXPECT_EQ(e[1]["offset"], e[0]["offset"].get<int64_t>() + e[0]["size"].get<int64_t>());
    const std::vector<uint8_t> bytes = ReadWholeFile(r.path);
    // Reads the file at the stated place and expects the low byte of the audio codec's number. The
    // call to at throws on an offset past the end instead of reading there.
    EXPECT_EQ(bytes.at(e[1]["info_offset"].get<size_t>()), 0x61);

    const json& x = asf["extended_stream_properties"];
    ASSERT_EQ(x.size(), 2u);
    EXPECT_EQ(x[0]["stream_number"], 1);
    EXPECT_EQ(x[0]["data_bitrate"], 128000);
    EXPECT_EQ(x[0]["max_object_size"], 1000000);
    EXPECT_EQ(x[0]["avg_time_per_frame"], 400000);
    EXPECT_EQ(x[0]["payload_extension_count"], 3);
    EXPECT_EQ(x[1]["stream_number"], 2);
    EXPECT_EQ(x[1]["start_time_ms"], 1234567);
    EXPECT_EQ(x[1]["offset"], x[0]["offset"].get<int64_t>() + x[0]["size"].get<int64_t>());
    // Three payload extension systems stated, 10 bytes left: each object says so.
    EXPECT_EQ(r.codes(), (std::vector<std::string>{"asf_value_past_object", "asf_value_past_object"}));
    AsfStreamExtension far;
    far.stream = 300;
    // No payload extension is announced, so the stream number is the only problem left. The number
    // 300 is reported and still given unchanged.
    far.payloads = 0;
    Built numbered(CountedFile({AsfHeaderExtension(AsfExtendedStreamProperties(far))}));
    EXPECT_EQ(numbered.asf()["extended_stream_properties"][0]["stream_number"], 300);
    EXPECT_EQ(numbered.codes(), std::vector<std::string>{"asf_bad_stream_number"});
}

TEST(AsfFactsCodecList, WhatFollowsTheExtendedStreamsFixedPart) {
    AsfStreamExtension e;
    e.stream = 3;
    // These counts announce what the variable part below contains. Both must agree with it,
    // because the reader finds each item only by passing over the one before.
    e.names = 2;
    e.payloads = 1;
    Bytes variable;
    // Each name has a language and a length in bytes: "Son" takes (3 + 1) * 2 = 8. The second name
    // is just a closing zero, 2 bytes, and must come out as an empty text and not be dropped.
    variable.le16(0).le16(8).utf16("Son").le16(1).le16(2).zeros(2);
    // A payload extension is a GUID, a 16-bit data size and a 32-bit length of its information,
    // followed by those bytes. The data size 0xFFFF is passed on as the plain number.
    variable.guid("0EEC65E1ED19D745B4A725CBD1E28E9B").le16(0xFFFF).le32(3).raw({1, 2, 3});
    // A whole stream properties object may stand at the end of the extended one. It is found only
    // if the names and the extension before it were measured correctly.
    variable.raw(AsfStreamProperties(AsfAudioMediaGuid, 3, AsfAudioFormat(0x0162, 6, 48000, 24000, 2230, 24)));
    Built r(CountedFile({AsfHeaderExtension(AsfExtendedStreamProperties(e, variable))}));
    const json x = r.asf()["extended_stream_properties"][0];
    EXPECT_EQ(x["stream_names"], (json::array({{{"language_index", 0}, {"name", "Son"}},
                                                {{"language_index", 1}, {"name", ""}}})));
    EXPECT_EQ(x["payload_extensions"],
              (json::array({{{"system", "E165EC0E-19ED-45D7-B4A7-25CBD1E28E9B"},
                             {"name", "ASF Payload Extension System File Name"},
                             {"data_size", 0xFFFF},
                             {"info_size", 3}}})));
    const json st = r.asf()["streams"];
    // The embedded stream joins the same list as those that stand directly in the header, with a
    // flag that tells where it came from, and it feeds the summary too.
    ASSERT_EQ(st.size(), 1u);
    EXPECT_EQ(st[0]["in_extended_stream_properties"], true);
    EXPECT_EQ(st[0]["stream_number"], 3);
    EXPECT_EQ(st[0]["codec_name"], "Windows Media Audio 9 Professional");
    EXPECT_EQ(st[0]["channels"], 6);
    EXPECT_EQ(r.summary().sampleRateHz, 48000);
    // No problem may be reported, which proves that the names, the extension and the embedded
    // object account for the whole variable part.
    EXPECT_TRUE(r.codes().empty());
    EXPECT_TRUE(r.a.host.messages.empty());
}

}  // namespace
