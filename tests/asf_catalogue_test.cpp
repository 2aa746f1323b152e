/*
 * Checks the table that maps a GUID, written as 32 upper-case hex digits in file byte order, to
 * the name shown for it. One test walks the rows for shape and uniqueness. The others send GUID
 * texts through the form's name writer and compare all of memo2, so a text without a row must
 * leave that pane empty.
 */
#include <gtest/gtest.h>

#include <set>

#include "asf/GuidCatalogue.h"
#include "support/Fixtures.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

std::vector<std::string> NameLines(const std::string& guid) {
    Analysis a;
    a.form.WriteAsfGuidName(guid);
    return a.memo2();
}

TEST(AsfGuidCatalogue, RowsAreDistinctGuidTextsWithBlankLedNames) {
    std::set<std::string_view> guids;
    // The set drops duplicates, so its size equals the row count only when no GUID stands twice.
    // The 32 digits spell the 16 bytes of a GUID.
    for (const AsfGuidEntry& e : AsfGuidCatalogue) {
        guids.insert(e.guid);
        EXPECT_EQ(e.guid.size(), 32u) << e.guid;
        EXPECT_EQ(e.guid.find_first_not_of("0123456789ABCDEF"), std::string_view::npos) << e.guid;
        // Fatal, because the next check indexes the name.
        ASSERT_GE(e.name.size(), 2u);
        EXPECT_EQ(e.name[0], ' ') << e.guid;
    }
    EXPECT_EQ(guids.size(), AsfGuidCatalogueSize);
    EXPECT_EQ(AsfGuidCatalogue[0].name, " ASF Data Object");
    EXPECT_EQ(AsfGuidCatalogue[55].guid, "06AFE100EC7BD111A58200C04FC29CFB");
}

TEST(AsfGuidCatalogue, WritesOneNameLineOrNothing) {
    struct Case { const char* guid; std::vector<std::string> lines; };
    // Names are compared character for character, so a change of spelling in the table needs the
    // same change here. The last text has 31 digits and matches no row.
    const Case cases[] = {
        {"3626B2758E66CF11A6D900AA0062CE6C", {" ASF Data Object"}},
        {"20DEAAD9177C9C4FBC288555DD98E2A2", {" ??????????"}},
        {"74D40618DFCA0945A4BA9AABCB96AAE8", {" ASF Padding Object"}},
        {"E60996A67B51D211B6AF00C04FD908E9", {" ASF Bandwiwth Sharing Object"}},
        {"0057FB20555BCF11A8FD00805F5C442B", {" ASF No Enror Correction"}},
        {"002AE2D6DA35D111903400A0C90349BE", {" ASF Mutex Lanquaqe"}},
        {"54E51E1BEAF9C84B821A376B74E4C4B8", {" ASF Payload Extension System Pixel Asp ect Ratio"}},
        {"4EB89866FA0A3043AEB21C0A98D7A44D", {" ASF Payload Extension Systern-Encryption Sample ID"}},
        {"409E69F84D5BCF11A8FD00805F5C442B", {" ASF Audio Media"}},
        {"06AFE100EC7BD111A58200C04FC29CFB", {" ASF Payload Extension System Degradable JPEG"}},
        // Lower case never matches, even for a GUID of the table.
        {"3626b2758e66cf11a6d900aa0062ce6c", {}},
        {"", {}},
        {"3626B2758E66CF11A6D900AA0062CE6", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(NameLines(c.guid), c.lines) << c.guid;
}

TEST(AsfGuidCatalogue, ObjectsNamedElsewhereAreNotInIt) {
    for (std::string_view g : {AsfHeaderObjectGuid, AsfContentDescriptionGuid, AsfExtendedContentDescriptionGuid,
                               AsfFilePropertiesGuid, AsfCodecListGuid, AsfHeaderExtensionGuid,
                               AsfExtendedStreamPropertiesGuid, AsfMetadataLibraryGuid})
        EXPECT_TRUE(NameLines(std::string(g)).empty()) << g;
}

}  // namespace
