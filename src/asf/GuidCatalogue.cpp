/*
 * Turns the hexadecimal text of a GUID into a readable ASF name and adds that name to Memo2. The
 * rows are constant text searched from the top, so a lookup changes no state and needs no setup.
 * headerextension calls WriteAsfGuidName for the nested objects it walks, after it has written the
 * line with the GUID and run the readers, so the name lands below that line. The number of rows
 * and AsfGuidCatalogueSize have to change together: a row too many does not compile, and a row too
 * few leaves an empty entry at the end.
 */
#include "asf/GuidCatalogue.h"

#include "form/Unit1.h"

namespace sondeur {

// Object IDs first (row 9 has no name of its own), then GUIDs that the
// standard uses as values; one of those met where an object ID belongs still
// gets its name. The odd spellings are the names as the program has always
// shown them.
const AsfGuidEntry AsfGuidCatalogue[AsfGuidCatalogueSize] = {
    {AsfDataObjectGuid, " ASF Data Object"},
    {"90080033B1E5CF1189F400A0C90349CB", " ASF Simple Index Object"},
    {"D329E2D6DA35D111903400A0C90349BE", " ASF Index Object"},
    {"F803B1FEAD12644C840F2A1D2F7AD48C", " ASF Media Object Index Object"},
    {"D03FB73C4A0C0348953DEDF7B6228F0C", " ASF Timecode Index Object"},
    {AsfStreamPropertiesGuid, " ASF Stream Properties Object"},
    {"301AFB1E620BD011A39B00A0C90348F6", " ASF Script Command Object"},
    {"01CD87F451A9CF118EE600C00C205365", " ASF Marker Object"},
    {"20DEAAD9177C9C4FBC288555DD98E2A2", " ??????????"},
    {"DC29E2D6DA35D111903400A0C90349BE", " ASF Bitrate Mutual Exclusion Object"},
    {"3526B2758E66CF11A6D900AA0062CE6C", " ASF Error Correction Object"},
    {"FAB3112223BDD211B4B700A0C955FC6E", " ASF Content Branding Object"},
    {"CE75F87B8D46D1118D82006097C9A2B2", " ASF Stream Bitrate Properties Object"},
    {"FBB3112223BDD211B4B700A0C955FC6E", " ASF Content Encryption Object"},
    {"14E68A292226174CB935DAE07EE9289C", " ASF Extended Content Encryption Object"},
    {"FCB3112223BDD211B4B700A0C955FC6E", " ASF Digital Signature Object"},
    {"74D40618DFCA0945A4BA9AABCB96AAE8", " ASF Padding Object"},
    {"CF4986A0754770468A166E35357566CD", " ASF Advanced Mutual Exclusion Object"},
    {"405A46D1795A3843B71BE36B8FD6C249", " ASF Group Mutual Exclusion Object"},
    {"5BD1FED4D3884F4581F0ED5C45999E24", " ASF Stream Prioritization Object"},
    {"E60996A67B51D211B6AF00C04FD908E9", " ASF Bandwiwth Sharing Object"},
    {"A946437CE0EFFC4BB229393EDE415C85", " ASF Language List Object"},
    {AsfMetadataObjectGuid, " ASF Metadata Object"},
    {"DF29E2D6DA35D111903400A0C90349BE", " ASF Index Parameters Object"},
    {"AD3B206B113FE448ACA8D7613DE2CFA7", " ASF Media Object Index Parameters Object"},
    {"6D495EF597975D4B8C8B604DFE9BFB24", " ASF Timecode Index Parameters Object"},
    {"5D8BF1268445EC479F5F0E651F0452C9", " ASF Compatibility Object"},
    {"338505438169E6499B74AD12CB86D58C", " ASF Advanced Content Encryption Object"},
    {AsfAudioMediaGuid, " ASF Audio Media"},
    {AsfVideoMediaGuid, " ASF Video Media"},
    {"C0CFDA59E659D011A3AC00A0C90348F6", " ASF Command Media"},
    {"00E11BB64E5BCF11A8FD00805F5C442B", " ASF JFIF Media"},
    {"E07D903515E4CF11A91700805F5C442B", " ASF Degradable JPEG Media"},
    {"2C22BD911CF27A498B6D5AA86BFC0185", " ASF File Transfer Media"},
    {"E265FB3AEF47F240AC2C70A90D71D343", " ASF Binary Media"},
    {"D457627727C6CB418F817AC7FF1C40CC", " ASF Web Stream Media Subtype"},
    {"136B1EDA59835040B398388E965BF00C", " ASF Web Stream Format"},
    {"0057FB20555BCF11A8FD00805F5C442B", " ASF No Enror Correction"},
    {"50CDC3BF8F61CF118BB200AA00B4E220", " ASF Audio Spread"},
    {"11D2D3ABBAA9CF118EE600C00C205365", " ASF Reserved 1"},
    {"B69B077AA4DA124EA5CA91D38DC11A8D", " ASF Content Encryption System Windows Media DRM Network Devices"},
    {"4152D1861D31D011A3A400A0C90348F6", " ASF Reserved 2"},
    {"E3CB1A4B0B10D011A39B00A0C90348F6", " ASF Reserved 3"},
    {"20DBFE4CF675CF119C0F00A0C90349CB", " ASF Reserved 4"},
    {"002AE2D6DA35D111903400A0C90349BE", " ASF Mutex Lanquaqe"},
    {"012AE2D6DA35D111903400A0C90349BE", " ASF Mutex Bitrate"},
    {"022AE2D6DA35D111903400A0C90349BE", " ASF Mutex Unknown"},
    {"AA6060AF9751D211B6AF00C04FD908E9", " ASF Bandwidth Sharing Exclusive"},
    {"AB6060AF9751D211B6AF00C04FD908E9", " ASF Bandwidth Sharing Partial"},
    {"EC95953967862D4E8FDB98814CE76C1E", " ASF Payload Extension Systern Timecode"},
    {"0EEC65E1ED19D745B4A725CBD1E28E9B", " ASF Payload Extension System File Name"},
    {"20DC90D5BC076C439CF7F3BBFBF1A4DC", " ASF Payload Extension System Content Type"},
    {"54E51E1BEAF9C84B821A376B74E4C4B8", " ASF Payload Extension System Pixel Asp ect Ratio"},
    {"5094BDC67F86074983A3C77921B733AD", " ASF Payload Extension Systern Sample Duration"},
    {"4EB89866FA0A3043AEB21C0A98D7A44D", " ASF Payload Extension Systern-Encryption Sample ID"},
    {"06AFE100EC7BD111A58200C04FC29CFB", " ASF Payload Extension System Degradable JPEG"},
};

// Compares the whole text with one row after another and stops at the first match, so if a GUID
// were entered twice the upper row would win. For example "3626B2758E66CF11A6D900AA0062CE6C"
// matches the first row and gives " ASF Data Object". The view returned points at a string
// literal, so it stays valid for the whole run.
std::string_view AsfGuidName(std::string_view guid) {
    for (const AsfGuidEntry& e : AsfGuidCatalogue)
        if (e.guid == guid) return e.name;
    // An unknown GUID is an ordinary result here and not an error: callers test the view with
    // empty(), which works because no row has an empty name.
    return {};
}

// Leaves the file position and the facts alone, so the walk can call it at whatever point the line
// should appear in the pane.
void TForm1::WriteAsfGuidName(const std::string& guid) {
    const std::string_view name = AsfGuidName(guid);
    // Without this test an object that has no row, such as one with a reader of its own, would put
    // a blank line in the list.
    if (!name.empty()) Memo2.Add(name);
}

}  // namespace sondeur
