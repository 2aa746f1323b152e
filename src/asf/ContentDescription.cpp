// The Content Description object: title, author, copyright, description and
// rating, into the left pane.
#include <array>
#include <string_view>

#include "asf/AsfValues.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// In the order of the five lengths and of the strings after them.
constexpr std::array<std::string_view, 5> kLabels = {"Titre : ", "Auteur : ", "Copyright : ", "Descrition : ",
                                                     "Rating : "};
}  // namespace

void TForm1::descripcontenu() {
    Memo2.Add(" Description Contenue");
    Memo1.Add("Description Contenue");
    Memo1.Add(" ");
    // The five 16-bit lengths come in one read, each then taken little-endian.
    const std::string lengths = ReadField(InputFile, 10, fmHex);
    for (size_t i = 0; i < kLabels.size(); ++i) {
        const std::string_view digits(lengths.data() + 4 * i, 4);
        const int32_t length = HexToInt(std::string("0") + std::string(digits.substr(2, 2)) +
                                        std::string(digits.substr(0, 2)));
        if (length != 0) Memo1.Add(std::string(kLabels[i]) + ReadAsfString(InputFile, length));
    }
    Memo1.Add(AsfShortRule);
}

}  // namespace sondeur
