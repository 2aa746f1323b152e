// The Extended Content Description object: named values of six types, into
// the left pane, with the encoding time as a date and an ID3 tag's picture.
#include "asf/AsfValues.h"
#include "asf/HexText.h"
#include "pictures/PictureFrames.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// An ID3v2 tag header (10 bytes), an APIC frame header (10) and its text
// encoding byte, before the picture's MIME type.
constexpr int32_t kId3PictureLead = 21;
}  // namespace

void TForm1::descripcontenuetendu() {
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& f = AsfStructure(*this, "extended_content_description", AsfShape::Merged, false, scratch, object);
    AddAsfTagKind(*this, object.offset);
    AsfValueProblems problems(Facts);
    const int32_t count = BeginValueList(*this, " Description Contenue étendu", "Description Contenue étendu");
    if (!f.Find("count")) f.Set("count", count);
    Fact* list = f.Find("attributes");
    if (!list) list = &f.AddArray("attributes");
    for (int32_t i = 0; i < count; ++i) {
        const int64_t start = InputFile.Position();
        Fact spare = Fact::Object();
        Fact* listed = PushListed(Facts, *list, "des attributs Extended Content Description", start);
        Fact& a = listed ? *listed : spare;
        a.Set("offset", start);
        const int32_t nameLength = ReadNumber(InputFile, 2, fmHexRev);
        CheckAsfStringLength(problems, start + 2, nameLength);
        const std::string name = ReadAsfString(InputFile, nameLength);
        a.SetText("name", name);
        std::string line = name + " : ";
        const int32_t type = ReadNumber(InputFile, 2, fmHexRev);
        line = IntToStr(type) + " : " + line;
        const int32_t length = ReadNumber(InputFile, 2, fmHexRev);
        a.Set("size", int64_t{6} + nameLength + length);
        CheckAsfInside(problems, object, start, InputFile.Position() + length, "l'attribut " + name);

        if (line == "1 : ID3 : " && length > 100) {
            // A whole ID3v2 tag as a byte array: its APIC frame's picture is shown.
            a.Set("type_id", type);
            a.SetText("type", "binary");
            Fact& v = a.AddObject("value");
            v.Set("offset", InputFile.Position());
            v.Set("size", length);
            const std::string lead = ReadField(InputFile, kId3PictureLead, fmText);
            if (lead.rfind("ID3", 0) == 0 && lead.find("HSAPIC") != std::string::npos) {
                std::string picture;
                ReadAsfPicture(*this, length - kId3PictureLead, picture);
                line += picture;
            } else {
                line += "???? " + lead + ReadField(InputFile, length - kId3PictureLead, fmHexPacked);
            }
        } else {
            line += ReadNamedAsfValue(*this, name, type, length, AsfValueTypes::ExtendedContent, a, problems);
        }

        // Only a one-digit type puts the name at the fifth character, and the
        // value (a QWORD's 16 digits) at the 23rd.
        if (CharPos("WM/EncodingTime", line) == 5)
            line += "\r\n      = " + FormatHexDate(HexSubtract(CharCopy(line, 23, 20), Epoch1899Offset), host);
        if (name == "WM/EncodingTime" && type == 4)
            if (const Fact* v = a.Find("value"); v && v->kind() == Fact::Kind::Int && v->AsInt() != 0)
                if (auto date = IsoDateFrom1601(static_cast<uint64_t>(v->AsInt()))) a.SetText("date", *date);
        Memo1.Add(line);
    }
    Memo1.Add(AsfShortRule);
}

}  // namespace sondeur
