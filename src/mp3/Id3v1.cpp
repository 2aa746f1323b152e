// The 128-byte ID3v1 / ID3v1.1 tag at the end of the file, into Memo1.
#include "mp3/Genres.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

void TForm1::ReadId3v1Tag() {
    Memo1.Clear();
    // A file shorter than the tag fails here on the negative seek.
    InputFile.Seek(static_cast<int64_t>(InputFile.Size()) - 128);
    if (ReadField(InputFile, 3, fmText) != "TAG") {
        Memo1.Add("Pas de tag ID3v1");
        return;
    }
    Memo1.Add("Titre: " + ReadField(InputFile, 30, fmText));
    Memo1.Add("Artiste: " + ReadField(InputFile, 30, fmText));
    Memo1.Add("Album: " + ReadField(InputFile, 30, fmText));
    Memo1.Add("Année: " + ReadField(InputFile, 4, fmText));

    std::string comment = ReadField(InputFile, 28, fmText);
    const std::string z = ReadField(InputFile, 1, fmHexPacked);
    const std::string t = ReadField(InputFile, 1, fmHexPacked);
    if (z.empty() && !t.empty()) {
        Memo1.Add("Piste: " + IntToStr(HexToInt(t)));
    } else if (!z.empty()) {
        // The last two comment bytes, unfiltered.
        AppendCp1252(comment, static_cast<uint8_t>(HexToInt(z)));
        if (!t.empty()) AppendCp1252(comment, static_cast<uint8_t>(HexToInt(t)));
    }
    Memo1.Add("Commentaire: " + comment);

    const int32_t g = HexToInt(ReadField(InputFile, 1, fmHexPacked));
    if (g <= 191)
        Memo1.Add("Genre: " + std::string(GenreNames[static_cast<size_t>(g)]));
    else
        Memo1.Add("Genre: [" + IntToStr(g) + "]");
}

}  // namespace sondeur
