// The Content Description object: title, author, copyright, description and
// rating, into the left pane.
#include <array>
#include <string_view>

#include "asf/AsfFacts.h"
#include "asf/AsfValues.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
struct Field {
    std::string_view label;
    std::string_view key;
    std::optional<std::string> Summary::*summary;  // or none
};

// In the order of the five lengths and of the strings after them.
constexpr std::array<Field, 5> kFields = {{
    {"Titre : ", "title", &Summary::title},
    {"Auteur : ", "author", &Summary::artist},
    {"Copyright : ", "copyright", nullptr},
    {"Descrition : ", "description", &Summary::comment},
    {"Rating : ", "rating", nullptr},
}};
}  // namespace

void TForm1::descripcontenu() {
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& f = AsfStructure(*this, "content_description", AsfShape::Single, false, scratch, object);
    AddAsfTagKind(*this, object.offset);
    AsfValueProblems problems(Facts);
    Memo2.Add(" Description Contenue");
    Memo1.Add("Description Contenue");
    Memo1.Add(" ");
    // The five 16-bit lengths come in one read, each then taken little-endian.
    const std::string lengths = ReadField(InputFile, 10, fmHex);
    for (size_t i = 0; i < kFields.size(); ++i) {
        const std::string_view digits(lengths.data() + 4 * i, 4);
        const int32_t length = HexToInt(std::string("0") + std::string(digits.substr(2, 2)) +
                                        std::string(digits.substr(0, 2)));
        if (length == 0) continue;
        const int64_t at = InputFile.Position();
        CheckAsfStringLength(problems, at, length);
        CheckAsfInside(problems, object, at, at + length, "la chaîne " + std::string(kFields[i].key));
        const std::string text = ReadAsfString(InputFile, length);
        // A string of its terminator alone is no value: left out of the facts.
        if (!text.empty()) f.SetText(kFields[i].key, text);
        if (kFields[i].summary) Facts.OfferText(kFields[i].summary, TagSource::AsfContent, text);
        Memo1.Add(std::string(kFields[i].label) + text);
    }
    Memo1.Add(AsfShortRule);
}

}  // namespace sondeur
