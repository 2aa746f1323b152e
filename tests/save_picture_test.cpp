// sondeur-dump --save-picture: the picture that the window holds, as a PNG file.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "cli/Dump.h"
#include "pictures/PngUnit.h"
#include "support/AllocationProbe.h"
#include "support/Fixtures.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// Drives the picture-saving option from both sides: as a child process started through the shell,
// and by calling the command's own run functions in the test. Most tests build small tagged MP3
// files in a temporary folder, run the command, then load the PNG it wrote and compare it with
// known pixels or with the form's picture. Saved carries the exit status and error text of a child
// run. The test of allocations stays in this process, since a probe here could not see what a
// child allocates.
struct Saved {
    int status = -1;
    std::string err;
};

// The error text goes through a file in the caller's folder, removed once read so that a later
// listing of that folder shows only what the command left. Callers quote their own paths inside
// args.
Saved SaveWith(const TempDir& dir, const std::string& args) {
    const std::string errPath = dir.path() + "/stderr.txt";
    const std::string cmd = std::string(SONDEUR_DUMP) + " " + args + " >/dev/null 2>'" + errPath + "'";
    const int st = std::system(cmd.c_str());
    Saved s;
    // system() gives a wait status, not an exit code. A child ended by a signal becomes -1, which
    // equals no status expected here.
    s.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    const std::vector<uint8_t> err = ReadWholeFile(errPath);
    s.err.assign(err.begin(), err.end());
    std::remove(errPath.c_str());
    return s;
}

// The bytes are not checked against the MIME type, so a test can pair image/png with a JPEG
// signature to get a refused picture.
Bytes TaggedWithPicture(const std::string& mime, const std::vector<uint8_t>& picture) {
    return Id3v2Tag(3, Frame3("APIC", ApicBody(mime, "", picture))).zeros(200);
}

TEST(SavePicture, WritesThePictureOfTheWindow) {
    TempDir dir;
    PngSpec s;
    s.width = 2, s.height = 2, s.colorType = 6;
    // Four RGBA pixels in two rows: opaque red, fully transparent black, black at alpha 128, and
    // an opaque near-black.
    s.rows = {255, 0, 0, 255, 0, 0, 0, 0, /**/ 0, 0, 0, 128, 1, 2, 3, 255};
    const std::string mp3 = dir.write("png.mp3", TaggedWithPicture("image/png", EncodePng(s)));
    const Saved r = SaveWith(dir, "--save-picture '" + dir.path() + "/out.png' '" + mp3 + "'");
    EXPECT_EQ(r.status, 0) << r.err;
    TBitmap out;
    LoadPngFile(dir.path() + "/out.png", out);
    // What the window shows: the picture composed over white.
    EXPECT_EQ(out.Width, 2);
    // Over white, the transparent pixel becomes 255 and the half-covered black 255 * (255 - 128) /
    // 255 = 127; the opaque ones keep their values.
    EXPECT_EQ(out.Rgb, (std::vector<uint8_t>{255, 0, 0, 255, 255, 255, 127, 127, 127, 1, 2, 3}));

    // A JPEG cover from a real tagger, and the picture of the last of several files.
    const std::string real = std::string(SONDEUR_TEST_DATA) + "/id3v22.mp3";
    // The path is joined to the option by an equals sign here and by a space above, so both
    // spellings are covered.
    const Saved last = SaveWith(dir, "--save-picture='" + dir.path() + "/last.png' '" + mp3 + "' '" + real + "'");
    EXPECT_EQ(last.status, 0) << last.err;
    Analysis window;
    window.open(real);
    TBitmap saved;
    LoadPngFile(dir.path() + "/last.png", saved);
    EXPECT_EQ(saved.Width, window.form.Form2.Image1.Picture.Width);
    EXPECT_EQ(saved.Height, window.form.Form2.Image1.Picture.Height);
    EXPECT_EQ(saved.Rgb, window.form.Form2.Image1.Picture.Rgb);
}

// The exit status is dropped: a failed run shows up as text without the expected picture entry.
std::string ReportOf(const std::string& tmpdir, const std::string& args) {
    const std::string cmd = "TMPDIR='" + tmpdir + "' " + SONDEUR_DUMP + " --json " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The report decodes no pixels unless they are to be saved: what it says of
// the picture is the same either way, and nothing lands in TMPDIR.
TEST(SavePicture, TheReportIsTheSameWithoutThePixels) {
    TempDir dir, tmp;
    for (const std::string& file : {std::string(SONDEUR_TEST_DATA) + "/id3v24.mp3",
                                    std::string(SONDEUR_SAMPLES) + "/sample.mp3",
                                    std::string(SONDEUR_TEST_DATA) + "/mutagen-id3-picture.wma"}) {
        const std::string sized = ReportOf(tmp.path(), "'" + file + "'");
        // Without this check, two reports that both lack a picture would compare equal below and
        // prove nothing.
        ASSERT_NE(sized.find("\"picture\":{\"visible\":true,\"width\":"), std::string::npos) << sized;
        EXPECT_EQ(sized.find("\"height\":0}"), std::string::npos) << sized;
        EXPECT_EQ(ReportOf(tmp.path(), "--save-picture '" + dir.path() + "/out.png' '" + file + "'"), sized) << file;
    }
    EXPECT_EQ(tmp.entries(), std::vector<std::string>{});
}

// Standard output sent nowhere while it lives.
struct Quiet {
    // Initialised before the constructor's body runs, so it duplicates the real output before dup2
    // replaces it.
    int saved = dup(STDOUT_FILENO);
    Quiet() {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~Quiet() {
        // Text still buffered must be flushed while the descriptor points at /dev/null, or it
        // would appear on the restored output.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
};

// Of a library, only the last file's picture is saved, so only its pixels
// are made: a large cover before it costs its verdict, never its bitmap,
// whether the files go one after the other or on several threads.
TEST(SavePicture, OnlyTheLastFilesPixelsAreMade) {
    TempDir dir;
    constexpr int kLarge = 1200;  // a bitmap of 4.3 MB
    const std::vector<uint8_t> large = EncodeJpeg(kLarge, kLarge, SolidRgb(kLarge, kLarge, 200, 30, 30));
    dir.write("a.mp3", TaggedWithPicture("image/jpeg", large));
    PngSpec small;
    small.width = 3, small.height = 1, small.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    dir.write("b.mp3", TaggedWithPicture("image/png", EncodePng(small)));
    dir.write("c.mp3", TaggedWithPicture("image/jpeg", large));
    dir.write("d.mp3", TaggedWithPicture("image/jpeg", EncodeJpeg(8, 4, SolidRgb(8, 4, 0, 0, 255))));
    // 1200 * 1200 * 3 = 4,320,000 bytes, the least single allocation that counts as the large
    // bitmap.
    constexpr size_t kBitmap = size_t{kLarge} * kLarge * 3;
    struct Case {
        std::vector<std::string> files;
        int width;
        bool largeMade;
    };
    const Case cases[] = {
        {{"a.mp3", "b.mp3", "c.mp3", "d.mp3"}, 8, false},
        {{"c.mp3", "d.mp3", "b.mp3"}, 3, false},
        {{"b.mp3", "d.mp3", "a.mp3"}, kLarge, true},  // the probe sees a bitmap it should
    };
    for (const Case& c : cases) {
        for (unsigned jobs : {1u, 4u}) {
            SCOPED_TRACE(testing::PrintToString(c.files) + " -j " + std::to_string(jobs));
            cli::Options opt;
            opt.savePicture = dir.path() + "/out.png";
            for (const std::string& f : c.files) opt.paths.push_back(dir.path() + "/" + f);
            // Removes the previous run's PNG, which would otherwise pass for this one's, as both
            // job counts expect the same width.
            std::remove(opt.savePicture.c_str());
            cli::FileWalk walk(opt.paths, false);
            cli::Progress progress(0);
            batch::Tally tally;
            int status;
            size_t largest;
            {
                // This scope ends before the checks, so their failures print on the real output
                // and loading the PNG is not measured.
                Quiet quiet;
                AllocationProbe probe;
                status = jobs == 1 ? cli::RunInOrder(walk, opt, progress, tally)
                                   : cli::RunInParallel(walk, opt, jobs, progress, tally);
                largest = probe.largest();
            }
            EXPECT_EQ(status, 0);
            // Compared as two booleans, so it fails both when the bitmap is made needlessly and
            // when it is missing.
            EXPECT_EQ(largest >= kBitmap, c.largeMade) << largest;
            TBitmap out;
            LoadPngFile(opt.savePicture, out);
            EXPECT_EQ(out.Width, c.width);
        }
    }
}

TEST(SavePicture, NoPictureOrNoPlaceToWriteIt) {
    TempDir dir;
    const std::string plain = dir.write("plain.mp3", Bytes().zeros(300));
    const Saved none = SaveWith(dir, "--save-picture '" + dir.path() + "/out.png' '" + plain + "'");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "sondeur-dump : aucune image à enregistrer\n");

    // The picture refused for its signature leaves the window without one.
    const std::string refused = dir.write("bad.mp3", TaggedWithPicture("image/png", {0xFF, 0xD8, 0xFF}));
    EXPECT_EQ(SaveWith(dir, "--save-picture '" + dir.path() + "/out.png' '" + refused + "'").status, 1);

    const std::string cover = std::string(SONDEUR_TEST_DATA) + "/id3v24.mp3";
    const std::string nowhere = dir.path() + "/no/folder/out.png";
    const Saved unwritable = SaveWith(dir, "--save-picture '" + nowhere + "' '" + cover + "'");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err, "sondeur-dump : impossible d'écrire l'image dans " + nowhere + "\n");

    // The option comes last with no path after it: a usage error, status 2, where a failed save
    // gives 1.
    EXPECT_EQ(SaveWith(dir, "'" + cover + "' --save-picture").status, 2);
    // Only the two inputs remain: no failed run left a PNG or created the absent folder.
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"bad.mp3", "plain.mp3"}));
}

}  // namespace
