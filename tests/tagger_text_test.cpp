// Files tagged by real taggers with text beyond ASCII: the panes show what
// the taggers read back from them (tests/data/tagger-says.json, written by
// tests/data/make-text).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;
using nlohmann::json;

namespace {

// Parsed at the first call and kept for the whole run, so references into it stay valid. A missing
// or malformed file makes the parse throw.
const json& TaggerSays() {
    static const json says = json::parse(std::ifstream(std::string(SONDEUR_TEST_DATA) + "/tagger-says.json"));
    return says;
}

// Several values of one frame share a line: "a" and "b" give "a / b". An empty first value leaves
// no separator before the next.
std::string Joined(const json& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : " / ") + t.get<std::string>();
    return out;
}

// A missing description counts as an empty one, and neither leaves a stray " : " before the rest.
std::string Described(const json& frame, const std::string& rest) {
    const std::string desc = frame.value("desc", "");
    return desc.empty() ? rest : desc + " : " + rest;
}

// The line of a frame as the tagger decoded it.
std::string LineOf(const json& f) {
    // The identifier picks the layout. A COMM frame with language "eng", description "d" and text
    // "t" gives "COMM : [eng] d : t"; identifiers not singled out here show only their joined
    // text.
    const std::string id = f["id"];
    if (id == "TXXX") return id + " : " + Described(f, Joined(f["text"]));
    if (id == "COMM" || id == "USLT")
        return id + " : [" + f["lang"].get<std::string>() + "] " + Described(f, Joined(f["text"]));
    if (id == "WXXX") return id + " : " + Described(f, f["url"]);
    if (id == "APIC") {
        const std::string desc = f["desc"];
        // The pane's line for the picture type carries no frame identifier, and its leading spaces
        // are part of the comparison.
        return "           Type de image : " + f["mime"].get<std::string>() + (desc.empty() ? "" : " - " + desc);
    }
    return id + " : " + Joined(f["text"]);
}

// Compares whole lines, so a prefix or a difference in spacing does not match.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(TaggerText, Id3v2FramesAsTheTaggerReadsThem) {
    for (const char* file : {"mid3v2-utf8.mp3", "eyed3-utf16.mp3"}) {
        Analysis a;
        a.open(std::string(SONDEUR_TEST_DATA) + "/" + file);
        EXPECT_TRUE(a.host.messages.empty()) << file;
        EXPECT_TRUE(a.host.errors.empty()) << file;
        const json& frames = TaggerSays().at(file);
        // Without this minimum, an empty list would let the loop below pass with nothing checked.
        ASSERT_GE(frames.size(), 4u) << file;
        for (const json& f : frames) {
            const std::string line = LineOf(f);
            // Looks for each line anywhere in the pane: neither the order nor extra lines matter.
            EXPECT_TRUE(Has(a.memo2(), line)) << file << ": " << line << "\n" << testing::PrintToString(a.memo2());
        }
        // A visible picture form with a width above 0 shows that the cover was decoded, not just
        // listed.
        EXPECT_TRUE(a.form.Form2.Visible) << file;
        EXPECT_GT(a.form.Form2.Image1.Picture.Width, 0) << file;
    }
}

TEST(TaggerText, WmPictureAsMutagenWroteIt) {
    const json& says = TaggerSays().at("mutagen-wm-picture.wma");
    Analysis a;
    a.open(std::string(SONDEUR_TEST_DATA) + "/mutagen-wm-picture.wma");
    EXPECT_TRUE(a.host.messages.empty()) << testing::PrintToString(a.host.messages);
    EXPECT_TRUE(Has(a.memo1(), "Titre : " + says["title"].get<std::string>()));
    const auto at = std::find(a.memo1().begin(), a.memo1().end(),
                              "1 : WM/Picture : Taille de image : " + std::to_string(says["size"].get<int>()));
    // These two stop the test before the line after the match is read, which would otherwise run
    // past the end of the pane.
    ASSERT_NE(at, a.memo1().end()) << testing::PrintToString(a.memo1());
    ASSERT_NE(at + 1, a.memo1().end());
    EXPECT_EQ(*(at + 1), "           Type de image : " + says["mime"].get<std::string>() + " - " +
                             says["description"].get<std::string>());
    EXPECT_TRUE(a.form.Form2.Visible);
    EXPECT_EQ(a.form.Form2.Image1.Picture.Width, 16);
    EXPECT_EQ(a.form.Form2.Image1.Picture.Height, 8);
}

}  // namespace
