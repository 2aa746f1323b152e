// A failure stops the panes where the seed stopped them; the facts, which
// say what the file holds, read the rest of it with the same readers.
#include <algorithm>
#include <span>

#include "mp3/Id3v2Facts.h"
#include "form/Unit1.h"

namespace sondeur {

void TForm1::ReadRestForFacts(int failed) {
    // The panes keep the lines written before the failure, and only them.
    const TMemo kept1 = Memo1, kept2 = Memo2, kept3 = Memo3;
    // The stream walk compares its start with the header the pane shows: none.
    const std::optional<int64_t> shown = ShownHeaderPosition;
    if (failed == 0) {
        // The ID3v2 tag as far as it was listed.
        if (Fact* tags = Facts.fields.Find("id3v2"); tags && tags->Last())
            if (const Fact* size = tags->Last()->Find("tag_size"))
                FinishId3v2Tag(Facts, *tags->Last(), int64_t{10} + size->AsInt(), InputFile.Size());
    }
    using Reader = void (TForm1::*)();
    static constexpr Reader kAfter[] = {&TForm1::ReadId3v1Tag, &TForm1::LocateApeTag, &TForm1::AnalyseFrameHeader,
                                        &TForm1::CheckTagPlacement};
    const auto from = static_cast<size_t>(std::clamp(failed, 0, static_cast<int>(std::size(kAfter))));
    for (const Reader reader : std::span(kAfter).subspan(from)) {
        try {
            (this->*reader)();
        } catch (const std::exception&) {
            // What this reader found before failing stays; the next one reads on.
        }
    }
    Memo1 = kept1;
    Memo2 = kept2;
    Memo3 = kept3;
    ShownHeaderPosition = shown;
}

}  // namespace sondeur
