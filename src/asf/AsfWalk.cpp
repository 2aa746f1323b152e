// The walk over the objects of an ASF file. The header's objects and the
// top-level objects after it (data, indexes) form one chain for it, driven
// by the object sizes and the file size alone.
#include <algorithm>

#include "asf/AsfFacts.h"
#include "asf/GuidCatalogue.h"
#include "asf/ObjectChain.h"
#include "io/ReadField.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

const AsfReaderRow kTopLevelReaders[] = {
    {AsfContentDescriptionGuid, &TForm1::descripcontenu},
    {AsfExtendedContentDescriptionGuid, &TForm1::descripcontenuetendu},
    {AsfFilePropertiesGuid, &TForm1::fileproperties},
    {AsfCodecListGuid, &TForm1::codeclist},
    {AsfHeaderExtensionGuid, &TForm1::headerextension},
};

// An object's 64-bit size, or false when the file ends within it or its upper
// half is not zero. A size past 7FFFFFFF is taken as it is when the object
// still ends within the file, which only a file of more than 2 GiB allows (a
// Data object of several GiB); otherwise it is the 32-bit pattern it has
// always been, upper half zero, and the chain stops on it as before.
bool ReadObjectSize(TInputFile& file, int64_t& size) {
    const int64_t start = file.Position() - 16;
    try {
        const int64_t wide = ReadNumber64(file);
        if (wide > INT32_MAX && wide <= file.Size() - start) {
            size = wide;
            return true;
        }
        if (wide >> 32 == 0) {
            size = static_cast<int32_t>(static_cast<uint32_t>(wide));
            return true;
        }
    } catch (const IoError&) {
    } catch (const ConvertError&) {
    }
    return false;
}

}  // namespace

void TForm1::DumpFileTail() {
    Memo2.Add("========Trouvé en fin de fichier========");
    // One addition, however long: the pane splits it at the CR and LF it
    // keeps. Past 2 GiB it stops, as one field cannot hold more.
    const int64_t rest = std::clamp<int64_t>(InputFile.Size() - InputFile.Position(), 0, INT32_MAX);
    Memo2.Add(ReadField(InputFile, static_cast<int32_t>(rest), fmText));
}

// The walk proper, from the header's GUID on.
void TForm1::WalkAsfObjects(bool wma) {
    // Whatever the first GUID, the first 30 bytes are taken as the header.
    // A file too short for it fails here, before the captions change.
    const std::string header = ReadField(InputFile, 16, fmHex);
    if (header != AsfHeaderObjectGuid) {
        Memo1.Add("Type de WMA incorrecte | " + header);
        Facts.AddProblem("asf_not_asf", 0,
                         "le fichier ne commence pas par l'en-tête ASF mais par " + AsfGuidString(header));
    }
    Label1.Caption = wma ? "Tag WMA" : "Tag WMV";
    Label2.Caption = wma ? "GUID WMA" : "GUID WMV";
    Label3.Caption = wma ? "Audio WMA" : "Audio WMV";

    int64_t headerSize = 0;
    if (!ReadObjectSize(InputFile, headerSize) || headerSize > INT32_MAX) {
        RecordAsfBadSize(*this, "asf_bad_header_size", 16,
                         "taille de l'en-tête illisible ou de 4 Go ou plus : les objets ne sont pas décrits");
        host.ShowMessage("Fichier trop long ou erreur dans taille la taille de l'entête");
        InputFile.Seek(0);
        DumpFileTail();
        return;
    }
    // Object count and two reserved bytes: the sizes drive the walk, the
    // facts compare the count.
    RecordAsfHeader(*this, header, headerSize, ReadField(InputFile, 6, fmHex));
    int64_t p = InputFile.Position();
    Memo2.Add(header + ": " + IntToHex(headerSize, 6));
    Memo2.Add(" ASF Header Object");

    // A GUID is read before the position is ever tested: a header with
    // nothing after it fails on that read.
    do {
        const std::string guid = ReadField(InputFile, 16, fmHex);
        int64_t size = 0;
        if (!ReadObjectSize(InputFile, size)) {
            RecordAsfBadSize(*this, "asf_bad_object_size", p,
                             "taille de l'objet à " + HexOffset(p) +
                                 " illisible ou de 4 Go ou plus : la suite n'est pas décrite");
            host.ShowMessage("erreur dans taille la taille du bloc ou absence de bloc");
            InputFile.Seek(p);
            DumpFileTail();
            return;
        }
        const auto end = AsfObjectEnd(*this, p, size, headerSize);
        if (!end) return;
        const int64_t start = p;
        p = *end;
        Memo2.Add(guid + ": " + IntToHex(p, 6));
        RecordAsfObject(*this, guid, start, size, start < headerSize ? headerSize : InputFile.Size());
        if (guid == AsfStreamPropertiesGuid) ReadAsfStreamProperties(*this, start, size);
        RunAsfReaders(*this, kTopLevelReaders, guid);
        WriteAsfGuidName(guid);
        InputFile.Seek(p);
    } while (InputFile.Position() < InputFile.Size());
}

void TForm1::traitementWMA(const std::string& path) {
    if (!OpenInputFile(path)) return;
    BeginAnalysis(path);
    InputFileCloser closer(InputFile, KeepInputOpen);
    const bool wma = UpperCase(ExtensionOf(path)) == ".WMA";

    AsfSummaryScope summary(*this);
    try {
        WalkAsfObjects(wma);
    } catch (const std::exception& e) {
        RecordAsfFailure(*this, e);
        throw;
    }
}

}  // namespace sondeur
