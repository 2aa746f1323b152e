// The frames of an ID3v2 tag at the start of the file, one line each, into Memo2.
#include <charconv>

#include "mp3/Genres.h"
#include "pictures/PictureFrames.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

// A synchsafe size: seven bits a byte, big-endian. A byte with its top bit
// set (which a synchsafe byte never has) still counts whole.
int32_t ReadSynchsafe(TInputFile& file) {
    const std::string hex = ReadField(file, 4, fmHex);
    int32_t value = 0;
    for (size_t i = 0; i < 8; i += 2) value = value * 128 + HexToInt(hex.substr(i, 2));
    return value;
}

// "(17)..." gets " -- Rock". A number that does not read, or lies outside
// the genre table, leaves the value as it was.
void NameGenre(std::string& value) {
    if (value.empty() || value[0] != '(') return;
    const size_t close = value.find(')');
    if (close == std::string::npos) return;
    const char* first = value.data() + 1;
    const char* last = value.data() + close;
    if (first != last && *first == '+') ++first;
    int32_t g = 0;
    const auto [end, ec] = std::from_chars(first, last, g);
    if (ec != std::errc() || end != last) return;
    if (g >= 0 && g < static_cast<int32_t>(GenreNames.size()))
        value += " -- " + std::string(GenreNames[static_cast<size_t>(g)]);
}

struct FrameLayout {
    int32_t idLength;
    const char* picture;
    const char* genre;
};

}  // namespace

void TForm1::ListId3v2Frames() {
    if (ReadField(InputFile, 3, fmText) != "ID3") {
        Memo2.SetText("Pas de tag ID3v2");
        return;
    }
    const int32_t version = ReadNumber(InputFile, 1, fmHex);
    Memo2.SetText("Tag version \"0" + IntToStr(version) + "\"");

    InputFile.Seek(6);
    const int32_t tagSize = ReadSynchsafe(InputFile);
    Memo2.Add("Longueur Tag : " + IntToHex(tagSize, 6) + "(" + IntToStr(tagSize) + ",d)");

    if (version >= 2 && version <= 4) {
        Id3v2Version = version;
        const FrameLayout layout = version == 2 ? FrameLayout{3, "PIC", "TCO"} : FrameLayout{4, "APIC", "TCON"};
        // Every pass reads a frame header at the least, so the walk moves
        // forward until an identifier is not a capital letter or the file ends.
        std::string id = ReadField(InputFile, layout.idLength, fmText);
        do {
            int32_t size;
            if (version == 2) {
                size = ReadNumber(InputFile, 3, fmHex);
            } else {
                size = version == 3 ? ReadNumber(InputFile, 4, fmHex) : ReadSynchsafe(InputFile);
                ReadField(InputFile, 2, fmHex);  // flags
            }

            std::string value;
            const bool picture = id == layout.picture;
            if (picture) {
                if (PictureSeen) host.ShowMessage("OK");
                PictureSeen = true;
                ReadApicFrame(*this, size, value);
            } else {
                value = ReadField(InputFile, size, fmText);
            }
            AudioSearchStart = InputFile.Position();

            if (id == layout.genre) NameGenre(value);
            if (picture)
                value = "Taille de image : " + IntToStr(size) + "\r\n           Type de image : " + value;
            Memo2.Add(id + " : " + value);

            id = ReadField(InputFile, layout.idLength, fmText);
        } while (!id.empty() && id[0] >= 'A' && id[0] <= 'Z');
    } else {
        Memo2.SetText("Version tag inconnu");
    }
    Memo2.Add("Fin des tags trouvée : " + IntToStr(InputFile.Position()));
}

}  // namespace sondeur
