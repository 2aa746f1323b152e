// Hostile files and faults: what is not a regular file, a file that changes
// while it is read, files too large for 32-bit positions, what an analysis
// leaves behind, and generated worst cases for every walk over a file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "stream/StreamWalk.h"
#include "support/AllocationProbe.h"
#include "support/AsfBuilder.h"
#include "support/Fixtures.h"
#include "support/Folders.h"
#include "support/Images.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

using Lines = std::vector<std::string>;

std::string Inaccessible(const std::string& path) { return "Fichier " + path + "inaccessible!"; }

// An ID3v2.3 tag around the frames.
Bytes Id3v23(const Bytes& frames) { return Id3v2Tag(3, frames); }
Bytes Apic(const std::string& mime, const std::vector<uint8_t>& picture) {
    return Frame3("APIC", ApicBody(mime, "", picture));
}
Bytes Mp3(const Bytes& tag) { return Id3v2File(tag); }

// A host that truncates a file at its first message.
class TruncatingHost : public RecordingHost {
public:
    TruncatingHost(std::string path, off_t size)
        : RecordingHost(DateForms::French), path_(std::move(path)), size_(size) {}
    void ShowMessage(const std::string& text) override {
        RecordingHost::ShowMessage(text);
        if (done_) return;
        done_ = true;
        ASSERT_EQ(truncate(path_.c_str(), size_), 0);
    }

private:
    std::string path_;
    off_t size_;
    bool done_ = false;
};

TEST(HostileFiles, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<int> sockets;
    for (const std::string ext : {".mp3", ".wma"}) {
        // A FIFO with no writer: a blocking open would wait for one for ever.
        paths.push_back(dir.path() + "/fifo" + ext);
        ASSERT_EQ(mkfifo(paths.back().c_str(), 0600), 0);

        paths.push_back(dir.path() + "/socket" + ext);
        const int s = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(s, 0);
        sockets.push_back(s);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        ASSERT_LT(paths.back().size(), sizeof addr.sun_path);
        std::strcpy(addr.sun_path, paths.back().c_str());
        ASSERT_EQ(bind(s, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

        // A device that never ends, behind an audio file's name.
        paths.push_back(dir.path() + "/x" + ext);
        ASSERT_EQ(symlink("/dev/zero", paths.back().c_str()), 0);

        paths.push_back(dir.path() + "/folder" + ext);
        ASSERT_EQ(mkdir(paths.back().c_str(), 0700), 0);
    }
    for (const std::string& path : paths) {
        Analysis a;
        a.form.Caption = "précédent";
        a.open(path);
        EXPECT_EQ(a.host.messages, Lines{Inaccessible(path)}) << path;
        EXPECT_EQ(a.host.errors, Lines{}) << path;
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Unopened) << path;
        EXPECT_EQ(a.form.Caption, "précédent") << path;
        EXPECT_FALSE(a.form.InputFile.IsOpen()) << path;
    }
    for (int s : sockets) close(s);
}

// An ASF file whose Extended Content Description holds an ID3 tag with a
// picture of an unknown type, of `pictureBytes`, then another value. A value
// holds at most 65535 bytes: near that, what follows it lies past the
// reader's first 64 KiB.
Bytes AsfWithId3Picture(size_t pictureBytes) {
    const Bytes tag = AsfId3PictureTag("image/gif", std::vector<uint8_t>(pictureBytes, 7));
    Bytes values;
    values.le16(2).raw(AsfString("ID3")).le16(1).le16(static_cast<uint32_t>(tag.size())).raw(tag);
    values.raw(AsfString("Suite")).le16(5).le16(2).raw({1, 0});
    return AsfFile(AsfObject(AsfExtendedContentDescriptionGuid, values));
}

TEST(HostileFiles, AFileThatShrinksWhileAnalysedEndsInAnInputOutputError) {
    // A picture of an unknown type is skipped with a message; what follows it
    // lies beyond what the reader holds, in what the message's handler cuts off.
    const std::string ioError = "Erreur d'entrée/sortie : le fichier a changé pendant la lecture";
    TempDir dir;
    struct Case {
        std::string path;
        Lines messages, errors;
    };
    const std::string mp3 = dir.write("t.mp3", Mp3(Id3v23(Apic("image/gif", Bytes().fill(100000, 7).data()) +
                                                          Frame3("TIT2", Bytes{0}.text("after")))));
    const std::string wma = dir.write("t.wma", AsfWithId3Picture(65500));
    const Case cases[] = {
        {mp3, {"Type image inconnu:image/gif"}, {ioError}},
        // The ASF analysis's failures all end in the dispatcher's message.
        {wma, {"Type image inconnu:image/gif", "Type de fichier incorrect " + wma}, {}},
    };
    for (const Case& c : cases) {
        TruncatingHost host(c.path, 64);
        TForm1 form(host);
        form.OpenFile(c.path);
        EXPECT_EQ(host.messages, c.messages) << c.path;
        EXPECT_EQ(host.errors, c.errors) << c.path;
        EXPECT_EQ(form.LastOutcome, RunOutcome::Failed) << c.path;
        EXPECT_FALSE(form.InputFile.IsOpen()) << c.path;
    }
}

struct FileState {
    struct stat st;
    std::vector<uint8_t> bytes;
};

FileState StateOf(const std::string& path) {
    FileState s{};
    EXPECT_EQ(stat(path.c_str(), &s.st), 0) << path;
    s.bytes = ReadWholeFile(path);
    return s;
}

TEST(HostileFiles, AnalysedFilesAreLeftAsTheyWere) {
    int analysed = 0;
    for (const char* folder : {SONDEUR_TEST_DATA, SONDEUR_SAMPLES}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string path = e.path().string();
            if (!e.is_regular_file() || !AcceptedExtension(path)) continue;
            const FileState before = StateOf(path);
            Analysis a;
            a.open(path);
            AnalyseStream(path, StreamOriginOf(a.form));
            const FileState after = StateOf(path);
            EXPECT_EQ(after.bytes, before.bytes) << path;
            EXPECT_EQ(after.st.st_size, before.st.st_size) << path;
            EXPECT_EQ(after.st.st_mode, before.st.st_mode) << path;
            EXPECT_EQ(after.st.st_mtim.tv_sec, before.st.st_mtim.tv_sec) << path;
            EXPECT_EQ(after.st.st_mtim.tv_nsec, before.st.st_mtim.tv_nsec) << path;
            EXPECT_EQ(after.st.st_ctim.tv_sec, before.st.st_ctim.tv_sec) << path;
            EXPECT_EQ(after.st.st_ctim.tv_nsec, before.st.st_ctim.tv_nsec) << path;
            ++analysed;
        }
    }
    EXPECT_GE(analysed, 30);
}

class Folders : public OwnFolders {};

TEST_F(Folders, NothingIsLeftInAnyFolderAfterAPicture) {
    struct Case {
        std::string path;
        bool shown;  // a picture decoded into the window
    };
    PngSpec spec;
    spec.width = spec.height = 2;
    spec.rows.assign(12, 0x40);
    const std::vector<uint8_t> png = EncodePng(spec);
    const std::vector<Case> cases = {
        {std::string(SONDEUR_SAMPLES) + "/sample.mp3", true},
        {std::string(SONDEUR_TEST_DATA) + "/mutagen-id3-picture.wma", true},
        {input_.write("png.mp3", Mp3(Id3v23(Apic("image/png", png)))), true},
        {input_.write("bmp.mp3", Mp3(Id3v23(Apic("image/bmp", EncodeBmp(2, 1, SolidRgb(2, 1, 9, 9, 9)))))), true},
        // A JPEG signature and nothing a decoder takes: the window shows, empty.
        {input_.write("bad.mp3", Mp3(Id3v23(Apic("image/jpeg", Bytes{0xFF, 0xD8}.fill(300, 0x11).data())))), false},
        {input_.write("two.mp3", Mp3(Id3v23(Apic("image/png", png) + Apic("PNG", png)))), true},
    };
    for (const Case& c : cases) {
        Analysis a;
        a.form.FormCreate();
        a.open(c.path);
        EXPECT_EQ(a.host.errors, Lines{}) << c.path;
        EXPECT_TRUE(a.form.Form2.Visible) << c.path;
        EXPECT_EQ(!a.form.Form2.Image1.Picture.Empty(), c.shown) << c.path;
        EXPECT_EQ(tmp_.entries(), Lines{}) << c.path;
        EXPECT_EQ(work_.entries(), Lines{}) << c.path;
    }
}

// Codes by which the child of the read-only test tells what went wrong.
enum ChildFailure { kCannotDropRights = 10, kFolderWritable, kNoChdir, kErrors, kNoPicture, kFolderChanged };

int AnalyseInReadOnlyFolder(const std::string& work, const std::string& input) {
    if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        return kCannotDropRights;
    const std::string probe = work + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        return kFolderWritable;
    }
    if (chdir(work.c_str()) != 0) return kNoChdir;
    unsetenv("TMPDIR");
    RecordingHost host{DateForms::French};
    TForm1 form(host);
    form.FormCreate();
    form.OpenFile(input);
    if (!host.errors.empty()) return kErrors;
    if (!form.Form2.Visible || form.Form2.Image1.Picture.Empty()) return kNoPicture;
    if (!std::filesystem::is_empty(work)) return kFolderChanged;
    return 0;
}

TEST(HostileFiles, AReadOnlyWorkingDirectoryStillShowsPictures) {
    // A folder that the child, without rights when the test runs as root, can
    // read the sample from, and a folder it can enter and read but not write.
    std::string base = "/tmp/sondeur-ro-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    ASSERT_EQ(chmod(base.c_str(), 0755), 0);
    const std::string input = base + "/sample.mp3";
    std::filesystem::copy_file(std::string(SONDEUR_SAMPLES) + "/sample.mp3", input);
    ASSERT_EQ(chmod(input.c_str(), 0644), 0);
    const std::string work = base + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0500), 0);
    if (getuid() == 0) {
        ASSERT_EQ(chown(work.c_str(), 65534, 65534), 0);
    }

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(AnalyseInReadOnlyFolder(work, input));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
}

TEST(HostileFiles, APictureOfHugeDeclaredSizeAllocatesNothingBeyondTheBound) {
    TempDir dir;
    struct Case {
        const char* what;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"a million pixels each way", 1000000, 1000000},
        {"RGBA rows just past 32 bits", 46341, 11586},
        {"the largest size a PNG may declare", 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        PngSpec s;
        s.colorType = 6;
        s.rows.assign(4, 0);
        std::vector<uint8_t> png = EncodePng(s);
        SetPngSize(png, c.width, c.height);
        const std::string path = dir.write("huge.mp3", Mp3(Id3v23(Apic("image/png", png))));
        Analysis a;
        {
            AllocationProbe probe;
            a.open(path);
            // The picture's bytes, the reader's buffer and the pane lines.
            EXPECT_LT(probe.largest(), size_t{1} << 20) << c.what;
        }
        EXPECT_EQ(a.host.errors, Lines{}) << c.what;
        EXPECT_TRUE(a.form.Form2.Visible) << c.what;
        EXPECT_TRUE(a.form.Form2.Image1.Picture.Empty()) << c.what;
    }
}

// Worst cases for the walks, a few MB each. None may show more than a small
// multiple of the file's size (so none can read the same bytes over and over
// for its lines); that each ends in reasonable time the tests' timeout holds.
struct WorstCase {
    const char* what;
    const char* name;
    Bytes file;
    size_t messages;  // exact count of message boxes
};

Bytes Repeat(const Bytes& unit, size_t times) {
    Bytes b;
    for (size_t i = 0; i < times; ++i) b.raw(unit);
    return b;
}

// Headers 64 bytes apart, each with one item whose value runs to the same
// place short of the footer; the footer at the end sends the scan back to
// the first. Each header lies inside the value of those before it.
Bytes NestedApeHeaders(size_t size) {
    Bytes b;
    b.zeros(size);
    const size_t valueEnd = size - 100;
    for (size_t h = 64; h + 64 < valueEnd; h += 64) {
        const auto length = static_cast<uint32_t>(valueEnd - (h + 42));
        Bytes head = ApeBlock(length + 10, 1, 0xA0).le32(length).le32(0).text("a").u8(0);
        for (size_t i = 0; i < head.size(); ++i) b[h + i] = head[i];
    }
    Bytes footer = ApeBlock(static_cast<uint32_t>(size - 32 - 64), 0, 0x80);
    for (size_t i = 0; i < 32; ++i) b[size - 32 + i] = footer[i];
    return b;
}

// The last 1000 bytes: headers without items or footer, each followed by a
// footer that steps back to the start of the file.
Bytes ApeTailTangle(size_t size) {
    Bytes tail;
    while (tail.size() + 80 < 1000) {
        const auto footerAt = static_cast<uint32_t>(size - 1000 + tail.size() + 40);
        tail.raw(ApeBlock(0, 0, 0xA0)).zeros(8).raw(ApeBlock(footerAt, 0, 0x80)).zeros(8);
    }
    return Bytes().zeros(size - 1000).raw(tail).zeros(1000 - tail.size());
}

// The smallest ASF object that can follow itself is 8 bytes long: its size
// field, 08 and seven zeros, is also the GUID of the next one. The last one
// is 24 bytes long and ends the chain. (An object of size 1 is followed by
// one whose size reads 0 or more than 32 bits: the chain ends there.)
Bytes AsfChainOf8(size_t size) { return Repeat(Bytes().le64(8), size / 8).le64(24); }

std::vector<WorstCase> WorstCases() {
    constexpr size_t kMB = 1 << 20;
    std::vector<WorstCase> cases;
    cases.push_back({"ID3v2.3 frames of size 0", "f.mp3", Mp3(Id3v23(Repeat(Frame3("TIT2", {}), 4 * kMB / 10))), 0});
    cases.push_back({"ID3v2.2 frames of size 0", "f.mp3",
                     Mp3(Bytes().text("ID3").u8(2).zeros(6).raw(Repeat(Bytes().text("TT2").be24(0), 3 * kMB / 6))),
                     0});
    // Each reads past its empty body, steps back to it and says so; each
    // after the first is announced with "OK".
    cases.push_back({"APIC frames of size 0", "f.mp3", Mp3(Id3v23(Repeat(Frame3("APIC", {}), kMB / 10))),
                     2 * (kMB / 10) - 1});
    cases.push_back({"APE headers nested in each other's values", "f.mp3", NestedApeHeaders(kMB / 4), 0});
    cases.push_back({"APE headers and footers in the last 1000 bytes", "f.mp3", ApeTailTangle(kMB), 0});
    cases.push_back({"sync bytes that never make a frame header", "f.mp3", Bytes().fill(4 * kMB, 0xFF), 0});
    cases.push_back({"ASF objects of size 8", "f.wma", AsfFile(AsfChainOf8(2 * kMB)), 0});
    cases.push_back({"ASF object of size 1", "f.wma",
                     AsfFile(AsfObject("00112233445566778899AABBCCDDEEFF", 1, Bytes().zeros(64))), 0});
    cases.push_back({"Header Extension objects of size 8", "f.wma",
                     AsfFile(AsfHeaderExtension(AsfChainOf8(2 * kMB))), 0});
    return cases;
}

TEST(HostileFiles, EveryWalkEndsWithLinesBoundedByTheFileSize) {
    TempDir dir;
    for (const WorstCase& c : WorstCases()) {
        Analysis a;
        a.open(dir.write(c.name, c.file));
        EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed) << c.what;
        EXPECT_EQ(a.host.errors, Lines{}) << c.what;
        EXPECT_EQ(a.host.messages.size(), c.messages) << c.what;
        EXPECT_LE(ShownBytes(a), 16 * c.file.size() + 4096) << c.what;
    }
}

// The stream walk after the analysis, over syncs that make no stream. What
// it passes is frames or junk, never more than the file; that it ends in
// reasonable time the tests' timeout holds.
TEST(HostileFiles, TheStreamWalkEndsOnSyncsThatMakeNoStream) {
    constexpr size_t kMB = 1 << 20;
    constexpr uint32_t kLayer3 = 0xFFFB9044;  // MPEG-1 Layer III, 128 kbit/s, 44100 Hz: 417 bytes
    constexpr uint32_t kFree = 0xFFFB0044;    // the same in free format
    struct Case {
        const char* what;
        Bytes file;
        bool counted;  // whether any frame is counted: no summary otherwise
    };
    std::vector<Case> cases;
    // No three headers chain: no stream.
    cases.push_back({"a sync every five bytes", Repeat(Bytes().be32(kLayer3).u8(0xFF), 4 * kMB / 5), false});
    cases.push_back({"free-format syncs five bytes apart", Repeat(Bytes().be32(kFree).u8(0x11), 4 * kMB / 5), true});
    cases.push_back({"frames each followed by a byte of junk",
                     Repeat(Bytes().be32(kLayer3).zeros(413).u8(0x5A), 4 * kMB / 418), false});
    // Each sync looks for the next as far as a free-format frame may reach,
    // over bytes that all start like a header, in vain.
    cases.push_back({"free-format syncs beyond each other's reach",
                     Repeat(Bytes().be32(kFree).fill(20000, 0xFF), 4 * kMB / 20004), false});
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.write("s.mp3", c.file);
        Analysis a;
        a.open(path);
        const std::optional<StreamSummary> s = AnalyseStream(path, StreamOriginOf(a.form));
        ASSERT_EQ(s.has_value(), c.counted) << c.what;
        if (!s) continue;
        EXPECT_LE(s->walkEnd, static_cast<int64_t>(c.file.size())) << c.what;
        EXPECT_LE(s->junkBytes, s->walkEnd) << c.what;
        EXPECT_LE(s->frames * 5, s->walkEnd) << c.what;
    }
}

}  // namespace
