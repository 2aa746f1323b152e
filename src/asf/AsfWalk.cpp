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
// half is not zero.
bool ReadObjectSize(TInputFile& file, int32_t& size) {
    try {
        size = ReadNumber(file, 8, fmHexRev);
        return true;
    } catch (const IoError&) {
    } catch (const ConvertError&) {
    }
    return false;
}

}  // namespace

void TForm1::DumpFileTail() {
    Memo2.Add("========Trouvé en fin de fichier========");
    const int64_t rest = std::max<int64_t>(0, InputFile.Size() - InputFile.Position());
    // One addition, however long: the pane splits it at the CR and LF it keeps.
    Memo2.Add(ReadField(InputFile, static_cast<int32_t>(rest), fmText));
}

// The walk proper, from the header's GUID on.
void TForm1::WalkAsfObjects() {
    // Whatever the first GUID, the first 30 bytes are taken as the header.
    const std::string header = ReadField(InputFile, 16, fmHex);
    if (header != AsfHeaderObjectGuid) {
        Memo1.Add("Type de WMA incorrecte | " + header);
        Facts.AddProblem("asf_not_asf", Severity::Error, 0,
                         "le fichier ne commence pas par l'en-tête ASF mais par " + AsfGuidString(header));
    }

    int32_t headerSize = 0;
    if (!ReadObjectSize(InputFile, headerSize)) {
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
        int32_t size = 0;
        if (!ReadObjectSize(InputFile, size)) {
            RecordAsfBadSize(*this, "asf_bad_object_size", p,
                             "taille de l'objet à " + AsfHex(p) +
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
    InputFileCloser closer(InputFile);
    const bool wma = UpperCase(ExtensionOf(path)) == ".WMA";
    Label1.Caption = wma ? "Tag WMA" : "Tag WMV";
    Label2.Caption = wma ? "GUID WMA" : "GUID WMV";
    Label3.Caption = wma ? "Audio WMA" : "Audio WMV";

    AsfSummaryScope summary(*this);
    try {
        WalkAsfObjects();
    } catch (const std::exception& e) {
        RecordAsfFailure(*this, e);
        throw;
    }
}

}  // namespace sondeur
