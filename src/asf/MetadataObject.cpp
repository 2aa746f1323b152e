// The Metadata Object of the Header Extension, for the facts alone: the
// per-stream values that no pane shows (ffmpeg's aspect ratio, a value that
// mutagen gives one stream). Read within the object and the file, it never
// fails the walk.
#include "asf/AsfFacts.h"
#include "asf/AsfValues.h"
#include "io/ReadField.h"

namespace sondeur {

namespace {

constexpr int64_t kRecordHead = 12;  // reserved, stream, name length, type, data length

uint32_t U16(TInputFile& f) { return static_cast<uint32_t>(ReadNumber(f, 2, fmHexRev)) & 0xFFFF; }

void ReadRecords(TForm1& form, int64_t offset, int64_t size) {
    TInputFile& file = form.InputFile;
    Fact scratch = Fact::Object();
    AsfBounds object;
    Fact& f = AsfStructure(form, "metadata", AsfShape::Merged, true, scratch, object);
    if (&f == &scratch) return;
    const int64_t end = std::min<int64_t>(offset + size, file.Size());
    const int64_t body = offset + 24;
    if (end - body < 2) return;
    file.Seek(body);
    const uint32_t count = U16(file);
    if (!f.Find("count")) f.Set("count", count);
    Fact* list = f.Find("attributes");
    if (!list) list = &f.AddArray("attributes");
    AsfValueProblems problems(form.Facts);
    for (uint32_t i = 0; i < count; ++i) {
        const int64_t start = file.Position();
        if (start + kRecordHead > end) {
            CheckAsfInside(problems, object, start, start + kRecordHead, "l'enregistrement");
            return;
        }
        // A record that runs past the object keeps its head, not its name and value.
        Fact* a = PushListed(form.Facts, *list, "des attributs Metadata", start);
        if (!a) return;
        a->Set("offset", start);
        U16(file);  // reserved
        a->Set("stream_number", U16(file));
        const uint32_t nameLength = U16(file);
        const int32_t type = static_cast<int32_t>(U16(file));
        const auto dataLength = static_cast<uint32_t>(ReadNumber(file, 4, fmHexRev));
        a->Set("size", kRecordHead + nameLength + dataLength);
        const int64_t recordEnd = file.Position() + nameLength + dataLength;
        if (recordEnd > end) {
            CheckAsfInside(problems, object, start, recordEnd, "l'enregistrement");
            return;
        }
        CheckAsfStringLength(problems, file.Position(), nameLength);
        a->SetText("name", ReadAsfString(file, static_cast<int32_t>(nameLength)));
        ReadAsfValue(file, type, static_cast<int32_t>(dataLength), AsfValueTypes::MetadataLibrary, *a, problems);
    }
}

}  // namespace

void ReadAsfMetadata(TForm1& form, int64_t offset, int64_t size) { ReadFactsOnly(form, offset, size, ReadRecords); }

}  // namespace sondeur
