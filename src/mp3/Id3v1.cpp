// The 128-byte ID3v1 / ID3v1.1 tag at the end of the file, into Memo1.
#include <utility>

#include "mp3/Genres.h"
#include "mp3/OldText.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {
// A field ends at its first zero byte; what follows it is not text.
std::string_view FieldBytes(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }
std::string FieldText(std::string_view bytes, const CodePage& page) { return KeptText(FieldBytes(bytes), page); }

// The value for the facts: every character (FF is ÿ in Windows-1252), without
// the spaces that pad the field; nothing when only padding is left.
std::string FactText(std::string_view bytes, const CodePage& page) {
    std::string_view v = FieldBytes(bytes);
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    return DecodeText(v, TextEncoding::Cp1252, page, Breaks::Keep);
}

void SetFactText(Fact& f, std::string_view key, std::string text) {
    if (text.empty())
        f.SetNull(key);
    else
        f.SetText(key, std::move(text));
}
}  // namespace

void TForm1::ReadId3v1Tag() {
    Memo1.Clear();
    // A file shorter than the tag fails here on the negative seek.
    const int64_t at = static_cast<int64_t>(InputFile.Size()) - 128;
    InputFile.Seek(at);
    if (ReadField(InputFile, 3, fmText) != "TAG") {
        Memo1.Add("Pas de tag ID3v1");
        return;
    }
    ListId3v1At(at, &Memo1);
}

void TForm1::ListId3v1At(int64_t at, TMemo* pane) {
    InputFile.Seek(at + 3);
    auto line = [&](const std::string& text) {
        if (pane) pane->Add(text);
    };
    Fact& f = Facts.Structure("id3v1");
    f.Set("offset", at);
    f.Set("size", int64_t{128});
    auto field = [&](const char* label, const char* key, int32_t length, std::optional<std::string> Summary::*summary) {
        const int64_t offset = InputFile.Position();
        const std::string bytes = ReadField(InputFile, length, fmBytes);
        Facts.KeepOldText(std::string("ID3v1 ") + key, offset, FieldBytes(bytes));
        line(label + FieldText(bytes, Facts.TextPage()));
        std::string text = FactText(bytes, Facts.TextPage());
        Facts.OfferText(summary, TagSource::Id3v1, text);
        SetFactText(f, key, std::move(text));
    };
    field("Titre: ", "title", 30, &Summary::title);
    field("Artiste: ", "artist", 30, &Summary::artist);
    field("Album: ", "album", 30, &Summary::album);
    field("Année: ", "year", 4, &Summary::year);
    // 28 bytes of comment, then a zero and the track number (ID3v1.1), or
    // two more bytes of comment.
    const int64_t commentOffset = InputFile.Position();
    const std::string comment = ReadField(InputFile, 30, fmBytes);
    const bool v11 = comment[28] == 0 && comment[29] != 0;
    f.SetText("version", v11 ? "1.1" : "1.0");
    Facts.AddTagKind(v11 ? "ID3v1.1" : "ID3v1.0", at);
    if (v11) {
        const int32_t track = static_cast<uint8_t>(comment[29]);
        line("Piste: " + IntToStr(track));
        f.Set("track", track);
        Facts.OfferText(&Summary::track, TagSource::Id3v1, IntToStr(track));
    }
    // With a track number the zero before it ends the comment.
    Facts.KeepOldText("ID3v1 comment", commentOffset, FieldBytes(comment));
    line("Commentaire: " + FieldText(comment, Facts.TextPage()));
    std::string commentText = FactText(comment, Facts.TextPage());
    Facts.OfferText(&Summary::comment, TagSource::Id3v1, commentText);
    SetFactText(f, "comment", std::move(commentText));
    const int32_t g = HexToInt(ReadField(InputFile, 1, fmHexPacked));
    f.Set("genre", g);
    if (g <= 191) {
        line("Genre: " + std::string(GenreNames[static_cast<size_t>(g)]));
        const std::string name(StandardGenreName(static_cast<size_t>(g)));
        f.SetText("genre_name", name);
        // 255 is "no genre" by convention, and stays out of the summary.
        Facts.OfferText(&Summary::genre, TagSource::Id3v1, name);
    } else {
        line("Genre: [" + IntToStr(g) + "]");
        f.SetNull("genre_name");
    }
    CheckId3v1AgainstId3v2(Facts);
}

}  // namespace sondeur
