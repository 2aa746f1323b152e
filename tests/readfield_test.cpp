#include <gtest/gtest.h>

#include "io/ReadField.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

struct FileOf {
    TempDir dir;
    TInputFile file;
    explicit FileOf(const Bytes& b) { file.Open(dir.write("f.bin", b)); }
};

TEST(ReadField, ModesOnTheSameBytes) {
    struct Case { int mode; const char* expected; };
    for (const Case& c : {Case{fmHex, "00010002"}, Case{fmHexRev, "02000100"}, Case{fmHexPacked, "0102"},
                          Case{fmHexPackedRev, "0201"}, Case{fmText, ""}, Case{7, ""}}) {
        FileOf f(Bytes{0x00, 0x01, 0x00, 0x02});
        EXPECT_EQ(ReadField(f.file, 4, c.mode), c.expected) << "mode " << c.mode;
        EXPECT_EQ(f.file.Position(), 4) << "every mode consumes every byte";
    }
}

TEST(ReadField, TextKeepsPrintableCp1252AndBreaks) {
    FileOf f(Bytes{'T', 'I', 'T', 0x00, 0x0D, 0x0A, 0x09, 0xE9, 0xFE, 0xFF, 0x80, 0x1F, 0xFD});
    EXPECT_EQ(ReadField(f.file, 13, fmText), "TIT\r\né€ý");
}

TEST(ReadField, CountOfZeroOrLessReadsNothing) {
    FileOf f(Bytes{1, 2, 3});
    for (int mode = 0; mode <= 4; ++mode) {
        EXPECT_EQ(ReadField(f.file, 0, mode), "");
        EXPECT_EQ(ReadField(f.file, -5, mode), "");
    }
    EXPECT_EQ(f.file.Position(), 0);
}

TEST(ReadField, ReadPastTheEndFailsAfterConsumingWhatIsThere) {
    FileOf f(Bytes{'a', 'b', 'c', 'd'});
    f.file.Seek(2);
    EXPECT_THROW(ReadField(f.file, 3, fmText), IoError);
    EXPECT_EQ(f.file.Position(), 4);
    // A seek past the end is allowed; the read after it is not.
    f.file.Seek(100);
    EXPECT_TRUE(f.file.Eof());
    EXPECT_THROW(ReadField(f.file, 1, fmHex), IoError);
    EXPECT_THROW(f.file.Seek(-1), IoError);
}

TEST(ReadField, LittleEndianNumberThroughHexToInt) {
    FileOf f(Bytes{0x10, 0, 0, 0, 0x7F, 0x00});
    std::string digits = ReadField(f.file, 4, fmHexRev);
    EXPECT_EQ(digits, "00000010");
    EXPECT_EQ(HexToInt(digits), 16);
    EXPECT_EQ(ReadField(f.file, 1, fmHexPacked), "7F");
    EXPECT_EQ(ReadField(f.file, 1, fmHexPacked), "");
}

TEST(ReadNumber, EveryModeOnBytesWithZerosInside) {
    // 12 00 34: a zero byte inside counts in the plain modes and drops out of the packed ones.
    struct Case { int count; int mode; int32_t expected; };
    for (const Case& c : {Case{3, fmHex, 0x120034}, Case{3, fmHexRev, 0x340012}, Case{3, fmHexPacked, 0x1234},
                          Case{3, fmHexPackedRev, 0x3412}, Case{1, fmHex, 0x12}, Case{2, fmHexRev, 0x0012},
                          Case{4, fmHex, 0x120034FF}, Case{4, fmHexRev, -13369326}, Case{8, fmHexPacked, 0x1234FF},
                          Case{0, fmHex, 0}}) {
        FileOf f(Bytes{0x12, 0x00, 0x34, 0xFF, 0, 0, 0, 0});
        EXPECT_EQ(ReadNumber(f.file, c.count, c.mode), c.expected) << c.count << " bytes, mode " << c.mode;
        EXPECT_EQ(f.file.Position(), std::max(c.count, 0)) << c.count << " bytes, mode " << c.mode;
    }
}

TEST(ReadNumber, MoreThanThirtyTwoBitsOrPastTheEndFails) {
    {
        // Nine significant digits: no 32-bit number, said with the digits read.
        FileOf f(Bytes{0x01, 0x00, 0x00, 0x00, 0x00});
        try {
            ReadNumber(f.file, 5, fmHex);
            ADD_FAILURE() << "a number of 33 bits was read";
        } catch (const ConvertError& e) {
            EXPECT_NE(std::string(e.what()).find("0100000000"), std::string::npos) << e.what();
        }
        f.file.Seek(0);
        EXPECT_EQ(ReadNumber(f.file, 5, fmHexPacked), 1) << "packed, the zeros are not digits";
        f.file.Seek(0);
        EXPECT_EQ(ReadNumber(f.file, 5, fmHexRev), 1) << "reversed, they lead";
    }
    {
        FileOf f(Bytes{0xAB, 0xCD});
        f.file.Seek(1);
        EXPECT_THROW(ReadNumber(f.file, 4, fmHex), IoError);
        EXPECT_EQ(f.file.Position(), 2) << "what the file holds is consumed, then the read fails";
    }
}

TEST(ReadField, BufferBoundariesKeepPositions) {
    Bytes b;
    for (int i = 0; i < TInputFile::kBufferSize * 2 + 10; ++i) b.u8(static_cast<uint8_t>(i * 7));
    FileOf f(b);
    f.file.Seek(TInputFile::kBufferSize - 1);
    uint8_t first = static_cast<uint8_t>((TInputFile::kBufferSize - 1) * 7);
    uint8_t second = static_cast<uint8_t>(TInputFile::kBufferSize * 7);
    EXPECT_EQ(ReadField(f.file, 2, fmHex), IntToHex(first, 2) + IntToHex(second, 2));
    f.file.Seek(3);
    EXPECT_EQ(ReadField(f.file, 1, fmHex), IntToHex(21, 2));
}

// A long text comes out of the reader in pieces: characters at the pieces'
// and the buffer's edges are neither lost nor doubled.
TEST(ReadField, LongTextAcrossPiecesAndBuffers) {
    const int64_t k = TInputFile::kBufferSize;
    const int64_t start = k - 1000, length = 2500;
    Bytes b;
    b.zeros(static_cast<size_t>(start + length + 10));
    std::string expected;
    for (int64_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>('a' + i % 26);
        if (i == 1023 || i == 1024 || i == 1000 || i == 2047) c = 0xE9;  // é
        if (i == 1500) c = 0x00;                                         // not kept
        b[static_cast<size_t>(start + i)] = c;
        if (c == 0xE9) expected += "é";
        else if (c != 0x00) expected += static_cast<char>(c);
    }
    FileOf f(b);
    f.file.Seek(start);
    EXPECT_EQ(ReadField(f.file, static_cast<int32_t>(length), fmText), expected);
    EXPECT_EQ(f.file.Position(), start + length);
}

TEST(InputFile, SkipToByteStopsOnTheByteOrAtTheEnd) {
    const int64_t k = TInputFile::kBufferSize;
    Bytes b;
    b.zeros(static_cast<size_t>(k) * 2 + 100);
    b[10] = 0xFF;
    b[static_cast<size_t>(k) + 5] = 0xFF;  // in the second buffer
    FileOf f(b);
    struct Case { int64_t from, to; };
    for (const Case& c : {Case{0, 10}, Case{10, 10}, Case{11, k + 5}, Case{k - 1, k + 5}, Case{k + 6, 2 * k + 100},
                          Case{2 * k + 100, 2 * k + 100}, Case{2 * k + 500, 2 * k + 500}}) {
        f.file.Seek(c.from);
        f.file.SkipToByte(0xFF);
        EXPECT_EQ(f.file.Position(), c.to) << c.from;
    }
    f.file.Seek(11);
    f.file.SkipToByte(0xFF);
    EXPECT_EQ(f.file.ReadByte(), 0xFF);
}

TEST(InputFile, SkipToByteFollowedByPassesOverFfWithoutSync) {
    const int64_t k = TInputFile::kBufferSize;
    Bytes b;
    b.zeros(static_cast<size_t>(k) * 2 + 100);
    auto put = [&](int64_t at, uint8_t first, uint8_t second) {
        b[static_cast<size_t>(at)] = first;
        b[static_cast<size_t>(at) + 1] = second;
    };
    put(10, 0xFF, 0xDF);        // one of the three high bits missing: passed over
    put(20, 0xFF, 0xE0);        // a sync
    put(k - 1, 0xFF, 0xF0);     // a sync across the first buffer's end
    put(k + 50, 0xFF, 0x7F);
    put(k + 60, 0xFF, 0xFF);    // FF FF is a sync too
    put(k + 61, 0xFF, 0x00);
    b[b.size() - 1] = 0xFF;     // nothing follows: the caller sees it
    FileOf f(b);
    struct Case { int64_t from, to; };
    for (const Case& c : {Case{0, 20}, Case{20, 20}, Case{21, k - 1}, Case{k, k + 60}, Case{k + 61, 2 * k + 99},
                          Case{2 * k + 100, 2 * k + 100}, Case{2 * k + 500, 2 * k + 500}}) {
        f.file.Seek(c.from);
        f.file.SkipToByteFollowedBy(0xFF, 0xE0);
        EXPECT_EQ(f.file.Position(), c.to) << c.from;
    }
}

// Blocks of bytes are tested at once: a sync is found at every place of a
// block, behind FF bytes that do not start one.
TEST(InputFile, SkipToByteFollowedByFindsTheSyncAtEveryOffset) {
    for (int64_t at = 0; at < 140; ++at) {
        Bytes b;
        b.zeros(300);
        for (int64_t d = 0; d + 1 < at; d += 7) b[static_cast<size_t>(d)] = 0xFF;  // followed by 00
        b[static_cast<size_t>(at)] = 0xFF;
        b[static_cast<size_t>(at) + 1] = 0xE3;
        FileOf f(b);
        f.file.SkipToByteFollowedBy(0xFF, 0xE0);
        EXPECT_EQ(f.file.Position(), at);
    }
}

// The reader keeps the blocks it has read: going back to one, as the
// analysis does from the last bytes to those after the tags, asks nothing
// more of the kernel; a fill starts on its position's page.
TEST(InputFile, BlocksAlreadyReadAreNotReadAgain) {
    const int64_t page = TInputFile::kPage, size = 20 * page + 1000;
    Bytes b;
    for (int64_t i = 0; i < size; ++i) b.u8(static_cast<uint8_t>(i * 13 + i / 251));  // no period of a page
    FileOf f(b);
    f.file.Advise(TInputFile::Access::Random);
    struct Step { int64_t pos, fetchedAfter; };
    const auto byteAt = [](int64_t i) { return static_cast<uint8_t>(i * 13 + i / 251); };
    const Step steps[] = {{0, page}, {100, page}, {size - 128, page + 1000}, {size - 1000, page + 1000},
                          {size - 1100, 2 * page + 1000}, {page - 1, 2 * page + 1000}, {size - 1, 2 * page + 1000},
                          {size - page - 50, 2 * page + 1000}, {5 * page + 7, 3 * page + 1000},
                          {size - 2, 3 * page + 1000}};
    for (const Step& s : steps) {
        f.file.Seek(s.pos);
        EXPECT_EQ(f.file.ReadByte(), byteAt(s.pos)) << s.pos;
        EXPECT_EQ(f.file.BytesFetched(), s.fetchedAfter) << s.pos;
    }
    // A read across two kept blocks joins them; the block used longest ago
    // is the one replaced.
    f.file.Seek(size - 1050);
    std::vector<uint8_t> across(100);
    f.file.Read(across.data(), 100);
    for (int64_t i = 0; i < 100; ++i) EXPECT_EQ(across[static_cast<size_t>(i)], byteAt(size - 1050 + i)) << i;
    EXPECT_EQ(f.file.BytesFetched(), 3 * page + 1000);
    f.file.Seek(0);
    EXPECT_EQ(f.file.ReadByte(), byteAt(0));
    EXPECT_EQ(f.file.BytesFetched(), 4 * page + 1000);
    // A run from the front, as the stream walk's, keeps the last bytes even
    // when they were used longest ago: the walk ends on them.
    for (const Step& s : {Step{7 * page, 5 * page + 1000}, Step{8 * page, 7 * page + 1000},
                          Step{size - 1, 7 * page + 1000}}) {
        f.file.Seek(s.pos);
        EXPECT_EQ(f.file.ReadByte(), byteAt(s.pos)) << s.pos;
        EXPECT_EQ(f.file.BytesFetched(), s.fetchedAfter) << s.pos;
    }
    f.file.Close();
    EXPECT_EQ(f.file.BytesFetched(), 7 * page + 1000) << "kept after Close";
}

// A small tagged MP3 costs the kernel its first page and its last one or
// two, whatever order the sections of the analysis read them in.
TEST(InputFile, AnAnalysisReadsEachPageOnce) {
    const Bytes tag = Id3v2Tag(3, Bytes().zeros(200));  // padding only
    for (size_t frames : {std::size_t{3}, std::size_t{40}}) {
        Bytes file;
        file.raw(tag);
        for (size_t i = 0; i < frames; ++i) file.raw(MpegFrame(0xFFFB9064, 417));
        file.raw(Id3v1Tag("Titre"));
        const AnalysedBytes r(file);
        const int64_t size = static_cast<int64_t>(file.size()), page = TInputFile::kPage;
        int64_t pages = 0;  // the first page, and those of the last 1001 bytes
        for (int64_t p = 0; p * page < size; ++p)
            if (p == 0 || (p + 1) * page > size - 1001) ++pages;
        EXPECT_LE(r.a.form.InputFile.BytesFetched(), std::min(size, pages * page)) << frames;
        EXPECT_EQ(r.memo1()[0], "Titre: Titre");
    }
}

TEST(HexToInt, Conversions) {
    EXPECT_EQ(HexToInt(""), 0);
    EXPECT_EQ(HexToInt("FFFFFFFF"), -1);
    EXPECT_EQ(HexToInt("80000000"), INT32_MIN);
    EXPECT_EQ(HexToInt("0000000010"), 16);
    EXPECT_EQ(HexToInt("7fffffff"), INT32_MAX);
    EXPECT_THROW(HexToInt("100000000"), ConvertError);
    EXPECT_THROW(HexToInt("12G"), ConvertError);
    EXPECT_THROW(HexToInt(" 1"), ConvertError);
}

TEST(BitString, Table) {
    struct Case { int value, count; const char* expected; };
    for (const Case& c : {Case{2, 2, "10"}, Case{1, 1, "1"}, Case{5, 4, "0101"}, Case{3, 2, "11"}, Case{0, 4, "0000"},
                          Case{255, 2, "11"}, Case{255, 0, ""}, Case{255, -3, ""}, Case{0x81, 8, "10000001"}})
        EXPECT_EQ(BitString(c.value, c.count), c.expected) << c.value << "," << c.count;
    try {
        BitString(1, 9);
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "> à 8 bits");
    }
}

TEST(FormatSeconds, Table) {
    struct Case { int n; const char* expected; };
    for (const Case& c : {Case{3725, "3725 (1H 2M 5S)"}, Case{3600, "3600 (1H 0S)"}, Case{3660, "3660 (1H 1M 0S)"},
                          Case{125, "125 (2M 5S)"}, Case{59, "59 (59S)"}, Case{0, "0 (0S)"}, Case{-1, "-1 (-1S)"},
                          Case{86399, "86399 (23H 59M 59S)"}, Case{-100, "-100 (-40S)"}})
        EXPECT_EQ(FormatSeconds(c.n), c.expected);
}

TEST(IntToHex, WidthAndNegativePattern) {
    EXPECT_EQ(IntToHex(2587, 6), "000A1B");
    EXPECT_EQ(IntToHex(0x1234567, 6), "1234567");
    EXPECT_EQ(IntToHex(-1, 6), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0, 0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    // Past FFFFFFFF, positions in files of more than 4 GiB: the true digits.
    EXPECT_EQ(IntToHex(0xFFFFFFFF, 6), "FFFFFFFF");
    EXPECT_EQ(IntToHex(0x100000000, 6), "100000000");
    EXPECT_EQ(IntToHex(0x140000036, 6), "140000036");
    EXPECT_EQ(FormatSeconds(int64_t{5000000000}), "5000000000 (1388888H 53M 20S)");
}

}  // namespace
