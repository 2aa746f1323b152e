// Picture frame readers and ShowPicture: the body layouts, the kinds and
// signatures, the decoders, and that nothing is written anywhere for a picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "pictures/PictureFrames.h"
#include "pictures/PictureStore.h"
#include "support/AllocationProbe.h"
#include "support/Fixtures.h"
#include "support/Folders.h"
#include "support/Images.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Rgb = std::array<uint8_t, 3>;

// A 3 x 2 PNG with six different pixels.
const std::vector<uint8_t>& SmallPng() {
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    // Initialising a function's static is thread safe.
    static const std::vector<uint8_t> png = [] {
        PngSpec s;
        s.width = 3, s.height = 2;
        // One RGB triple per pixel, row after row: red, green, blue, then 1 2 3, 4 5 6, 7 8 9.
        // That makes 3 x 2 x 3 = 18 bytes, and a swapped channel or row changes the result.
        s.rows = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        return EncodePng(s);
    }();
    return png;
}

// An 8 x 4 JPEG, red.
const std::vector<uint8_t>& SmallJpeg() {
    // The width of 8 against the PNG's 3 lets a test tell from the dimensions alone which of the
    // two pictures was decoded. JPEG is lossy, so the exact pixels are not compared.
    static const std::vector<uint8_t> jpeg = EncodeJpeg(8, 4, SolidRgb(8, 4, 255, 0, 0));
    return jpeg;
}

// A file of seven filler bytes, the bytes under test and four more filler
// bytes, opened and positioned on the bytes under test.
struct Reading {
    // Not zero, so a position counted from the body instead of from the start of the file gives a
    // wrong result. The tests expect kStart plus the body's size.
    static constexpr int64_t kStart = 7;
    // Declared before the analysis and so destroyed after it: the folder outlives the file that
    // the analysis holds open in it.
    TempDir dir;
    Analysis a;
    // With a tail of 0 the file ends with the body, and a reader that runs past the body meets the
    // end of the file instead of filler.
    explicit Reading(const Bytes& bytes, size_t tail = 4) {
        Bytes file;
        file.fill(kStart, 'x').raw(bytes).fill(tail, 'Z');
        a.form.InputFile.Open(dir.write("f.mp3", file));
        a.form.InputFile.Seek(kStart);
    }
    TInputFile& file() { return a.form.InputFile; }
    // As the window or --save-picture look at it, once the pixels are made.
    const TBitmap& picture() {
        // The pixels are made on demand, so this must come before a look at Rgb. The reference is
        // to the live bitmap: a test that needs the pixels after another ShowPicture has to copy
        // them first.
        a.form.Form2.ResolvePixels();
        return a.form.Form2.Image1.Picture;
    }
};

// One body and the line of text its reader must return. The picture itself is appended by the
// test, so head ends exactly where the picture's first byte goes.
struct LayoutCase {
    const char* name;
    bool asf;         // ReadAsfPicture rather than ReadApicFrame
    // Version 2 has a format of three letters with no terminator, while 3 and 4 have a
    // zero-terminated MIME type. The ASF rows leave it at 0, as ReadAsfPicture takes no version.
    int32_t version;  // of the ID3v2 tag being listed
    Bytes head;       // the body up to its picture
    bool jpeg;        // the picture: SmallJpeg, else SmallPng
    const char* text;
};

// Checks that each field's end is found exactly: a head read one byte too long or too short would
// leave the picture's signature misplaced, and a message would appear instead of the picture.
TEST(PictureFrames, BodyLayouts) {
    // An APIC head is an encoding byte, the type text, a picture type byte and a zero-terminated
    // description; an ASF head starts directly with the type text. The description follows " - "
    // in the expected text and is left out, dash included, when empty. With PNG, type 3 and
    // Pochette in v2.2, the text is "PNG - Pochette".
    const LayoutCase cases[] = {
        {"JPEG with a description", false, 3, Bytes{0}.text("image/jpeg").u8(0).u8(3).text("Cover").u8(0), true,
         "image/jpeg - Cover"},
        {"type 0, empty description", false, 3, Bytes{0}.text("image/png").raw({0, 0, 0}), false, "image/png"},
        {"type 0 with a description", false, 3, Bytes{0}.text("image/png").raw({0, 0}).text("abc").u8(0), false,
         "image/png - abc"},
        {"v2.2, three-letter format", false, 2, Bytes{0}.text("JPG").raw({0, 0}), true, "JPG"},
        {"v2.2 with a description", false, 2, Bytes{0}.text("PNG").u8(3).text("Pochette").u8(0), false,
         "PNG - Pochette"},
        {"UTF-16 with BOM", false, 3, Bytes{1}.text("image/jpeg").u8(0).u8(3).raw({0xFF, 0xFE}).utf16("Cover"),
         true, "image/jpeg - Cover"},
        {"UTF-16 big-endian", false, 4, Bytes{2}.text("image/png").u8(0).u8(3).raw({0, 'C', 0, 'D', 0, 0}), false,
         "image/png - CD"},
        // A00, then U+0100 (00 01): the zero pair at an odd offset is not the end.
        {"UTF-16, zero pair across two letters", false, 3,
         Bytes{1}.text("image/png").u8(0).u8(3).raw({'A', 0, 0, 1, 0, 0}), false, "image/png - A\u0100"},
        {"UTF-8 description", false, 4, Bytes{3}.text("image/png").u8(0).u8(3).text("Caf\xC3\xA9").u8(0), false,
         "image/png - Caf\xC3\xA9"},
        {"bytes outside 32..253 dropped, still counted", false, 3,
         Bytes{0}.text("image/").u8(9).text("png").u8(0xFF).u8(0).u8(3).text("a\r\nb").u8(0), false,
         "image/png - ab"},
        {"ASF value, JPEG", true, 0, Bytes{}.text("image/jpeg").raw({0, 3, 0}), true, "image/jpeg"},
        {"ASF value, PNG", true, 0, Bytes{}.text("image/png").raw({0, 3, 0}), false, "image/png"},
    };
    for (const LayoutCase& c : cases) {
        const std::vector<uint8_t>& picture = c.jpeg ? SmallJpeg() : SmallPng();
        Bytes body = c.head;
        body.raw(picture);
        Reading r(body);
        std::string text;
        // The size covers the head and the picture, as a frame's size field does. The reader has
        // to subtract what the head took to get the picture's own byte count.
        const int32_t size = static_cast<int32_t>(body.size());
        if (c.asf)
            ReadAsfPicture(r.a.form, size, text);
        else
            ReadApicFrame(r.a.form, size, text, c.version);
        EXPECT_EQ(text, c.text) << c.name;
        // The reader must stop at the body's end, not in the filler after it, since its caller
        // goes on from there.
        EXPECT_EQ(r.file().Position(), Reading::kStart + size) << c.name;
        EXPECT_TRUE(r.a.host.messages.empty()) << c.name << ": " << testing::PrintToString(r.a.host.messages);
        EXPECT_TRUE(r.a.form.Form2.Visible) << c.name;
        EXPECT_EQ(r.picture().Width, c.jpeg ? 8 : 3) << c.name;
        EXPECT_EQ(r.picture().Height, c.jpeg ? 4 : 2) << c.name;
    }
}

// The limit is inclusive and applies to the whole body, head included, not to the picture alone.
// Both readers must agree on it, so each step runs for APIC and for ASF.
TEST(PictureFrames, SizeBound) {
    for (bool asf : {false, true}) {
        auto read = [&](Reading& r, int32_t size) {
            std::string text;
            if (asf)
                ReadAsfPicture(r.a.form, size, text);
            else
                ReadApicFrame(r.a.form, size, text, 3);
            return text;
        };
        Bytes body;
        // The encoding byte exists in the APIC body only; the rest of the head is the same for the
        // two readers.
        if (!asf) body.u8(0);
        body.text("image/png").raw({0, 0, 0}).raw(SmallPng());
        // Zeros after the PNG's end bring the body to one byte over the limit. The same bytes then
        // serve both sides of it, with the size passed to the reader making the difference.
        body.zeros(MaxPictureBytes + 1 - body.size());

        // Exactly at the limit: the picture is taken, and the trailing zeros neither disturb the
        // decoder nor stay unread.
        Reading at(body);
        EXPECT_EQ(read(at, MaxPictureBytes), "image/png");
        EXPECT_EQ(at.file().Position(), Reading::kStart + MaxPictureBytes);
        EXPECT_EQ(at.picture().Width, 3);

        // One byte more is refused with a message and a replacement text, yet the file still moves
        // to the end of the body, so that the frames after it can be read.
        Reading above(body);
        EXPECT_EQ(read(above, MaxPictureBytes + 1), "Problème Image");
        EXPECT_EQ(above.a.host.messages, std::vector<std::string>{"Image trop grosse > 500Ko"});
        EXPECT_EQ(above.file().Position(), Reading::kStart + MaxPictureBytes + 1);
        EXPECT_FALSE(above.a.form.Form2.Visible);

        // A size field of 2 GB or more: nothing read, the caller goes on from the body.
        for (int32_t size : {-1, INT32_MIN}) {
            // Unlike a body over the limit, a negative size gives no message and leaves the
            // position alone: moving by it would go back before the body.
            Reading negative(body);
            EXPECT_EQ(read(negative, size), "Problème Image");
            EXPECT_EQ(negative.file().Position(), Reading::kStart);
            EXPECT_TRUE(negative.a.host.messages.empty());
            EXPECT_FALSE(negative.a.form.Form2.Visible);
        }
    }
}

// A limit raised by the front end: a body above the designed one is read and
// shown, one above the raised limit is refused with the limit in its message.
TEST(PictureFrames, RaisedSizeBound) {
    // The message is empty when the picture is taken; the test then expects no message at all
    // rather than an empty one.
    struct Case {
        int32_t limit;
        int32_t size;
        bool taken;
        const char* message;
    };
    // Each limit is tried with a size just past a smaller bound or past itself. The unit in the
    // message depends on the limit: the large one is given as 16 Mo, while 1000 is given in
    // octets.
    const Case cases[] = {
        {LargePictureBytes, MaxPictureBytes + 1, true, ""},
        {LargePictureBytes, LargePictureBytes + 1, false, "Image trop grosse > 16 Mo"},
        {UnboundedPictureBytes, LargePictureBytes + 1, true, ""},
        {1000, 1001, false, "Image trop grosse > 1000 octets"},
    };
    for (const Case& c : cases) {
        for (bool asf : {false, true}) {
            SCOPED_TRACE(std::to_string(c.size) + (asf ? " asf" : " apic"));
            Bytes body;
            if (!asf) body.u8(0);
            body.text("image/png").raw({0, 0, 0}).raw(SmallPng());
            // The size must be at least that of the head and the PNG, otherwise this unsigned
            // subtraction wraps round. The smallest case, 1001, leaves 988 bytes after the 13 of
            // the APIC head for the PNG and its zeros.
            body.zeros(static_cast<size_t>(c.size) - body.size());
            Reading r(body);
            // Set on the form before the read, because the reader compares the body's size with
            // it. Without this the limit is MaxPictureBytes, as the test above relies on.
            r.a.form.PictureBytesLimit = c.limit;
            std::string text;
            if (asf)
                ReadAsfPicture(r.a.form, c.size, text);
            else
                ReadApicFrame(r.a.form, c.size, text, 3);
            EXPECT_EQ(text, c.taken ? "image/png" : "Problème Image");
            EXPECT_EQ(r.a.host.messages, c.taken ? std::vector<std::string>{} : std::vector<std::string>{c.message});
            EXPECT_EQ(r.file().Position(), Reading::kStart + c.size);
            EXPECT_EQ(r.a.form.Form2.Visible, c.taken);
            // A refused picture leaves the bitmap at width 0, so nothing half read reaches the
            // window.
            EXPECT_EQ(r.picture().Width, c.taken ? 3 : 0);
        }
    }
}

// With no bound but the decoders', a size that the file does not hold is a
// read past its end, found before anything is allocated for it.
TEST(PictureFrames, UnboundedSizeBeyondTheFileAllocatesNothing) {
    Bytes body;
    body.u8(0).text("image/png").raw({0, 0, 0}).raw(SmallPng());
    Reading r(body);
    // The size passed below equals this limit, so the limit does not refuse it. What stops the
    // read is the length of the file.
    r.a.form.PictureBytesLimit = UnboundedPictureBytes;
    std::string text;
    // Created once the file is written and opened, right before the read it has to watch.
    AllocationProbe probe;
    EXPECT_THROW(ReadApicFrame(r.a.form, UnboundedPictureBytes, text, 3), IoError);
    // One MiB leaves room for the text and small buffers, but not for a buffer of the size that
    // the frame claims.
    EXPECT_LT(probe.largest(), size_t{1} << 20);
}

// Here the fields and the stated size disagree. The count left for the picture can then be
// negative, and what happens depends on whether the type is known.
TEST(PictureFrames, TextFieldsThatRunPastTheBody) {
    std::string text;
    {
        // No terminator before the end of the file.
        Reading r(Bytes{0}.text("image/png"), 0);
        // The size of 10 is right for the encoding byte and the nine letters. The search for the
        // terminator still goes on to the end of the file, which is why the tail is 0.
        EXPECT_THROW(ReadApicFrame(r.a.form, 10, text, 3), IoError);
    }
    {
        // The body claims 5 bytes; its fields take 13: a known type cannot be read.
        Bytes body = Bytes{0}.text("image/png").raw({0, 0, 0}).raw(SmallPng());
        Reading r(body);
        // The count left for the picture is 5 - 13 = -8, which cannot be read as a picture.
        EXPECT_THROW(ReadApicFrame(r.a.form, 5, text, 3), IoError);
        EXPECT_FALSE(r.a.form.Form2.Visible);
    }
    {
        // An unknown type is skipped back to the end of the body.
        Bytes body = Bytes{0}.text("x/y").raw({0, 0, 0}).fill(20, 0xAA);
        Reading r(body);
        // The fields take 1 + 3 + 3 = 7 bytes, so the count is 5 - 7 = -2. Skipping by it steps
        // back from byte 7 of the body to byte 5, the end that the frame states.
        ReadApicFrame(r.a.form, 5, text, 3);
        EXPECT_EQ(text, "x/y");
        EXPECT_EQ(r.a.host.messages, std::vector<std::string>{"Type image inconnu:x/y"});
        EXPECT_EQ(r.file().Position(), Reading::kStart + 5);
    }
}

// The whole text has to match. MIME types count in lower case only, whereas the bare formats are
// accepted in mixed case, as Png and bMp show. A trailing space or dash makes the type unknown.
TEST(PictureStore, KindFromTypeText) {
    struct Case { const char* text; PictureKind kind; };
    const Case cases[] = {
        {"image/jpeg", PictureKind::Jpeg}, {"image/jpg", PictureKind::Jpeg},  {"image/bmp", PictureKind::Bmp},
        {"image/png", PictureKind::Png},   {"JPG", PictureKind::Jpeg},        {"jpeg", PictureKind::Jpeg},
        {"Png", PictureKind::Png},         {"bMp", PictureKind::Bmp},         {"mp3imagemp3.png", PictureKind::Png},
        {"mp3imagemp3.jpg", PictureKind::Jpeg}, {"mp3imagemp3.bmp", PictureKind::Bmp},
        {"image/JPEG", PictureKind::Unknown},   {"IMAGE/PNG", PictureKind::Unknown},
        {"image/gif", PictureKind::Unknown},    {"", PictureKind::Unknown},
        {"PNG ", PictureKind::Unknown},         {"image/png-", PictureKind::Unknown},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureKindOf(c.text), c.kind) << '"' << c.text << '"';
}

// The type text is judged first, then the signature, and the message tells which of the two
// failed. A refusal still consumes the picture's bytes and leaves the window hidden and the bitmap
// empty.
TEST(PictureStore, RefusedPictures) {
    struct Case { const char* type; Bytes picture; const char* message; };
    // A picture shorter than its signature is a mismatch, not a read error: three of the PNG's
    // four bytes, one of the JPEG's two, or none. The BMP case has the right two bytes in the
    // wrong order.
    const Case cases[] = {
        {"image/gif", Bytes{'G', 'I', 'F', '8'}, "Type image inconnu:image/gif"},
        {"image/JPEG", Bytes{0xFF, 0xD8, 0xFF}, "Type image inconnu:image/JPEG"},
        {"", Bytes{1, 2}, "Type image inconnu:"},
        {"image/png", Bytes{0xFF, 0xD8, 0xFF, 0xE0}, "Incohérence image/mime png"},
        {"image/png", Bytes{0x89, 0x50, 0x4E}, "Incohérence image/mime png"},
        {"image/jpeg", Bytes{0x89, 0x50, 0x4E, 0x47}, "Incohérence image/mime jpg"},
        {"JPG", Bytes{0xFF}, "Incohérence image/mime jpg"},
        {"jpg", Bytes{}, "Incohérence image/mime jpg"},
        {"BMP", Bytes{0x4D, 0x42}, "Incohérence image/mime bmp"},
    };
    for (const Case& c : cases) {
        Reading r(c.picture);
        ShowPicture(r.a.form, static_cast<int32_t>(c.picture.size()), c.type);
        EXPECT_EQ(r.a.host.messages, std::vector<std::string>{c.message}) << c.type;
        EXPECT_EQ(r.file().Position(), Reading::kStart + static_cast<int64_t>(c.picture.size())) << c.type;
        EXPECT_FALSE(r.a.form.Form2.Visible) << c.type;
        EXPECT_TRUE(r.picture().Empty()) << c.type;
    }
}

// Each format must come out in the same shape: RGB triples, top row first, without padding.
TEST(PictureStore, DecodersFillThePicture) {
    {
        Reading r(Bytes().raw(SmallPng()));
        ShowPicture(r.a.form, static_cast<int32_t>(SmallPng().size()), "image/png");
        EXPECT_EQ(r.picture().Rgb, (std::vector<uint8_t>{255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_TRUE(r.a.form.Form2.Visible);
    }
    {
        // All 18 samples differ, so a flipped row or swapped channel cannot go unnoticed. A BMP
        // stores blue first and pads these 9-byte rows to 12, and both must be undone.
        const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3, 4, 5, 6, 250, 251, 252};
        const std::vector<uint8_t> bmp = EncodeBmp(3, 2, rgb);
        Reading r(Bytes().raw(bmp));
        ShowPicture(r.a.form, static_cast<int32_t>(bmp.size()), "image/bmp");
        EXPECT_EQ(r.picture().Width, 3);
        EXPECT_EQ(r.picture().Height, 2);
        EXPECT_EQ(r.picture().Rgb, rgb);
    }
    {
        const std::vector<uint8_t> jpeg = EncodeJpeg(16, 8, SolidRgb(16, 8, 0, 0, 255));
        Reading r(Bytes().raw(jpeg));
        ShowPicture(r.a.form, static_cast<int32_t>(jpeg.size()), "jpeg");
        // Fatal on purpose: with an empty bitmap the loop below would run zero times and the test
        // would pass.
        ASSERT_EQ(r.picture().Width, 16);
        ASSERT_EQ(r.picture().Height, 8);
        for (size_t i = 0; i < r.picture().Rgb.size(); i += 3) {
            // Red near 0 and blue near 255, with a margin of 8 for the loss in JPEG's colour
            // conversion and quantisation.
            EXPECT_LE(r.picture().Rgb[i], 8) << i;
            EXPECT_GE(r.picture().Rgb[i + 2], 247) << i;
        }
    }
}

// The two conventions are opposite, so a wrong reading of the marker gives inverted colours and
// not a slight error.
TEST(PictureStore, CmykJpegBecomesRgb) {
    struct Case { bool adobe; std::array<uint8_t, 4> cmyk; Rgb rgb; };
    // With the Adobe marker 255 means no ink; without it 0 does.
    const Case cases[] = {
        {true, {255, 0, 255, 255}, {255, 0, 255}},
        {true, {255, 255, 255, 128}, {128, 128, 128}},
        {false, {0, 255, 0, 0}, {255, 0, 255}},
        {false, {0, 0, 255, 0}, {255, 255, 0}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> samples;
        // Four samples for each of the 128 pixels, the same colour throughout, so that compression
        // loses little and a tolerance of 3 is enough.
        for (int i = 0; i < 16 * 8; ++i) samples.insert(samples.end(), c.cmyk.begin(), c.cmyk.end());
        const std::vector<uint8_t> jpeg = EncodeCmykJpeg(16, 8, samples, c.adobe);
        Reading r(Bytes().raw(jpeg));
        ShowPicture(r.a.form, static_cast<int32_t>(jpeg.size()), "image/jpeg");
        ASSERT_EQ(r.picture().Width, 16);
        for (size_t i = 0; i < r.picture().Rgb.size(); ++i)
            ASSERT_NEAR(r.picture().Rgb[i], c.rgb[i % 3], 3) << c.adobe << " " << i;
    }
}

// Bytes that carry the right signature but that no decoder takes.
std::vector<std::pair<const char*, Bytes>> Undecodable() {
    // The signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep a complete header, with
    // its size, but no complete picture data.
    std::vector<uint8_t> cutPng(SmallPng().begin(), SmallPng().begin() + 40);
    // Enough for the FF D8 signature, but cut long before the scan.
    std::vector<uint8_t> cutJpeg(SmallJpeg().begin(), SmallJpeg().begin() + 30);
    // A BMP header that claims 4000 x 4000 pixels over a few bytes of data.
    std::vector<uint8_t> lyingBmp = EncodeBmp(2, 2, SolidRgb(2, 2, 0, 0, 0));
    // Width and height are little-endian at offsets 18 and 22: A0 0F is 0x0FA0 = 4000. At three
    // bytes a pixel that would be 48 million bytes, so the claim has to be checked against the
    // data present.
    lyingBmp[18] = 0xA0, lyingBmp[19] = 0x0F, lyingBmp[22] = 0xA0, lyingBmp[23] = 0x0F;
    return {
        {"image/jpeg", Bytes{0xFF, 0xD8, 0x00, 0x01, 0x02, 0x03}},
        {"image/jpeg", Bytes().raw(cutJpeg)},
        {"image/png", Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0}},
        {"image/png", Bytes().raw(cutPng)},
        {"image/bmp", Bytes{0x42, 0x4D, 1, 2, 3}},
        {"image/bmp", Bytes().raw(lyingBmp)},
    };
}

// A decoder failure is not a refusal: there is no message and the window opens, still holding the
// earlier picture. The position moves past the bad bytes all the same.
TEST(PictureStore, ADecoderFailureKeepsThePreviousPicture) {
    for (const auto& [type, bytes] : Undecodable()) {
        Bytes file;
        // The good picture comes first and the bad bytes directly after it. The second ShowPicture
        // starts where the first one stopped, with no seek between them.
        file.raw(SmallPng()).raw(bytes);
        Reading r(file);
        ShowPicture(r.a.form, static_cast<int32_t>(SmallPng().size()), "image/png");
        // A copy, because picture() refers to the bitmap that the second call could change.
        const std::vector<uint8_t> before = r.picture().Rgb;
        // The first picture has opened the window. Hiding it here means that Visible below can
        // only come from the second call.
        r.a.form.Form2.Hide();
        ShowPicture(r.a.form, static_cast<int32_t>(bytes.size()), type);
        EXPECT_TRUE(r.a.host.messages.empty()) << type;
        EXPECT_TRUE(r.a.form.Form2.Visible) << type;
        EXPECT_EQ(r.picture().Width, 3) << type;
        EXPECT_EQ(r.picture().Rgb, before) << type;
        EXPECT_EQ(r.file().Position(), Reading::kStart + static_cast<int64_t>(file.size())) << type;
    }
}

// The second picture is smaller and of another format, so dimensions left over from the first
// would show.
TEST(PictureStore, ASecondPictureReplacesTheFirst) {
    Bytes file;
    file.raw(SmallJpeg()).raw(SmallPng());
    Reading r(file);
    ShowPicture(r.a.form, static_cast<int32_t>(SmallJpeg().size()), "JPG");
    EXPECT_EQ(r.picture().Width, 8);
    ShowPicture(r.a.form, static_cast<int32_t>(SmallPng().size()), "PNG");
    EXPECT_EQ(r.picture().Width, 3);
}

// The count a reader passes on when a head's fields are longer than its body. An unknown type
// skips by it, here back from kStart + 6 to kStart; a known type would have to read it, and
// throws.
TEST(PictureStore, NegativeCount) {
    Reading unknown(Bytes().fill(10, 1));
    unknown.file().Seek(Reading::kStart + 6);
    ShowPicture(unknown.a.form, -6, "image/gif");
    EXPECT_EQ(unknown.file().Position(), Reading::kStart);

    Reading known(Bytes().fill(10, 1));
    EXPECT_THROW(ShowPicture(known.a.form, -6, "image/png"), IoError);
}

// A JPEG with `segments` APP1 segments of `each` bytes between its start
// marker and the rest, and fill bytes before its frame's marker: what cameras
// and taggers put before the size.
std::vector<uint8_t> JpegAfterSegments(int width, int height, int segments, uint16_t each) {
    const std::vector<uint8_t> plain = EncodeJpeg(width, height, SolidRgb(width, height, 9, 9, 9));
    // The two bytes of the start marker, which must stay first; the segments go between them and
    // the rest.
    std::vector<uint8_t> out(plain.begin(), plain.begin() + 2);
    for (int i = 0; i < segments; ++i) {
        // The length is big-endian and counts its own two bytes but not the marker. For 50000,
        // which is 0xC350, the bytes are C3 50, then 49998 bytes of filler, and the segment takes
        // 50002 in all. It must be at least 2, or the resize below shrinks the data.
        out.insert(out.end(), {0xFF, 0xE1, static_cast<uint8_t>(each >> 8), static_cast<uint8_t>(each & 0xFF)});
        out.resize(out.size() + each - 2, 'e');
    }
    // Any number of FF bytes may stand before a marker, so a walk has to pass over these to reach
    // the real one.
    out.insert(out.end(), {0xFF, 0xFF, 0xFF});
    out.insert(out.end(), plain.begin() + 2, plain.end());
    return out;
}

TEST(PictureStore, StatedSizeFromTheHeaderAlone) {
    // A copy, since the shared PNG must keep its own size for the other tests.
    std::vector<uint8_t> bigPng = SmallPng();
    // 70000 does not fit in 16 bits, so a width cut to two bytes would come out as 4464.
    SetPngSize(bigPng, 70000, 3);
    std::vector<uint8_t> topDownBmp = EncodeBmp(5, 3, SolidRgb(5, 3, 1, 2, 3));
    // The height is a signed little-endian number, and FD FF FF FF is -3. The sign says only that
    // the top row is stored first; the stated height is 3.
    topDownBmp[22] = 0xFD, topDownBmp[23] = 0xFF, topDownBmp[24] = 0xFF, topDownBmp[25] = 0xFF;  // -3
    // After the 14 bytes of the file header comes a header of 12 bytes, whose width and height
    // take 16 bits each: 7 and 6. Reading them as 32-bit fields would join the two.
    const Bytes coreBmp = Bytes{'B', 'M'}.fill(12, 0).raw({12, 0, 0, 0, 7, 0, 6, 0, 1, 0, 24, 0});
    const std::vector<uint8_t> progressive = EncodeProgressiveJpeg(12, 5, SolidRgb(12, 5, 0, 0, 0));
    std::vector<uint8_t> noFrame(SmallJpeg().begin(), SmallJpeg().begin() + 20);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width, height;
    };
    // 0 x 0 stands for no size found. The PNG cut at 22 bytes ends inside its height, at offsets
    // 20 to 23. A segment length of 1 is impossible, as it counts its own two bytes, and must end
    // the walk. In the GIF, 4 1 is 0x0104 = 260.
    const Case cases[] = {
        {"PNG", SmallPng(), 3, 2},
        {"PNG of 70000 columns", bigPng, 70000, 3},
        {"PNG cut in its IHDR", std::vector<uint8_t>(SmallPng().begin(), SmallPng().begin() + 22), 0, 0},
        {"BMP", EncodeBmp(4, 2, SolidRgb(4, 2, 0, 0, 0)), 4, 2},
        {"BMP stored top down", topDownBmp, 5, 3},
        {"BMP with an OS/2 core header", coreBmp.data(), 7, 6},
        {"baseline JPEG", SmallJpeg(), 8, 4},
        {"progressive JPEG", progressive, 12, 5},
        {"JPEG after 100 kB of segments and fill bytes", JpegAfterSegments(9, 7, 2, 50000), 9, 7},
        {"JPEG cut before its frame", noFrame, 0, 0},
        {"JPEG whose segment claims a length of 1", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0}, 0, 0},
        {"JPEG whose data starts before a frame", {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 0, 1, 0, 2, 0, 3}, 0, 0},
        {"GIF", Bytes().text("GIF89a").raw({4, 1, 3, 0}).data(), 260, 3},
        {"GIF of an unknown version", Bytes().text("GIF90a").raw({4, 1, 3, 0}).data(), 0, 0},
        {"nothing", {}, 0, 0},
    };
    for (const Case& c : cases) {
        // For the case with no bytes data() may be null, so a size of 0 has to be answered before
        // any byte is looked at.
        EXPECT_EQ(StatedPictureSize(c.bytes.data(), c.bytes.size()), std::pair(c.width, c.height)) << c.name;
        // From a file: the same, the file left where it was, nothing read past the picture.
        Reading r(Bytes().raw(c.bytes));
        EXPECT_EQ(StatedPictureSize(r.file(), Reading::kStart, static_cast<int64_t>(c.bytes.size())),
                  std::pair(c.width, c.height))
            << c.name;
        // The caller may be in the middle of the file, so looking for the size must not move it.
        EXPECT_EQ(r.file().Position(), Reading::kStart) << c.name;
    }
    // The picture's size bounds the walk, not the file's: a header cut by its
    // frame's end is no header, though the file holds the rest.
    Reading cut(Bytes().raw(SmallJpeg()));
    EXPECT_EQ(StatedPictureSize(cut.file(), Reading::kStart, 20), std::pair(0, 0));
}

// Pictures that the window does not show still give the cover of the facts
// the size their header states; the panes and the messages are those of a
// refused picture.
TEST(PictureStore, ACoverNotShownTakesItsSizeFromItsHeader) {
    // The ways a cover arrives: a count of bytes at the file's position, bytes already in memory,
    // or a frame body that its reader refuses for its size.
    enum class Via { Count, Bytes, ApicOverLimit, AsfOverLimit };
    const std::vector<uint8_t> large = PaddedJpeg(30, 20, MaxPictureBytes + 1000);
    struct Case {
        const char* name;
        Via via;
        const char* type;
        std::vector<uint8_t> picture;
        int32_t width, height;
        const char* problem;
    };
    // The size comes from what the bytes are, not from their label: a PNG labelled JPEG still
    // gives 3 x 2. The JPEG without its last 40 bytes has its frame header intact, so 8 x 4 is
    // known although decoding fails.
    const Case cases[] = {
        {"MIME image/JPG", Via::Count, "image/JPG", SmallJpeg(), 8, 4, "picture_unknown_type"},
        {"MIME image/JPG, read whole", Via::Bytes, "image/JPG", SmallJpeg(), 8, 4, "picture_unknown_type"},
        {"PNG bytes labelled JPEG", Via::Count, "image/jpeg", SmallPng(), 3, 2, "picture_type_mismatch"},
        {"PNG bytes labelled JPEG, read whole", Via::Bytes, "image/jpeg", SmallPng(), 3, 2, "picture_type_mismatch"},
        {"a JPEG whose scan is cut", Via::Count, "image/jpeg",
         std::vector<uint8_t>(SmallJpeg().begin(), SmallJpeg().end() - 40), 8, 4, "picture_undecodable"},
        {"an APIC body over the limit", Via::ApicOverLimit, "image/jpeg", large, 30, 20, "picture_over_limit"},
        {"an ASF body over the limit", Via::AsfOverLimit, "image/jpeg", large, 30, 20, "picture_over_limit"},
        {"GIF, a type the window does not take", Via::Count, "image/gif",
         Bytes().text("GIF87a").raw({4, 0, 5, 0, 0}).data(), 4, 5, "picture_unknown_type"},
        {"bytes of no known kind", Via::Count, "image/jpeg", Bytes().text("RIFF....WEBP").data(), 0, 0,
         "picture_type_mismatch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes body;
        if (c.via == Via::ApicOverLimit) body.u8(0).text(c.type).raw({0, 3}).text("Pochette").u8(0);
        if (c.via == Via::AsfOverLimit) body.text(c.type).raw({0, 3, 0});
        // Taken before the picture is added, so it is the picture's offset in the body: 1 + 10 + 2
        // + 8 + 1 = 22 for APIC, 10 + 3 = 13 for ASF, and 0 when ShowPicture is called directly.
        const int64_t head = static_cast<int64_t>(body.size());
        body.raw(c.picture);
        Reading r(body);
        std::string text;
        const auto size = static_cast<int32_t>(body.size());
        switch (c.via) {
            case Via::Count: ShowPicture(r.a.form, size, c.type); break;
            case Via::Bytes: ShowPicture(r.a.form, c.picture, c.type); break;
            case Via::ApicOverLimit: ReadApicFrame(r.a.form, size, text, 3); break;
            case Via::AsfOverLimit: ReadAsfPicture(r.a.form, size, text); break;
        }
        const auto& cover = r.a.form.Facts.summary.cover;
        ASSERT_TRUE(cover.has_value());
        EXPECT_EQ(cover->width, c.width);
        EXPECT_EQ(cover->height, c.height);
        EXPECT_FALSE(cover->shown);
        EXPECT_EQ(cover->bytes, size - head);
        // Bytes handed over in memory have no known place in the file, hence no offset. For the
        // APIC case it is 7 + 22 = 29.
        EXPECT_EQ(cover->offset, c.via == Via::Bytes ? std::nullopt : std::optional<int64_t>(Reading::kStart + head));
        // The picture type stands in the frame's head, which a direct ShowPicture call never sees,
        // so it stays 0 there.
        EXPECT_EQ(cover->pictureType, c.via == Via::ApicOverLimit || c.via == Via::AsfOverLimit ? 3 : 0);
        ASSERT_FALSE(r.a.form.Facts.problems.empty());
        EXPECT_EQ(r.a.form.Facts.problems.back().code, c.problem);
        // The call that takes bytes in memory leaves the file alone; the others move past the
        // whole body, even when it is refused.
        EXPECT_EQ(r.file().Position(), Reading::kStart + (c.via == Via::Bytes ? 0 : size));
        EXPECT_TRUE(r.picture().Empty());
    }
}

// A cover over the limit is passed over: of its megabytes, only the pages
// of its head and of its header are read, wherever its frame starts.
TEST(PictureStore, ACoverOverTheLimitIsReadNoFurtherThanItsHeader) {
    // Three segments of 30002 bytes put the frame header about 90 kB into the picture. Reading
    // straight through to it would fetch far more than jumping from one segment to the next.
    std::vector<uint8_t> picture = JpegAfterSegments(40, 30, 3, 30000);
    // Zeros up to 2 MiB push the body over the default limit without touching the header.
    picture.resize(2 << 20, 0);
    for (bool asf : {false, true}) {
        SCOPED_TRACE(asf ? "asf" : "apic");
        Bytes body;
        if (asf)
            body.text("image/jpeg").raw({0, 3, 0});
        else
            body.u8(0).text("image/jpeg").raw({0, 3, 0});
        body.raw(picture);
        Reading r(body, 100000);
        std::string text;
        const auto size = static_cast<int32_t>(body.size());
        if (asf)
            ReadAsfPicture(r.a.form, size, text);
        else
            ReadApicFrame(r.a.form, size, text, 3);
        ASSERT_TRUE(r.a.form.Facts.summary.cover.has_value());
        EXPECT_EQ(r.a.form.Facts.summary.cover->width, 40);
        EXPECT_EQ(r.a.form.Facts.summary.cover->height, 30);
        // The head's page, one page at each of the three segments' ends, and the frame's.
        EXPECT_LE(r.file().BytesFetched(), 6 * TInputFile::kFirstFill);
        EXPECT_EQ(r.file().Position(), Reading::kStart + size);
    }
}

class HandOver : public OwnFolders {};

TEST_F(HandOver, NothingIsLeftAndNothingIsWrittenWhereTheUserWorks) {
    // A link planted under the old hand-over name, and a file of the user's.
    const std::string target = work_.write("target", Bytes().text("mine"));
    // A write to this name would go through the link and change the target, which is why the
    // target's content is compared at the end and not just the list of names.
    ASSERT_EQ(symlink(target.c_str(), (work_.path() + "/mp3imagemp3.png").c_str()), 0);
    work_.write("mp3imagemp3.jpg", Bytes().text("also mine"));

    Bytes file;
    // The last four bytes serve the two refused calls, two bytes each: FF D8 is no PNG signature,
    // and the type gif is unknown whatever the bytes.
    file.raw(SmallPng()).raw(SmallJpeg()).raw({0xFF, 0xD8, 0xFF, 0x89});
    // The file must hold the pictures in the order of the calls below, since each call goes on
    // from where the one before it stopped.
    for (const auto& [type, bytes] : Undecodable()) file.raw(bytes);
    Analysis a;
    a.form.InputFile.Open(input_.write("f.mp3", file));
    ShowPicture(a.form, static_cast<int32_t>(SmallPng().size()), "image/png");
    ShowPicture(a.form, static_cast<int32_t>(SmallJpeg().size()), "image/jpeg");
    ShowPicture(a.form, 2, "image/png");  // mismatch
    ShowPicture(a.form, 2, "image/gif");  // unknown
    for (const auto& [type, bytes] : Undecodable()) ShowPicture(a.form, static_cast<int32_t>(bytes.size()), type);
    // No filler here, so the calls together must have consumed the file to its last byte, whether
    // they showed, refused or failed to decode their picture.
    EXPECT_EQ(a.form.InputFile.Position(), static_cast<int64_t>(file.size()));
    // The JPEG was the last picture decoded, and the failures after it have left it in place. The
    // width is known without ResolvePixels.
    EXPECT_EQ(a.form.Form2.Image1.Picture.Width, 8);

    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
    EXPECT_EQ(work_.entries(), (std::vector<std::string>{"mp3imagemp3.jpg", "mp3imagemp3.png", "target"}));
    EXPECT_EQ(ReadWholeFile(target), Bytes().text("mine").data());
    EXPECT_EQ(ReadWholeFile(work_.path() + "/mp3imagemp3.jpg"), Bytes().text("also mine").data());
    EXPECT_EQ(input_.entries(), std::vector<std::string>{"f.mp3"});
}

TEST_F(HandOver, AnUnusableTmpdirDoesNotMatter) {
    // TMPDIR names a folder that does not exist, so a decoder that went through a temporary file
    // there would fail.
    setenv("TMPDIR", (tmp_.path() + "/absent").c_str(), 1);
    Analysis a;
    a.form.InputFile.Open(input_.write("f.mp3", SmallPng()));
    ShowPicture(a.form, static_cast<int32_t>(SmallPng().size()), "png");
    EXPECT_EQ(a.form.Form2.Image1.Picture.Width, 3);
    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
    EXPECT_EQ(work_.entries(), std::vector<std::string>{});
}

TEST_F(HandOver, LoadsOnSeveralThreadsDoNotMeet) {
    const std::string path = input_.write("f.mp3", Bytes().raw(SmallPng()).raw(SmallJpeg()));
    std::vector<std::thread> threads;
    // One counter per thread, and the vector is not resized once they run, so no lock is needed.
    std::vector<int> good(8, 0);
    // The index is captured by value because the loop changes it while the threads run.
    for (size_t t = 0; t < good.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Each load has its own analysis and open file; the threads share just the path
                // and the constant pictures.
                Analysis a;
                a.form.InputFile.Open(path);
                ShowPicture(a.form, static_cast<int32_t>(SmallPng().size()), "image/png");
                // Kept before the second call, which replaces the picture.
                const bool png = a.form.Form2.Image1.Picture.Width == 3;
                ShowPicture(a.form, static_cast<int32_t>(SmallJpeg().size()), "image/jpeg");
                if (png && a.form.Form2.Image1.Picture.Width == 8 && a.host.messages.empty()) ++good[t];
            }
        });
    // Joined before the counters are read: this is what makes the threads' last increments visible
    // here.
    for (auto& th : threads) th.join();
    EXPECT_EQ(good, std::vector<int>(8, 25));
    EXPECT_EQ(tmp_.entries(), std::vector<std::string>{});
}

}  // namespace
