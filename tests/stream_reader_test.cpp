// How the stream walk gets its bytes: on the analysis's own reader when a
// front end keeps it open (the file opened once), and in wide sequential fills.
#include <gtest/gtest.h>

#include <filesystem>

#include "stream/StreamWalk.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// The walk on the reader that the analysis kept open says what a walk on a
// reader of its own says, for every real file of the tests and for ASF.
TEST(StreamReader, TheWalkOnTheAnalysisReaderIsTheWalkOnItsOwn) {
    int walked = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(SONDEUR_TEST_DATA)) {
        const std::string path = e.path().string();
        if (!e.is_regular_file() || !AcceptedExtension(path)) continue;
        Analysis a;
        a.form.KeepInputOpen = true;
        a.open(path);
        if (!a.form.InputFile.IsOpen()) continue;  // refused before it was opened
        const StreamOrigin origin = StreamOriginOf(a.form);
        const std::optional<StreamSummary> own = AnalyseStream(path, origin);
        const std::optional<StreamSummary> kept = AnalyseStream(a.form.InputFile, path, origin);
        EXPECT_EQ(StreamStatusLine(kept), StreamStatusLine(own)) << path;
        EXPECT_EQ(kept.has_value(), own.has_value()) << path;
        if (kept && own) {
            EXPECT_EQ(kept->samples, own->samples) << path;
            EXPECT_EQ(kept->streamOffset, own->streamOffset) << path;
            EXPECT_EQ(kept->walkEnd, own->walkEnd) << path;
            EXPECT_EQ(kept->junkBytes, own->junkBytes) << path;
        }
        ++walked;
    }
    EXPECT_GE(walked, 30);
}

// A form that keeps its reader open holds the file analysed until the next
// one, and never a file before it: a file refused or gone leaves it closed,
// so that a walk after it cannot read the file before.
TEST(StreamReader, AKeptReaderHoldsOnlyTheFileJustAnalysed) {
    TempDir dir;
    const std::string good = dir.write("a.mp3", Id3v2File(Id3v2Tag(3, Frame3("TIT2", Bytes{0}.text("a")))));
    struct Case {
        std::string next;
        bool open;
    };
    const Case cases[] = {
        {dir.write("b.mp3", Id3v2File(Id3v2Tag(3, Frame3("TIT2", Bytes{0}.text("b"))))), true},
        {dir.write("c.ogg", Bytes().zeros(100)), false},
        {dir.path() + "/absent.mp3", false},
    };
    for (const Case& c : cases) {
        Analysis a;
        a.form.KeepInputOpen = true;
        a.open(good);
        ASSERT_TRUE(a.form.InputFile.IsOpen()) << c.next;
        a.open(c.next);
        EXPECT_EQ(a.form.InputFile.IsOpen(), c.open) << c.next;
        if (c.open) {
            EXPECT_EQ(a.form.InputFile.Size(), static_cast<int64_t>(std::filesystem::file_size(c.next)));
        }
    }
    // By default the reader closes with the analysis, as before.
    Analysis plain;
    plain.open(good);
    EXPECT_FALSE(plain.form.InputFile.IsOpen());
}

// Sequential reading in one wide buffer gives the bytes the blocks give, at
// every position, forward, back and across the buffer's end.
TEST(StreamReader, WideFillsReadTheBytesTheBlocksRead) {
    Bytes b;
    for (int64_t i = 0; i < 700000; ++i) b.u8(static_cast<uint8_t>(i * 7 + i / 509));
    TempDir dir;
    const std::string path = dir.write("f.mp3", b);
    TInputFile wide, blocks;
    wide.Open(path);
    blocks.Open(path);
    wide.Advise(TInputFile::Access::Sequential);
    blocks.Advise(TInputFile::Access::Random);
    for (int64_t i = 0; i < static_cast<int64_t>(b.size()); i += 3) {
        wide.Seek(i);
        ASSERT_EQ(wide.ReadByte(), b.data()[static_cast<size_t>(i)]) << i;
    }
    for (int64_t at : {int64_t{699990}, int64_t{0}, int64_t{196607}, int64_t{4096}, int64_t{400001}}) {
        for (TInputFile* f : {&wide, &blocks}) {
            f->Seek(at);
            uint8_t got[10];
            f->Read(got, 10);
            for (int k = 0; k < 10; ++k) EXPECT_EQ(got[k], b.data()[static_cast<size_t>(at + k)]) << at << " " << k;
            f->Seek(at);
            f->SkipToByte(0x42);
        }
        EXPECT_EQ(wide.Position(), blocks.Position()) << at;
    }
    // Every byte read once in order costs the file's size, in fewer reads than the blocks take.
    TInputFile again;
    again.Open(path);
    again.Advise(TInputFile::Access::Sequential);
    for (int64_t i = 0; i < static_cast<int64_t>(b.size()); ++i) again.ReadByte();
    EXPECT_EQ(again.BytesFetched(), static_cast<int64_t>(b.size()));
    EXPECT_THROW(again.ReadByte(), IoError);
}

// A reader that trails the walk (the music CRC) takes the bytes it wants
// from the buffer: the pages it keeps come along into the next fill, so no
// byte is fetched twice, up to the bytes a fill keeps; farther behind, it
// reads them apart, the walk's reads untouched. Either way, the file's bytes.
TEST(StreamReader, ATrailingReaderGetsItsBytesFromTheFills) {
    Bytes b;
    for (int64_t i = 0; i < 700000; ++i) b.u8(static_cast<uint8_t>(i * 13 + i / 251));
    TempDir dir;
    const std::string path = dir.write("f.mp3", b);
    const int64_t size = static_cast<int64_t>(b.size());
    struct Case {
        int64_t behind;  // bytes between the walk and the reader that trails it
        bool apart;      // whether it must read some bytes apart
    } const cases[] = {{0, false}, {417, false}, {20 * 417, false}, {TInputFile::kKeptBytes - 2 * 4096, false},
                       {TInputFile::kKeptBytes + 4096, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behind);
        TInputFile f;
        f.Open(path);
        f.Advise(TInputFile::Access::Sequential);
        int64_t at = 0, apart = 0;
        std::vector<uint8_t> got, tmp(1 << 16);
        auto trail = [&](int64_t to) {
            while (at < to) {
                int32_t n = static_cast<int32_t>(std::min<int64_t>(to - at, 1 << 16));
                const uint8_t* p = f.Buffered(at, n);
                if (!p) {
                    f.ReadApart(at, tmp.data(), n);
                    p = tmp.data();
                    apart += n;
                }
                got.insert(got.end(), p, p + n);
                at += n;
            }
            f.Keep(at);
        };
        for (int64_t walk = 0; walk < size; walk += 417) {
            f.Seek(walk);
            f.ReadByte();
            trail(std::max<int64_t>(0, walk - c.behind));
        }
        trail(size);
        ASSERT_EQ(got, b.data());
        EXPECT_EQ(apart > 0, c.apart);
        EXPECT_EQ(f.BytesFetched(), size + apart);
    }
    TInputFile f;
    f.Open(path);
    uint8_t tmp[4];
    EXPECT_THROW(f.ReadApart(size - 3, tmp, 4), IoError);
}

}  // namespace
