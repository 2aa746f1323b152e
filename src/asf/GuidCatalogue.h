// ASF GUIDs: those of the objects we decode, and the catalogue that names the
// others in the list of objects. A GUID travels as the 32 hexadecimal digits
// of its 16 bytes in file order, the way ReadField gives it in fmHex.
#pragma once
#include <cstddef>
#include <string_view>

namespace sondeur {

// Objects with a reader of their own; none of them is in the catalogue.
inline constexpr std::string_view AsfHeaderObjectGuid = "3026B2758E66CF11A6D900AA0062CE6C";
inline constexpr std::string_view AsfContentDescriptionGuid = "3326B2758E66CF11A6D900AA0062CE6C";
inline constexpr std::string_view AsfExtendedContentDescriptionGuid = "40A4D0D207E3D21197F000A0C95EA850";
inline constexpr std::string_view AsfFilePropertiesGuid = "A1DCAB8C47A9CF118EE400C00C205365";
inline constexpr std::string_view AsfCodecListGuid = "4052D1861D31D011A3A400A0C90348F6";
inline constexpr std::string_view AsfHeaderExtensionGuid = "B503BF5F2EA9CF118EE300C00C205365";
// Named by the catalogue, read by the stream walk for its packet count.
inline constexpr std::string_view AsfDataObjectGuid = "3626B2758E66CF11A6D900AA0062CE6C";
// Named by the catalogue; read for the facts alone, with the kinds of stream.
inline constexpr std::string_view AsfStreamPropertiesGuid = "9107DCB7B7A9CF118EE600C00C205365";
inline constexpr std::string_view AsfAudioMediaGuid = "409E69F84D5BCF11A8FD00805F5C442B";
inline constexpr std::string_view AsfVideoMediaGuid = "C0EF19BC4D5BCF11A8FD00805F5C442B";
inline constexpr std::string_view AsfMetadataObjectGuid = "EACBF8C5AF5B77488467AA8C44FA4CCA";
// Read only when nested in the Header Extension object.
inline constexpr std::string_view AsfExtendedStreamPropertiesGuid = "CBA5E61472C632438399A96952065B5A";
inline constexpr std::string_view AsfMetadataLibraryGuid = "941C23449894D149A1411D134E457054";

struct AsfGuidEntry {
    std::string_view guid;
    std::string_view name;  // as the list of objects shows it, leading blank included
};

inline constexpr size_t AsfGuidCatalogueSize = 56;
extern const AsfGuidEntry AsfGuidCatalogue[AsfGuidCatalogueSize];

// The catalogue's name for a GUID text (exact, case-sensitive), or "".
std::string_view AsfGuidName(std::string_view guid);

}  // namespace sondeur
