// Where the tags lie against the audio: an ID3v2 tag that is not first, or
// after the audio, or whose size runs into the first frame; an ID3v1 tag
// that is not last, or before another. Read for the facts alone.
#include <algorithm>

#include "mp3/FrameHeader.h"
#include "mp3/TrailingTags.h"
#include "mp3/VbrHeaders.h"
#include "io/ReadField.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

constexpr int64_t kId3v1Size = 128;
// How far past the leading tag the search for another ID3v2 header goes
// when no frame header stops it first.
constexpr int64_t kLeadingSearch = 1 << 16;

uint32_t WordAt(TInputFile& file, int64_t pos) {
    file.Seek(pos);
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | file.ReadByte();
    return w;
}

// An ID3v2 header there: "ID3", a version of 2 to 4, and a synchsafe size.
bool Id3v2HeaderAt(TInputFile& file, int64_t pos) {
    if (pos < 0 || pos + 10 > file.Size()) return false;
    file.Seek(pos);
    uint8_t h[10];
    file.Read(h, 10);
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] < 2 || h[3] > 4 || h[4] == 0xFF) return false;
    return std::none_of(h + 6, h + 10, [](uint8_t b) { return b & 0x80; });
}

// The frame whose header is at `pos` is followed by another of the same
// version, layer and rate: a stream starts there, not a chance sync.
bool FramesFollow(TInputFile& file, int64_t pos) {
    if (pos + 4 > file.Size()) return false;
    const auto h = DecodeFrameHeader(WordAt(file, pos));
    if (!h || h->bitrateIndex == 0) return false;
    const int64_t next = pos + FrameLength(FrameShapes[h->layerIndex], BitrateOf(*h), SampleRateOf(*h), h->padding);
    if (next + 4 > file.Size()) return next == file.Size();
    const auto n = DecodeFrameHeader(WordAt(file, next));
    return n && n->version == h->version && n->layer == h->layer && n->sampleRateIndex == h->sampleRateIndex;
}

int64_t MemberOf(const Fact& f, std::string_view key) {
    const Fact* v = f.Find(key);
    return v && v->kind() == Fact::Kind::Int ? v->AsInt() : 0;
}

// A tag listed for the facts alone: the panes and the analysis's state as they were.
class FactsOnlyRun {
public:
    explicit FactsOnlyRun(TForm1& form)
        : form_(form), memo1_(form.Memo1), memo2_(form.Memo2), memo3_(form.Memo3),
          searchStart_(form.AudioSearchStart), pictureSeen_(form.PictureSeen) {
        form.FactsOnly = true;
    }
    ~FactsOnlyRun() {
        form_.FactsOnly = false;
        form_.Memo1 = std::move(memo1_);
        form_.Memo2 = std::move(memo2_);
        form_.Memo3 = std::move(memo3_);
        form_.AudioSearchStart = searchStart_;
        form_.PictureSeen = pictureSeen_;
    }
    FactsOnlyRun(const FactsOnlyRun&) = delete;
    FactsOnlyRun& operator=(const FactsOnlyRun&) = delete;

private:
    TForm1& form_;
    TMemo memo1_, memo2_, memo3_;
    int64_t searchStart_;
    bool pictureSeen_;
};

}  // namespace

void TForm1::CheckTagPlacement() {
    const int64_t searchStart = AudioSearchStart;
    auto listId3v2 = [&](int64_t at) {
        const FactsOnlyRun quiet(*this);
        ListId3v2FramesAt(at);
    };
    try {
        TInputFile& file = InputFile;
        const int64_t size = file.Size();
        // The tag at the start, as listed.
        int64_t leadEnd = 0;
        if (const Fact* tags = Facts.fields.Find("id3v2"); tags && !tags->Empty())
            leadEnd = MemberOf(tags->Children().front(), "size");

        if (ShownHeaderPosition && leadEnd > 10 && *ShownHeaderPosition < leadEnd && leadEnd <= size &&
            FramesFollow(file, *ShownHeaderPosition))
            Facts.AddProblem("id3v2_size_into_audio", *ShownHeaderPosition,
                             "le tag ID3v2 annonce " + IntToStr(leadEnd) + " octets ; la première trame commence avant, à " +
                                 HexOffset(*ShownHeaderPosition));

        // Another ID3v2 tag between the start (or an unknown block) and the audio.
        const int64_t from = std::max<int64_t>(leadEnd, 1);
        const int64_t to = std::min(ShownHeaderPosition.value_or(size), from + kLeadingSearch);
        for (int64_t p = from; p + 10 <= to; ++p) {
            file.Seek(p);
            file.SkipToByte('I');
            p = file.Position();
            if (p + 10 > to) break;
            if (!Id3v2HeaderAt(file, p)) continue;
            // Right after the first: said as a second tag already.
            if (p != leadEnd) {
                Facts.AddProblem("id3v2_not_first", p,
                                 "un tag ID3v2 commence à " + HexOffset(p) + ", après " + IntToStr(p) +
                                     " octets qui ne sont pas un tag ID3v2");
                listId3v2(p);
            }
            break;
        }

        // The tags after the audio, from the last one back.
        const std::vector<TrailingTag> trailing = TrailingTagsOf(file, std::max(leadEnd, searchStart));
        const bool lastIsId3v1 = !trailing.empty() && trailing.front().kind == TrailingKind::Id3v1;
        for (size_t i = 0; i < trailing.size(); ++i) {
            const TrailingTag& t = trailing[i];
            if (t.kind == TrailingKind::Id3v2) {
                Facts.AddProblem("id3v2_after_audio", t.offset, Id3v2AfterAudioText(t.offset));
                listId3v2(t.offset);
            }
            if (t.kind != TrailingKind::Id3v1 || i == 0) continue;
            if (lastIsId3v1 && i == 1) {
                Facts.AddProblem("id3v1_several", t.offset,
                                 "un tag ID3v1 à " + HexOffset(t.offset) + " précède le dernier, à " +
                                     HexOffset(size - kId3v1Size) + " : seul le dernier est lu");
            } else {
                Facts.AddProblem("id3v1_not_last", t.offset,
                                 "un tag ID3v1 à " + HexOffset(t.offset) +
                                     " est suivi d'un autre tag : les lecteurs le cherchent dans les 128 derniers octets");
                if (!Facts.fields.Find("id3v1")) ListId3v1At(t.offset, nullptr);
            }
        }
    } catch (const std::exception&) {
        // A check that cannot read on leaves the facts as they stand.
    }
}

}  // namespace sondeur
