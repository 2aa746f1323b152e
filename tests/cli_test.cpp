// sondeur-dump as a whole process: the JSON shape, exit statuses, folders.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"

using namespace sondeur::test;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs the sondeur-dump program as a child process through a shell and checks what a user would
// get: standard output, error output and exit status. Each test writes its inputs into a TempDir
// or takes bundled samples, quotes the paths, runs the command and parses the JSON, CSV or text
// that comes back. Dump drops the error output, while DumpWithErrors also keeps it, in a file of
// its own. The statuses expected are 0 for success, 1 when a file is refused or fails, 2 for a
// wrong command line and 3 for problems found under --problems.
struct DumpRun {
    std::string out;
    int status = -1;
};

// The command line is one string that a shell splits, so paths in args must already have gone
// through Quote. Settings in env go before the program through the env command, so they hold for
// the child alone: "LC_ALL=x" gives "env LC_ALL=x sondeur-dump ...", and the test process keeps
// its own locale.
DumpRun Dump(const std::string& args, const std::string& env = "") {
    DumpRun r;
    std::string cmd = (env.empty() ? "" : "env " + env + " ") + std::string(SONDEUR_DUMP) + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    char buf[4096];
    // The pipe is read to its end before pclose: closing earlier could stop the child in the
    // middle of a write and change its status.
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose returns a wait status, not the exit code: an exit with 1 arrives as 256 on Linux, and
    // WEXITSTATUS brings it back to 1. A child that did not exit normally gives -1, which equals
    // none of the statuses expected here.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single quotes keep spaces and other special characters from the shell. The string must hold no
// single quote itself, since that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Ten zero bytes stand before the tag and no MPEG frame anywhere: the file is analysed without
// error, yet it has no stream, which the --stream test needs for its null.
Bytes Id3v1File(const std::string& title) { return Bytes().zeros(10).raw(Id3v1Tag(title, "", 0)); }

TEST(Cli, JsonShapeOnTheBundledSample) {
    DumpRun r = Dump("--json " + Quote(std::string(SONDEUR_SAMPLES) + "/sample.mp3"));
    EXPECT_EQ(r.status, 0);
    // ordered_json keeps the members as they were printed. Plain json sorts its keys, so the
    // comparison of the key list below would say nothing of the order.
    auto j = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(j["path"], std::string(SONDEUR_SAMPLES) + "/sample.mp3");
    EXPECT_EQ(j["caption"], j["path"]);
    EXPECT_EQ(j["labels"], json({"Tag ID3 v1", "Tag ID3 v2", "Audio MP3"}));
    // An assertion that ends the test, because the next line reads into the first pane.
    ASSERT_EQ(j["panes"].size(), 3u);
    EXPECT_EQ(j["panes"][0][0], "Titre: Chanson d'été");
    EXPECT_TRUE(j["messages"].is_array());
    EXPECT_TRUE(j["error"].is_null());
    EXPECT_TRUE(j["picture"]["visible"].is_boolean());
    EXPECT_TRUE(j["picture"]["width"].is_number_integer());
    // The whole list is compared in order, so a member added, dropped or moved fails here. There
    // is no "stream" among them, since --stream was not given.
    EXPECT_EQ(std::vector<std::string>({"path", "caption", "labels", "panes", "messages", "error", "picture",
                                        "summary", "fields", "problems"}),
              [&] {
                  std::vector<std::string> keys;
                  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
                  return keys;
              }());
}

TEST(Cli, ExitStatusAndFreshStatePerFile) {
    TempDir dir;
    std::string good = dir.write("a.mp3", Id3v1File("A"));
    std::string refused = dir.write("b.ogg", Id3v1File("B"));
    std::string tiny = dir.write("c.mp3", Bytes{1, 2});
    EXPECT_EQ(Dump(Quote(good)).status, 0);
    // One refused file is enough for status 1, although the file before it was read well.
    EXPECT_EQ(Dump(Quote(good) + " " + Quote(refused)).status, 1);
    EXPECT_EQ(Dump(Quote(dir.path() + "/absent.mp3")).status, 1);
    // Status 2 is for command lines that cannot be run: no file at all, an unknown option, or zero
    // jobs.
    EXPECT_EQ(Dump("").status, 2);
    EXPECT_EQ(Dump("--bogus " + Quote(good)).status, 2);
    EXPECT_EQ(Dump("-j 0 " + Quote(good)).status, 2);

    DumpRun r = Dump("--json " + Quote(good) + " " + Quote(tiny));
    EXPECT_EQ(r.status, 1);
    auto nl = r.out.find('\n');
    // Each file gives one line of JSON. The first newline parts the two; the newline left at the
    // end of the second piece is white space to the parser.
    json first = json::parse(r.out.substr(0, nl)), second = json::parse(r.out.substr(nl + 1));
    EXPECT_EQ(second["caption"], tiny);
    EXPECT_FALSE(second["error"].is_null());

    // A refused file in a fresh window shows a fresh window; in a session it
    // leaves the previous file's caption and lines, as a user would see them.
    DumpRun fresh = Dump("--json " + Quote(good) + " " + Quote(refused));
    // The good file's object comes first, so the refused file's starts after the first newline.
    json alone = json::parse(fresh.out.substr(fresh.out.find('\n') + 1));
    EXPECT_EQ(alone["caption"], "Version 11.6");
    EXPECT_TRUE(alone["panes"][0].empty());
    EXPECT_EQ(alone["messages"], json({"Fichier différent de MP1, 2 ou 3"}));
    DumpRun session = Dump("--json --session " + Quote(good) + " " + Quote(refused));
    json s = json::parse(session.out.substr(session.out.find('\n') + 1));
    EXPECT_EQ(s["caption"], good);
    // The panes to compare with come from the earlier run without --session, where the same good
    // file was also first.
    EXPECT_EQ(s["panes"][0], first["panes"][0]);
}

TEST(Cli, SessionShowsNothingOfTheLastFile) {
    TempDir dir;
    const std::string covered = std::string(SONDEUR_SAMPLES) + "/sample.mp3";
    const std::string refused = dir.write("b.mp4", Id3v1File("B"));
    const std::string tiny = dir.write("c.mp3", Bytes{1, 2});
    DumpRun r = Dump("--json --session " + Quote(covered) + " " + Quote(refused) + " " + Quote(tiny));
    std::vector<json> runs;
    // Cuts the output at each newline and parses every piece. Text after the last newline would
    // not be parsed, so the count of three below also checks that the last object ends its line.
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        runs.push_back(json::parse(r.out.substr(at, nl - at)));
    ASSERT_EQ(runs.size(), 3u);
    // The first file must really show a picture, or the comparisons below could not tell a picture
    // that was kept or cleared from one that never was there.
    ASSERT_TRUE(runs[0]["picture"]["visible"]);
    ASSERT_GT(runs[0]["picture"]["width"], 0);
    // Refused: the window as the first file left it.
    for (const char* key : {"caption", "labels", "panes", "picture"}) EXPECT_EQ(runs[1][key], runs[0][key]) << key;
    // Opened and failed at once: its own caption, empty panes, no picture.
    EXPECT_EQ(runs[2]["caption"], tiny);
    // Three empty arrays in braces make an array of arrays. On the next line the braces make an
    // object instead, because each inner pair starts with a string.
    EXPECT_EQ(runs[2]["panes"], json({json::array(), json::array(), json::array()}));
    EXPECT_EQ(runs[2]["picture"], json({{"visible", false}, {"width", 0}, {"height", 0}}));
    EXPECT_FALSE(runs[2]["error"].is_null());
}

// A cover of 1.5 MB: refused with the designed box by default, shown as any
// other with a larger limit, refused again under a limit below it.
TEST(Cli, LargeCoversFollowThePictureSizeLimit) {
    TempDir dir;
    // The cover is 1500000 bytes: above the 500 Ko of the default message and above 1048576, but
    // below 16777216, so the limits in the table fall on both sides of it.
    const std::string track = dir.write("a.mp3", CoveredTrack(PaddedJpeg(48, 32, 1500000), "A"));
    struct Case {
        std::string option;
        std::vector<std::string> messages;
        bool shown;
    };
    // A limit of 0 shows the cover, so zero does not refuse everything. The two ways to write the
    // option, with a space and with an equals sign, are both covered.
    const Case cases[] = {
        {"", {"Image trop grosse > 500Ko"}, false},
        {"--max-picture-bytes 16777216", {}, true},
        {"--max-picture-bytes=0", {}, true},
        {"--max-picture-bytes 1048576", {"Image trop grosse > 1 Mo"}, false},
    };
    for (const Case& c : cases) {
        // The option goes in unquoted so that the shell splits it into name and value. When it is
        // empty, only an extra space is left, which the shell drops.
        const DumpRun r = Dump("--json " + c.option + " " + Quote(track));
        SCOPED_TRACE(c.option);
        // A cover that is refused is reported in the messages, but it does not make the run fail.
        EXPECT_EQ(r.status, 0);
        const json j = json::parse(r.out);
        // Made from a vector, an empty list of messages compares as an empty array and not as
        // null.
        EXPECT_EQ(j["messages"], json(c.messages));
        // A picture that is not shown must report a size of 0 by 0, not the 48 by 32 of the file.
        EXPECT_EQ(j["picture"], json({{"visible", c.shown}, {"width", c.shown ? 48 : 0}, {"height", c.shown ? 32 : 0}}));
        const std::string type = c.shown ? "image/jpeg" : "Problème Image";
        // The size in the pane is that of the frame's body: 1500000 bytes of picture after 14 of
        // encoding (1), "image/jpeg" with its zero (11), picture type (1) and an empty
        // description's zero (1). It is the same whether or not the picture is shown.
        EXPECT_EQ(j["panes"][1][2], "APIC : Taille de image : 1500014");
        EXPECT_EQ(j["panes"][1][3], "           Type de image : " + type);
    }
}

TEST(Cli, FoldersInSortedOrderWhateverTheThreads) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() + "/b/c");
    std::filesystem::create_directories(dir.path() + "/a");
    std::filesystem::create_directories(dir.path() + "/b/c d");
    std::filesystem::create_directories(dir.path() + "/a/w");
    // "c d" sorts before "c/" and "w.mp3" before "w/": the order is the whole paths', not the names'.
    for (const char* name :
         {"b/c/z.mp3", "b/y.MP2", "a/x.wma", "a/w.mp3", "b/skip.txt", "b/c/v.mp1", "b/c d/u.mp3", "a/w/t.mp3"})
        dir.write(name, Id3v1File(name));
    // The link leads to a folder that is walked anyway. Were it followed, its files would turn up
    // a second time under b/link in the list below.
    std::filesystem::create_directory_symlink(dir.path() + "/a", dir.path() + "/b/link");
    DumpRun one = Dump("--json -r -j 1 " + Quote(dir.path()));
    DumpRun many = Dump("--json -r -j 4 " + Quote(dir.path()));
    // The single-threaded run is the reference: the list checked below is read from it alone, and
    // this equality carries the result over to four threads.
    EXPECT_EQ(one.out, many.out);
    std::vector<std::string> paths;
    size_t start = 0;
    for (size_t nl; (nl = one.out.find('\n', start)) != std::string::npos; start = nl + 1)
        paths.push_back(json::parse(one.out.substr(start, nl - start))["path"]);
    const std::string d = dir.path();
    // The space is 0x20, the dot 0x2E and the slash 0x2F, hence "a/w.mp3" before "a/w/t.mp3" and
    // "b/c d/" before "b/c/". The text file and the link's contents are left out, while the
    // extension in capitals is taken.
    EXPECT_EQ(paths, (std::vector<std::string>{d + "/a/w.mp3", d + "/a/w/t.mp3", d + "/a/x.wma", d + "/b/c d/u.mp3",
                                               d + "/b/c/v.mp1", d + "/b/c/z.mp3", d + "/b/y.MP2"}));
}

// More files than the workers hold at once: the output still follows the walk.
TEST(Cli, LargeFolderSameOutputWhateverTheThreads) {
    TempDir dir;
    // The remainders by 7 and by 3 spread the files over 21 folders, 28 or 29 in each. File 22,
    // for instance, goes to d1/e1/f22.mp3.
    for (int i = 0; i < 600; ++i) {
        std::string sub = "d" + std::to_string(i % 7) + "/e" + std::to_string(i % 3);
        std::filesystem::create_directories(dir.path() + "/" + sub);
        std::string name = sub + "/f" + std::to_string(i) + ".mp3";
        dir.write(name, Id3v1File(name.c_str()));
    }
    DumpRun one = Dump("-r -j 1 " + Quote(dir.path()));
    DumpRun many = Dump("-r -j 3 " + Quote(dir.path()));
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(many.status, 0);
    EXPECT_EQ(one.out, many.out);
    size_t files = 0;
    // The step by one after each match makes the next search start past it. The count is needed
    // besides the equality above, which two runs that lost the same files would also pass.
    for (size_t at = 0; (at = one.out.find("Fichier : ", at)) != std::string::npos; ++at) ++files;
    EXPECT_EQ(files, 600u);
}

TEST(Cli, StreamMemberAndLineOnlyWithTheOption) {
    // Both paths are quoted here once, so they go into the commands below as they are.
    const std::string vbr = Quote(std::string(SONDEUR_TEST_DATA) + "/stream/lame-vbr.mp3");
    TempDir dir;
    const std::string none = Quote(dir.write("rien.mp3", Id3v1File("A")));
    auto j = nlohmann::ordered_json::parse(Dump("--json --stream " + vbr).out);
    std::vector<std::string> keys;
    for (auto it = j["stream"].begin(); it != j["stream"].end(); ++it) keys.push_back(it.key());
    // As for the top level, names and order are both fixed, so that a reader of the output may
    // rely on them.
    EXPECT_EQ(keys, (std::vector<std::string>{"frames", "duration_ms", "gapless_duration_ms", "bitrate_mode",
                                              "min_kbps", "max_kbps", "avg_kbps", "mismatched_frames",
                                              "junk_bytes", "first_junk_offset", "trailing_junk_bytes",
                                              "trailing_junk_offset", "truncated_last_frame",
                                              "stream_offset", "junk_before_bytes", "layer", "header_frames",
                                              "header_bytes", "shown_header_offset", "header_packets",
                                              "data_packets", "whole_packets"}));
    // The text line below gives 1,045 s for these 40 frames, about 26.1 ms each, which is 1152
    // samples at 44100 Hz. The encoder's delay and padding make up the 45 ms between that and the
    // 1000 ms without gaps.
    EXPECT_EQ(j["stream"]["frames"], 40);
    EXPECT_EQ(j["stream"]["gapless_duration_ms"], 1000);
    EXPECT_EQ(j["stream"]["bitrate_mode"], "VBR");
    // An offset is null when there is nothing to point at, while the matching count is 0.
    EXPECT_TRUE(j["stream"]["first_junk_offset"].is_null());
    EXPECT_EQ(j["stream"]["trailing_junk_bytes"], 0);
    EXPECT_TRUE(j["stream"]["trailing_junk_offset"].is_null());
    // With the option, a file without audio still has the member, as null. Without the option the
    // member is not there at all, as checked further down.
    EXPECT_TRUE(json::parse(Dump("--json --stream " + none).out)["stream"].is_null());
    // 102 400 bytes put after the stream's 17 135 by make-stream-faults.
    const auto noisy =
        json::parse(Dump("--json --stream " + Quote(std::string(SONDEUR_TEST_DATA) + "/stream/fault-noise-after.mp3")).out);
    EXPECT_EQ(noisy["stream"]["trailing_junk_bytes"], 102400);
    // The offset is the first byte after the stream, so it equals the stream's length of 17135.
    // These bytes count as trailing junk alone: junk_bytes stays 0.
    EXPECT_EQ(noisy["stream"]["trailing_junk_offset"], 17135);
    EXPECT_EQ(noisy["stream"]["junk_bytes"], 0);
    EXPECT_FALSE(json::parse(Dump("--json " + vbr).out).contains("stream"));

    // The text report gains one line at its end, and only that.
    const std::string plain = Dump(vbr).out, walked = Dump("--stream " + vbr).out;
    // Must end the test when it fails: once the plain report is known to be the start of the
    // other, the substr from its length on cannot be out of range.
    ASSERT_EQ(walked.substr(0, plain.size()), plain);
    EXPECT_EQ(walked.substr(plain.size()),
              "\nDurée exacte : 1,045 s (sans délai ni remplissage de l'encodeur : 1,000 s) · 40 trames · "
              "VBR 32–256 kbit/s (moy. 109) · flux sain\n");
    // Three files for three threads, with the short one in the middle: lines must come out in the
    // order of the arguments, not in the order in which the files are done.
    EXPECT_EQ(Dump("--stream -j 3 " + vbr + " " + none + " " + vbr).out,
              Dump("--stream -j 1 " + vbr + " " + none + " " + vbr).out);
}

}  // namespace

namespace {

// French regional settings give French dates, whether or not the machine
// has the French locale generated ("@absent" names one it surely lacks).
TEST(Cli, DatesUnderFrenchSettings) {
    const std::string wmv = Quote(std::string(SONDEUR_TEST_DATA) + "/ffmpeg-wmv2-64x48-wmav2.wmv");
    // In the last setting LC_ALL and LC_TIME are empty, which POSIX treats as not set, so LANG
    // decides. The locale must be looked up in that order: LC_ALL, LC_TIME, LANG.
    for (const char* env : {"LC_ALL=fr_FR.UTF-8", "LC_ALL=fr_FR.UTF-8@absent", "LC_ALL= LC_TIME= LANG=fr_FR.UTF-8"}) {
        DumpRun r = Dump("--json " + wmv, env);
        auto j = json::parse(r.out);
        const auto& memo3 = j["panes"][2];
        // The line is searched for rather than read at a fixed place, so other lines of the third
        // pane may change freely. The day must come before the month.
        EXPECT_NE(std::find(memo3.begin(), memo3.end(), "   = 25/12/2006 14:03:27"), memo3.end()) << env;
    }
}

}  // namespace

namespace {

// A report that cannot be written is a failure, said on the error output.
TEST(Cli, AReportThatCannotBeWrittenFails) {
    const std::string sample = Quote(std::string(SONDEUR_SAMPLES) + "/sample.mp3");
    // One file by itself and three files on three threads, since both ways of writing the report
    // must notice the failure.
    for (const std::string& args : {sample, "-j 3 " + sample + " " + sample + " " + sample}) {
        SCOPED_TRACE(args);
        // The order of the redirections matters: errors go to the pipe first, then standard output
        // alone moves to /dev/full, where every write fails for want of space. The other way
        // round, both would end in /dev/full and nothing could be read.
        const std::string cmd = std::string(SONDEUR_DUMP) + " " + args + " 2>&1 >/dev/full";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string err;
        char buf[512];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
        const int st = pclose(p);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 1);
        // Compared whole, so the message must appear exactly once, even when three reports could
        // not be written.
        EXPECT_EQ(err, "sondeur-dump : écriture du rapport impossible : plus de place sur le disque\n");
    }
}

}  // namespace

// A name that is not UTF-8 gets a form of its bytes that round-trips; a
// folder that cannot be read is named and fails the run.
TEST(Cli, NamesThatAreNotUtf8AndFoldersThatCannotBeRead) {
    TempDir dir;
    // The two names differ only in the byte that is not UTF-8, so their escaped forms must differ
    // as well. The dot ends the hexadecimal escape, which would otherwise take further hexadecimal
    // digits.
    const std::string ff = dir.write("bad\xff.mp3", Id3v1File("A"));
    const std::string fe = dir.write("bad\xfe.mp3", Id3v1File("B"));
    const std::string plain = dir.write("été.mp3", Id3v1File("C"));
    std::vector<json> runs;
    const DumpRun r = Dump("--json " + Quote(ff) + " " + Quote(fe) + " " + Quote(plain));
    for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
        runs.push_back(json::parse(r.out.substr(at, nl - at)));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]["path_escaped"], dir.path() + "/bad%FF.mp3");
    EXPECT_EQ(runs[1]["path_escaped"], dir.path() + "/bad%FE.mp3");
    // Letters beyond ASCII are no reason to escape: this name is valid UTF-8 and "path" holds it
    // unchanged.
    EXPECT_FALSE(runs[2].contains("path_escaped"));
    EXPECT_EQ(runs[2]["path"], plain);

    // Deeper than PATH_MAX: made by descending with chdir, folder by folder.
    TempDir deep;
    const std::string top = deep.path();
    dir.write("keep.mp3", Id3v1File("D"));
    // chdir acts on the whole process, so the starting folder is held open and fchdir comes back
    // to it, without needing its path.
    const int fd = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(chdir(top.c_str()), 0);
    // A name of 200 bytes is allowed by itself, but 25 levels with their slashes make 5025 bytes,
    // more than the 4096 of PATH_MAX on Linux. Made one relative step at a time, no single call
    // sees a long path.
    const std::string level(200, 'd');
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
    }
    ASSERT_EQ(fchdir(fd), 0);
    close(fd);
    for (const char* jobs : {"-j 1", "-j 4"}) {
        // Only the error output reaches the pipe; the report is thrown away. A second, readable
        // folder is given too, so the walk has something besides the deep one.
        const std::string cmd = std::string(SONDEUR_DUMP) + " -r " + jobs + " " + Quote(top) + " " + Quote(dir.path()) +
                                " 2>&1 >/dev/null";
        FILE* p = popen(cmd.c_str(), "r");
        std::string err;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
        const int st = pclose(p);
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1) << jobs;
        // Only the start of the path is checked, down to the first level, because the depth at
        // which reading stops is of no matter here.
        EXPECT_NE(err.find("sondeur-dump : dossier illisible : " + top + "/" + level), std::string::npos) << jobs;
        EXPECT_NE(err.find("(le nom est trop long)"), std::string::npos) << err.substr(0, 200);
    }
    // Removed from the bottom up, by the same steps, before TempDir removes the rest.
    const int back = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(chdir(top.c_str()), 0);
    // Twenty-four steps lead to the parent of the deepest folder. Each rmdir then removes the
    // child, which is empty by now, and ".." goes up one level; the 25th removes the first level
    // from within top and ends in top's parent, from where fchdir returns.
    for (int i = 0; i < 24; ++i) ASSERT_EQ(chdir(level.c_str()), 0);
    for (int i = 0; i < 25; ++i) {
        ASSERT_EQ(rmdir(level.c_str()), 0);
        ASSERT_EQ(chdir(".."), 0);
    }
    ASSERT_EQ(fchdir(back), 0);
    close(back);
}
namespace {

// The two outputs are kept apart so that each can be compared whole.
struct FullRun {
    std::string out, err;
    int status = -1;
};

// Only standard output comes through the pipe. The error output goes to a temporary file, so the
// child cannot block on a second pipe that nobody is reading. The file goes away with errDir on
// return, after its text has been copied.
FullRun DumpWithErrors(const std::string& args) {
    TempDir errDir;
    const std::string errPath = errDir.path() + "/err";
    FullRun r;
    FILE* p = popen((std::string(SONDEUR_DUMP) + " " + args + " 2>" + Quote(errPath)).c_str(), "r");
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;) r.out.append(chunk, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Opened only after pclose, when the child has ended and its error output is complete.
    FILE* f = fopen(errPath.c_str(), "rb");
    if (f) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) r.err.append(buf, n);
        fclose(f);
    }
    return r;
}

// Splits at each end mark, which is left out. Empty pieces in between are kept, but a mark at the
// very end adds none: "a\n\nb\n" gives "a", "" and "b". With a comma as the mark it also splits
// CSV rows, without regard to quotes.
std::vector<std::string> Lines(const std::string& text, const std::string& end = "\n") {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t next = text.find(end, at);
        if (next == std::string::npos) next = text.size();
        lines.push_back(text.substr(at, next - at));
        at = next + end.size();
    }
    return lines;
}

// Frames of 128 kbit/s at 44 100 Hz, then an ID3v1 tag.
Bytes CleanStream(const std::string& title) {
    Bytes b;
    // 144 x 128000 / 44100 is 417.96, so a frame without padding has 417 bytes and the next header
    // follows right after it. Twenty in a row are well above the three that make a stream.
    for (int i = 0; i < 20; ++i) b.raw(MpegFrame(0xFFFB9064, 417));
    return b.raw(Id3v1Tag(title, "", 0));
}

// A small library: a clean file, a real one with junk between its frames,
// one too short to analyse, and a name that is not UTF-8.
struct Library {
    // The folder lives as long as the Library, so the paths stay valid for the whole test. The
    // names run from a to d, which fixes the order of a sorted walk and so the row of each file in
    // the reports.
    TempDir dir;
    std::string clean, junk, tiny, latin1;
    Library() {
        clean = dir.write("a.mp3", CleanStream("A"));
        fs::copy_file(std::string(SONDEUR_TEST_DATA) + "/stream/junk.mp3", dir.path() + "/b.mp3");
        junk = dir.path() + "/b.mp3";
        tiny = dir.write("c.mp3", Bytes{1, 2});
        // The byte 0xE9 by itself is not UTF-8, though it is a letter in Latin-1.
        latin1 = dir.write("d\xE9.mp3", CleanStream("D"));
    }
};

TEST(Cli, CsvOfALibraryAndItsSummingUp) {
    Library lib;
    for (const char* jobs : {"-j 1", "-j 4"}) {
        SCOPED_TRACE(jobs);
        FullRun r = DumpWithErrors(std::string(jobs) + " -r --csv --stream " + Quote(lib.dir.path()));
        EXPECT_EQ(r.status, 1);  // a file that could not be analysed outweighs a problem
        // The two files with problems are the one with junk and the short one; the latter is also
        // the one that is unreadable, so the counts overlap.
        EXPECT_EQ(r.err, "4 fichiers · 2 avec problèmes · 1 illisible\n");  // the short file has no stream
        ASSERT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
        // The last line end is checked and cut off first, so the rows counted are the header and
        // one for each of the four files.
        const auto rows = Lines(r.out.substr(0, r.out.size() - 2), "\r\n");
        ASSERT_EQ(rows.size(), 5u);
        EXPECT_EQ(rows[0].substr(0, 17), "path,format,tags,");
        // Splitting at every comma is enough here, as long as no cell before the ones read holds a
        // comma itself.
        auto cells = [](const std::string& row) { return Lines(row, ","); };
        // Places in the row, counted from 0. A column added before them shifts both.
        const size_t problems = 25, outcome = 26;
        EXPECT_EQ(cells(rows[1])[0], lib.clean);
        EXPECT_EQ(cells(rows[1])[problems], "0");
        EXPECT_EQ(cells(rows[2])[0], lib.junk);
        EXPECT_EQ(cells(rows[2])[11], "frames");
        EXPECT_EQ(cells(rows[2])[problems], "1");
        EXPECT_EQ(cells(rows[3])[0], lib.tiny);
        EXPECT_EQ(cells(rows[3])[outcome], "failed");
        // The bytes EF BF BD are U+FFFD in UTF-8: the replacement character stands for the byte
        // 0xE9 of the name, so the CSV stays valid UTF-8.
        EXPECT_EQ(cells(rows[4])[0], lib.dir.path() + "/d\xEF\xBF\xBD.mp3");
        EXPECT_EQ(cells(rows[4])[outcome], "completed");
    }
}

TEST(Cli, OnlyTheFilesWithProblems) {
    Library lib;
    FullRun text = DumpWithErrors("-r --problems --stream " + Quote(lib.dir.path()));
    EXPECT_EQ(text.status, 1);
    // The wording of the failure is taken from a run on the short file alone, so this test does
    // not fix it.
    const std::string error = json::parse(Dump("--json " + Quote(lib.tiny)).out)["error"];
    // Each file gives its path, then one indented line per problem with offset, text and code, and
    // a dash where a problem has no offset. The two clean files give nothing at all.
    EXPECT_EQ(text.out, lib.junk + "\n  0x0011F4 : 7 octets parasites entre les trames, le premier à 0x11F4 (stream_junk_inside)\n" +
                            lib.tiny + "\n  0x000002 : " + error +
                            " (les panneaux s'arrêtent à 0x2) (analysis_failed)\n  — : aucun flux audio trouvé (no_stream)\n");

    FullRun lines = DumpWithErrors("-r --problems --stream --json " + Quote(lib.dir.path()));
    const auto objects = Lines(lines.out.substr(0, lines.out.size() - 1));
    ASSERT_EQ(objects.size(), 2u);
    // --problems chooses files but does not alter them: the object is the same, byte for byte, as
    // in a run without the option.
    EXPECT_EQ(objects[0], Lines(Dump("--stream --json " + Quote(lib.junk)).out)[0]);
    EXPECT_EQ(json::parse(objects[1])["path"], lib.tiny);

    FullRun csv = DumpWithErrors("-r --problems --stream --csv " + Quote(lib.dir.path()));
    EXPECT_EQ(Lines(csv.out, "\r\n").size(), 3u);  // the header and two rows
    EXPECT_EQ(Lines(csv.out, "\r\n")[1].substr(0, lib.junk.size()), lib.junk);
}

TEST(Cli, ExitStatusOfProblems) {
    Library lib;
    struct Case {
        std::string args;
        int status;
    };
    // Status 3 needs both --problems and a file that has one. A file that fails outright gives 1
    // even then, so 1 wins over 3. Asking for JSON and CSV together is a wrong command line.
    const Case cases[] = {
        {"--stream " + Quote(lib.clean), 0},
        {"--stream " + Quote(lib.clean) + " " + Quote(lib.junk), 0},  // problems are asked about with --problems
        {"--stream --problems " + Quote(lib.clean), 0},
        {"--stream --problems " + Quote(lib.clean) + " " + Quote(lib.junk), 3},
        {"--stream --problems --csv -j 2 " + Quote(lib.junk) + " " + Quote(lib.clean), 3},
        {"--stream --problems " + Quote(lib.junk), 3},
        {"--stream --problems " + Quote(lib.junk) + " " + Quote(lib.tiny), 1},
        {"--json --csv " + Quote(lib.clean), 2},
    };
    for (const Case& c : cases) EXPECT_EQ(DumpWithErrors(c.args).status, c.status) << c.args;
    // Without -r, no summing up on the error output.
    EXPECT_EQ(DumpWithErrors("--stream " + Quote(lib.junk)).err, "");
}

}  // namespace
