#include "asf/AsfValues.h"

#include "asf/HexText.h"
#include "pictures/PictureFrames.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

struct ValueType {
    std::string_view name;
    int32_t size;  // the size the type implies; 0 for any
};

// By type number; the GUID (6) is a type of the Metadata Library alone. A BOOL
// takes 4 bytes in the Extended Content Description, 2 in the library.
constexpr ValueType kTypes[] = {{"string", 0}, {"binary", 0}, {"bool", 4}, {"dword", 4},
                                {"qword", 8},  {"word", 2},   {"guid", 16}};

const char* TypeLabel(int32_t type) {
    static constexpr const char* kLabels[] = {"chaîne", "binaire", "BOOL", "DWORD", "QWORD", "WORD", "GUID"};
    return kLabels[type];
}

// A length of 2^31 or more, which the library's 32-bit field can state,
// comes negative out of the number reader: the facts give it as stated.
int64_t Stated(int32_t length) { return static_cast<uint32_t>(length); }

void SetBinary(Fact& attribute, int64_t offset, int32_t length) {
    Fact& v = attribute.AddObject("value");
    v.Set("offset", offset);
    v.Set("size", Stated(length));
}

// The file order digits of every byte, zero bytes left out, as fmHexPacked
// gives them.
std::string PackedDigits(std::string_view hex) {
    std::string packed;
    for (size_t i = 0; i + 2 <= hex.size(); i += 2)
        if (hex.substr(i, 2) != "00") packed += hex.substr(i, 2);
    return packed;
}

// Digits most significant first, as a number when they fit 64 bits.
void SetDigits(Fact& attribute, std::string_view digits, int64_t offset, int32_t length) {
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos || digits.size() - first <= 16)
        SetAsfNumber(attribute, "value", HexToU64(digits));
    else
        SetBinary(attribute, offset, length);
}

}  // namespace

std::string ReadAsfString(TInputFile& file, int32_t length) {
    return DecodeText(ReadField(file, length, fmBytes), TextEncoding::Utf16Le);
}

std::string ReadAsfValue(TInputFile& file, int32_t type, int32_t length, AsfValueTypes types, Fact& attribute,
                         AsfValueProblems& problems) {
    const int64_t at = file.Position();
    const int32_t known = types == AsfValueTypes::MetadataLibrary ? 7 : 6;
    attribute.Set("type_id", type);
    if (type < 0 || type >= known) {
        attribute.SetText("type", "unknown");
        problems.Add("asf_attribute_unknown_type", Severity::Warning, at,
                     "valeur d'un type inconnu (" + IntToStr(type) + ") à " + HexOffset(at) + ", " + AsfByteCount(Stated(length)));
    } else {
        attribute.SetText("type", std::string(kTypes[type].name));
        int32_t expected = kTypes[type].size;
        if (type == 2 && types == AsfValueTypes::MetadataLibrary) expected = 2;
        if (expected != 0 && length != expected)
            problems.Add("asf_attribute_size_mismatch", Severity::Warning, at,
                         "valeur " + std::string(TypeLabel(type)) + " de " + AsfByteCount(Stated(length)) + " (" + IntToStr(expected) +
                             " attendus) à " + HexOffset(at));
    }
    switch (type) {
        case 0: {  // UTF-16LE text
            CheckAsfStringLength(problems, at, Stated(length));
            std::string text = ReadAsfString(file, length);
            attribute.SetText("value", text);
            return text;
        }
        case 1:  // byte array
            SetBinary(attribute, at, length);
            return ReadField(file, length, fmHexPacked);
        case 2: {  // BOOL
            const bool v = ReadNumber(file, length, fmHexRev) != 0;
            attribute.SetBool("value", v);
            return v ? "OUI" : "NON";
        }
        case 3: {  // DWORD, signed as the 32-bit conversion gives it
            const int32_t v = ReadNumber(file, length, fmHexRev);
            attribute.Set("value", static_cast<uint32_t>(v));
            return IntToStr(v);
        }
        case 6:
            if (types == AsfValueTypes::MetadataLibrary) {  // GUID, shown like a byte array
                const std::string hex = ReadField(file, length, fmHex);
                if (length == 16)
                    attribute.SetText("value", AsfGuidString(hex));
                else
                    SetBinary(attribute, at, length);
                return PackedDigits(hex);
            }
            [[fallthrough]];
        default: {  // QWORD, WORD and unknown types: the digits, most significant first
            std::string digits = ReadField(file, length, fmHexRev);
            if (type == 4 || type == 5)
                SetDigits(attribute, digits, at, length);
            else
                SetBinary(attribute, at, length);
            return digits;
        }
    }
}

std::string ReadNamedAsfValue(TForm1& form, std::string_view name, int32_t type, int32_t length,
                              AsfValueTypes types, Fact& attribute, AsfValueProblems& problems) {
    std::string cover;
    WmPictureHead head;
    if (type == 1 && name == "WM/Picture" && ReadWmPicture(form, length, cover, &head)) {
        attribute.Set("type_id", type);
        attribute.SetText("type", "binary");
        Fact& v = attribute.AddObject("value");
        v.SetText("mime", head.mime);
        v.Set("picture_type", head.pictureType);
        v.SetText("description", head.description);
        v.Set("offset", head.dataOffset);
        v.Set("size", head.dataLength);
        return cover;
    }
    return ReadAsfValue(form.InputFile, type, length, types, attribute, problems);
}

int32_t BeginValueList(TForm1& form, std::string_view objectName, std::string_view title) {
    form.Memo2.Add(objectName);
    form.Memo1.Add(title);
    form.Memo1.Add(" ");
    const int32_t count = ReadNumber(form.InputFile, 2, fmHexRev);
    form.Memo1.Add("Nombre d'info = " + IntToStr(count));
    return count;
}

}  // namespace sondeur
