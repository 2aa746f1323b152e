// Files of more than 4 GiB, made sparse at test time in a folder of the
// test's own: real headers and frames where they are read, holes between.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "stream/StreamWalk.h"
#include "support/AsfBuilder.h"
#include "support/Fixtures.h"
#include "support/Mp3Builder.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// The pieces written at their offsets, the rest of `size` a hole. False, with
// the reason, where the file system cannot hold such a file sparse.
bool WriteSparse(const std::string& path, const std::vector<std::pair<int64_t, Bytes>>& pieces, int64_t size,
                 std::string& why) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return why = std::strerror(errno), false;
    bool ok = ftruncate(fd, size) == 0;
    if (!ok) why = std::strerror(errno);
    for (const auto& [at, bytes] : pieces)
        ok = ok && pwrite(fd, bytes.data().data(), bytes.size(), at) == static_cast<ssize_t>(bytes.size());
    struct stat st {};
    ok = ok && fstat(fd, &st) == 0;
    close(fd);
    if (ok && st.st_blocks * 512 > (int64_t{64} << 20)) return why = "this file system has no sparse files", false;
    return ok;
}

std::string Hex(int64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(v));
    return b;
}

std::string Grouped(int64_t v) {
    std::string d = std::to_string(v), out;
    for (size_t i = 0; i < d.size(); ++i) {
        if (i > 0 && (d.size() - i) % 3 == 0) out += ' ';
        out += d[i];
    }
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz: 417 bytes.
Bytes Frames(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.raw(MpegFrame(0xFFFB9044, 417));
    return b;
}

// A WMV whose Data object holds 5 GiB of packets of 4096 bytes, and a Simple
// Index object after it: the walk goes past the Data object to the index,
// and the packets are counted in 64 bits.
TEST(LargeFiles, AnAsfFileWithADataObjectOf5GiB) {
    constexpr int64_t kPacket = 4096, kPackets = 5 * kGiB / kPacket;
    Bytes props;
    props.zeros(16 + 8 + 8).le64(kPackets + 1).le64(10000000).le64(0).le64(0).le32(2).le32(kPacket).le32(kPacket).le32(0);
    const Bytes header = AsfFile(AsfObject(AsfFilePropertiesGuid, props));
    const int64_t dataSize = 50 + kPackets * kPacket;
    const Bytes dataHeader = AsfObject(AsfDataObjectGuid, dataSize, Bytes().zeros(16).le64(kPackets).le16(0x0101));
    const std::string indexGuid = "90080033B1E5CF1189F400A0C90349CB";
    const Bytes index = AsfObject(indexGuid, Bytes().zeros(16).le64(10000000).le32(1).le32(0));
    const int64_t dataAt = static_cast<int64_t>(header.size()), indexAt = dataAt + dataSize;
    const int64_t size = indexAt + static_cast<int64_t>(index.size());

    TempDir dir;
    const std::string path = dir.path() + "/grand.wmv";
    std::string why;
    if (!WriteSparse(path, {{0, header}, {dataAt, dataHeader}, {indexAt, index}}, size, why)) GTEST_SKIP() << why;
    Analysis a;
    a.open(path);
    EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed);
    EXPECT_TRUE(a.host.messages.empty());
    EXPECT_TRUE(a.memo1().empty());
    EXPECT_TRUE(Has(a.memo2(), {std::string(AsfDataObjectGuid) + ": " + Hex(indexAt), " ASF Data Object",
                                indexGuid + ": " + Hex(size), " ASF Simple Index Object"}));
    const auto s = AnalyseStream(path, StreamOriginOf(a.form));
    ASSERT_TRUE(s && s->asfPackets);
    EXPECT_EQ(s->asfPackets->wholeInFile, kPackets);
    EXPECT_EQ(StreamStatusLine(s), "Durée exacte : 1,000 s · l'objet Data annonce " + Grouped(kPackets) +
                                       " paquets, l'en-tête " + Grouped(kPackets + 1) + " · " + Grouped(kPackets) +
                                       " paquets entiers dans le fichier, " + Grouped(kPackets + 1) + " annoncés");
    ASSERT_EQ(unlink(path.c_str()), 0);
}

// An MP3 of 5 GiB: ten frames, a hole, ten frames past 4 GiB, a hole, an
// ID3v1 tag. The pane and the walk give the true sizes and positions.
TEST(LargeFiles, AnMp3FileOf5GiB) {
    const int64_t second = 4 * kGiB + kGiB / 2, tagAt = 5 * kGiB;
    const int64_t size = tagAt + 128, afterFirst = 10 * 417, afterSecond = second + 10 * 417;
    TempDir dir;
    const std::string path = dir.path() + "/grand.mp3";
    std::string why;
    if (!WriteSparse(path, {{0, Frames(10)}, {second, Frames(10)}, {tagAt, Id3v1Tag("Grand")}}, size, why))
        GTEST_SKIP() << why;
    Analysis a;
    a.open(path);
    EXPECT_EQ(a.form.LastOutcome, RunOutcome::Completed);
    EXPECT_TRUE(Has(a.memo3(), {"Taille fichier : " + std::to_string(size)}));
    EXPECT_TRUE(Has(a.memo1(), {"Titre: Grand"}));
    const auto s = AnalyseStream(path, StreamOriginOf(a.form));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 20);
    EXPECT_EQ(s->junkBytes, second - afterFirst);
    EXPECT_EQ(s->trailingJunkOffset, afterSecond);
    EXPECT_EQ(StreamStatusLine(s), "Durée exacte : 0,522 s · 20 trames · CBR 128 kbit/s · " +
                                       Grouped(second - afterFirst) + " octets parasites à 0x" + Hex(afterFirst) + " · " +
                                       Grouped(tagAt - afterSecond) + " octets parasites après la dernière trame à 0x" +
                                       Hex(afterSecond));
    ASSERT_EQ(unlink(path.c_str()), 0);
}

}  // namespace
