// The engine of a library at once: what the folder walk gives and says,
// a run stopped half way, and the line that sums a run up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "batch/FolderWalk.h"
#include "batch/LibraryPasses.h"
#include "batch/OrderedRun.h"
#include "batch/Tally.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur::batch;
using sondeur::test::Bytes;
using sondeur::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Drains the walk and keeps its order. The notices stay in the walk, for the test to take
// afterwards.
std::vector<std::string> Walk(FileWalk& walk) {
    std::vector<std::string> files;
    for (std::string p; walk.Next(p);) files.push_back(p);
    return files;
}

TEST(FolderWalk, LinksThatLeadNowhereAreSaidAndTheWalkGoesOn) {
    TempDir dir;
    dir.write("a.mp3", Bytes{1});
    dir.write("z.mp3", Bytes{2});
    // A relative target is looked up in the link's own folder, so loop.mp3 leads to itself, while
    // dangling.mp3 leads to a name that does not exist. Each case has its own notice.
    fs::create_symlink("loop.mp3", dir.path() + "/loop.mp3");
    fs::create_symlink("absent.mp3", dir.path() + "/dangling.mp3");
    fs::create_symlink(dir.path(), dir.path() + "/self");  // a folder link: not followed, no loop
    // A file with another extension is passed over without a notice.
    dir.write("notes.txt", Bytes{3});
    FileWalk walk({dir.path()}, true);
    EXPECT_EQ(Walk(walk), (std::vector<std::string>{dir.path() + "/a.mp3", dir.path() + "/z.mp3"}));
    auto notices = walk.TakeNotices();
    // Sorted, so that the test does not depend on the order in which the walk met the links.
    std::sort(notices.begin(), notices.end());
    EXPECT_EQ(notices, (std::vector<std::string>{"lien en boucle ignoré : " + dir.path() + "/loop.mp3",
                                                 "lien sans cible ignoré : " + dir.path() + "/dangling.mp3"}));
    EXPECT_TRUE(walk.TakeNotices().empty());
}

TEST(FolderWalk, AFolderRemovedDuringTheWalkIsSaid) {
    TempDir dir;
    dir.write("a.mp3", Bytes{1});
    fs::create_directory(dir.path() + "/b");
    dir.write("b/x.mp3", Bytes{1});
    dir.write("c.mp3", Bytes{1});
    FileWalk walk({dir.path()}, true);
    std::string p;
    ASSERT_TRUE(walk.Next(p));
    EXPECT_EQ(p, dir.path() + "/a.mp3");
    // The folder goes away after a.mp3 is handed out and before the walk reads b. A walk that
    // listed the whole tree at the start would still give b/x.mp3 and have nothing to say.
    fs::remove_all(dir.path() + "/b");
    ASSERT_TRUE(walk.Next(p));
    EXPECT_EQ(p, dir.path() + "/c.mp3");
    EXPECT_FALSE(walk.Next(p));
    EXPECT_EQ(walk.TakeNotices(),
              std::vector<std::string>{"dossier illisible : " + dir.path() + "/b (le dossier n'existe pas)"});
}

TEST(FolderWalk, NamesThatAreNotUtf8AndAGivenLinkToAFolder) {
    TempDir dir, other;
    fs::create_directory(dir.path() + "/album");
    const std::string latin1 = "\xE9t\xE9.mp3";  // "été" in ISO-8859-1
    dir.write("album/" + latin1, Bytes{1});
    fs::create_symlink(dir.path() + "/album", other.path() + "/link");
    // A link given as a starting point is followed, unlike one met inside a folder, and the paths
    // keep the link's name instead of its target's. The byte E9 comes through unchanged.
    FileWalk walk({other.path() + "/link"}, true);
    EXPECT_EQ(Walk(walk), std::vector<std::string>{other.path() + "/link/" + latin1});
    EXPECT_TRUE(walk.TakeNotices().empty());
}

TEST(OrderedRun, AStoppedRunHandsOnTheFilesItTookInOrderAndEnds) {
    std::vector<std::string> paths;
    for (int i = 0; i < 5000; ++i) paths.push_back("f" + std::to_string(i));
    for (unsigned jobs : {1u, 8u}) {
        SCOPED_TRACE(jobs);
        std::vector<size_t> printed;
        // The first callback has to stop the very run it is passed to, so it goes through a
        // pointer that is set after construction and before Run().
        OrderedRunOf<Rendered>* self = nullptr;
        OrderedRun run(
            jobs,
            [&](const std::string&, size_t index) {
                // Files already taken when the stop comes must still be handed on, so at least 0
                // to 100 are printed: 101 results, hence more than 100.
                if (index == 100) self->Stop();
                return Rendered{std::to_string(index), true};
            },
            [&](std::vector<Rendered>& next) {
                for (const Rendered& r : next) printed.push_back(std::stoul(r.text));
            });
        self = &run;
        FileWalk walk(paths, false);
        EXPECT_TRUE(run.Run(walk));
        EXPECT_TRUE(run.Stopped());
        ASSERT_GT(printed.size(), 100u);
        EXPECT_LT(printed.size(), paths.size());
        // Each result equals its position, which rules out gaps, repeats and swaps even with eight
        // jobs.
        for (size_t i = 0; i < printed.size(); ++i) ASSERT_EQ(printed[i], i);
    }
}

TEST(Tally, TheLineInFrench) {
    struct Case {
        Tally tally;
        const char* line;
    };
    // The fields are files, files with problems and unreadable files. French keeps the singular
    // for 0 as well as for 1, and thousands are grouped.
    const Case cases[] = {
        {{0, 0, 0}, "0 fichier · 0 avec problème · 0 illisible"},
        {{1, 1, 1}, "1 fichier · 1 avec problème · 1 illisible"},
        {{20000, 37, 3}, "20 000 fichiers · 37 avec problèmes · 3 illisibles"},
        {{1234567, 2, 1000}, "1 234 567 fichiers · 2 avec problèmes · 1 000 illisibles"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.tally.Line(), c.line);
    Tally t;
    t.Add(true, false);
    t.Add(false, false);
    t.Add(true, true);
    EXPECT_EQ(t.Line(), "3 fichiers · 1 avec problème · 1 illisible");
}

TEST(Tally, TotalDurations) {
    EXPECT_EQ(TotalDuration(0), "0 s");
    EXPECT_EQ(TotalDuration(59.4), "59 s");
    EXPECT_EQ(TotalDuration(60), "1 min");
    // 3599 s is 59.98 min and rounds to 60, but the unit is chosen before rounding, so it does not
    // become 1 h.
    EXPECT_EQ(TotalDuration(3599), "60 min");
    EXPECT_EQ(TotalDuration(1412.2 * 3600), "1 412 h");
    EXPECT_EQ(TotalDuration(-5), "0 s");
}

}  // namespace

namespace {

Bytes Frames(int n) {
    Bytes b;
    // A Layer III frame at 128 kbit/s and 44100 Hz takes 144 × 128000 / 44100 = 417 bytes, rounded
    // down, and holds 1152 samples. Ten frames make the 4170 bytes expected below.
    for (int i = 0; i < n; ++i) b.raw(sondeur::test::MpegFrame(0xFFFB9064, 417));
    return b;
}

TEST(LibraryPasses, AFileThatVanishesOrChangesBetweenThePasses) {
    TempDir dir;
    const std::string gone = dir.write("gone.mp3", Frames(10));
    const std::string changed = dir.write("changed.mp3", Frames(10));
    const std::string kept = dir.write("kept.mp3", Frames(10));
    LibraryFile g = FirstPass(gone), c = FirstPass(changed), k = FirstPass(kept);
    // A place other than 0, so that a second reading which reset it would show.
    c.index = 7;
    for (const LibraryFile* f : {&g, &c, &k}) {
        EXPECT_TRUE(f->ok);
        EXPECT_EQ(f->outcome, sondeur::RunOutcome::Completed);
        EXPECT_EQ(f->size, 4170);
        EXPECT_TRUE(f->facts.fields.Empty());  // the structures are not kept
    }
    fs::remove(gone);
    // The file grows from 4170 to 12510 bytes, so what the first pass found no longer holds.
    dir.write("changed.mp3", Frames(30));

    ApplySecondPass(g, SecondPass(FileSeen(g)));
    // A vanished file also counts as streamed: its second pass is over, though there was nothing
    // to read.
    EXPECT_TRUE(g.vanished && g.streamed);
    ApplySecondPass(c, SecondPass(FileSeen(c)));
    EXPECT_EQ(c.size, 30 * 417);  // read again
    EXPECT_EQ(c.index, 7u);       // and still in its place
    // 30 × 1152 / 44100 is about 0.784 s, against 0.261 s for the ten frames of the first pass.
    EXPECT_NEAR(*c.facts.summary.durationS, 30 * 1152 / 44100.0, 1e-9);
    ApplySecondPass(k, SecondPass(FileSeen(k)));
    EXPECT_NEAR(*k.facts.summary.durationS, 10 * 1152 / 44100.0, 1e-9);
    EXPECT_EQ(k.facts.summary.durationSource, "frames");
    EXPECT_FALSE(k.vanished);
}

TEST(LibraryPasses, AFileThatCannotBeReadIsOneHonestRow) {
    TempDir dir;
    const std::string tiny = dir.write("tiny.mp3", Bytes{1, 2});
    // Two bytes can be opened but not analysed, which gives Failed; a path that cannot be opened
    // gives Unopened. Both carry a text that says why.
    LibraryFile t = FirstPass(tiny);
    EXPECT_FALSE(t.ok);
    EXPECT_EQ(t.outcome, sondeur::RunOutcome::Failed);
    EXPECT_FALSE(t.failure.empty());
    LibraryFile absent = FirstPass(dir.path() + "/absent.mp3");
    EXPECT_EQ(absent.outcome, sondeur::RunOutcome::Unopened);
    EXPECT_EQ(absent.failure.substr(0, 8), "Fichier ");
}

}  // namespace
