// The 128-byte ID3v1 / ID3v1.1 tag at the end of the file, into Memo1.
#include "mp3/Genres.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// A field ends at its first zero byte; what follows it is not text.
std::string FieldText(std::string_view bytes) { return KeptText(bytes.substr(0, bytes.find('\0'))); }
}  // namespace

void TForm1::ReadId3v1Tag() {
    Memo1.Clear();
    // A file shorter than the tag fails here on the negative seek.
    InputFile.Seek(static_cast<int64_t>(InputFile.Size()) - 128);
    if (ReadField(InputFile, 3, fmText) != "TAG") {
        Memo1.Add("Pas de tag ID3v1");
        return;
    }
    Memo1.Add("Titre: " + FieldText(ReadField(InputFile, 30, fmBytes)));
    Memo1.Add("Artiste: " + FieldText(ReadField(InputFile, 30, fmBytes)));
    Memo1.Add("Album: " + FieldText(ReadField(InputFile, 30, fmBytes)));
    Memo1.Add("Année: " + FieldText(ReadField(InputFile, 4, fmBytes)));

    // 28 bytes of comment, then a zero and the track number (ID3v1.1), or
    // two more bytes of comment.
    const std::string comment = ReadField(InputFile, 30, fmBytes);
    if (comment[28] == 0 && comment[29] != 0) Memo1.Add("Piste: " + IntToStr(static_cast<uint8_t>(comment[29])));
    // With a track number the zero before it ends the comment.
    Memo1.Add("Commentaire: " + FieldText(comment));

    const int32_t g = HexToInt(ReadField(InputFile, 1, fmHexPacked));
    if (g <= 191)
        Memo1.Add("Genre: " + std::string(GenreNames[static_cast<size_t>(g)]));
    else
        Memo1.Add("Genre: [" + IntToStr(g) + "]");
}

}  // namespace sondeur
