#include "pictures/PictureStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/BmpUnit.h"
#include "pictures/JpegUnit.h"
#include "pictures/PictureFrames.h"
#include "pictures/PngUnit.h"
#include "io/Text.h"
#include "form/Unit1.h"

namespace sondeur {

namespace {

struct KindEntry {
    PictureKind kind;
    const char* fileName;
    uint8_t signature[4];
    size_t signatureLength;
    const char* mismatch;
};

constexpr KindEntry kKinds[] = {
    {PictureKind::Jpeg, "mp3imagemp3.jpg", {0xFF, 0xD8}, 2, "Incohérence image/mime jpg"},
    {PictureKind::Bmp, "mp3imagemp3.bmp", {0x42, 0x4D}, 2, "Incohérence image/mime bmp"},
    {PictureKind::Png, "mp3imagemp3.png", {0x89, 0x50, 0x4E, 0x47}, 4, "Incohérence image/mime png"},
};

struct TypeName {
    const char* text;
    bool anyCase;  // bare names; MIME types are compared exactly
    PictureKind kind;
};

constexpr TypeName kTypeNames[] = {
    {"image/jpg", false, PictureKind::Jpeg}, {"image/jpeg", false, PictureKind::Jpeg},
    {"image/bmp", false, PictureKind::Bmp},  {"image/png", false, PictureKind::Png},
    {"JPG", true, PictureKind::Jpeg},        {"JPEG", true, PictureKind::Jpeg},
    {"BMP", true, PictureKind::Bmp},         {"PNG", true, PictureKind::Png},
};

const KindEntry& EntryOf(PictureKind kind) {
    return *std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindEntry& e) { return e.kind == kind; });
}

[[noreturn]] void HandOverFailed(const char* what) {
    throw IoError(std::string("Écriture du fichier image impossible (") + what + ") : " + std::strerror(errno));
}

// The decoders take the picture from a file. It lives in a folder made for
// this one picture with owner-only rights, is created exclusively and never
// through a link, and goes with its folder when the picture has been loaded:
// nothing is written where the user works, and no other user's file or link
// is ever opened.
class HandOverFile {
public:
    HandOverFile(const char* fileName, const std::vector<uint8_t>& bytes) {
        MakeFolder();
        path_ = folder_ + "/" + fileName;
        int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            Remove();
            HandOverFailed("création");
        }
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                int e = n < 0 ? errno : ENOSPC;
                ::close(fd);
                Remove();
                errno = e;
                HandOverFailed("écriture");
            }
            done += static_cast<size_t>(n);
        }
        if (::close(fd) != 0) {
            int e = errno;
            Remove();
            errno = e;
            HandOverFailed("écriture");
        }
    }
    ~HandOverFile() { Remove(); }
    HandOverFile(const HandOverFile&) = delete;
    HandOverFile& operator=(const HandOverFile&) = delete;

    const std::string& path() const { return path_; }

private:
    void MakeFolder() {
        const char* tmp = std::getenv("TMPDIR");
        for (std::string base : {std::string(tmp && *tmp == '/' ? tmp : ""), std::string("/tmp")}) {
            if (base.empty()) continue;
            std::string name = base + "/sondeur-XXXXXX";
            if (::mkdtemp(name.data())) {  // mode 0700
                folder_ = name;
                return;
            }
        }
        HandOverFailed("dossier temporaire");
    }
    void Remove() noexcept {
        const int saved = errno;
        if (!path_.empty()) ::unlink(path_.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
        path_.clear();
        folder_.clear();
        errno = saved;
    }

    std::string folder_, path_;
};

// Replaces the picture of the window only when the decoder succeeds. A PNG
// for which libpng makes no reader gives an empty picture.
void LoadPicture(PictureKind kind, const std::string& path, TForm2& window) {
    TBitmap bitmap;
    switch (kind) {
        case PictureKind::Png:
            LoadPngFile(path, bitmap);
            window.SetPicture(std::move(bitmap));
            break;
        case PictureKind::Jpeg:
            if (LoadJpegFile(path, bitmap)) window.SetPicture(std::move(bitmap));
            break;
        case PictureKind::Bmp:
            if (LoadBmpFile(path, bitmap)) window.SetPicture(std::move(bitmap));
            break;
        case PictureKind::Unknown:
            break;
    }
}

}  // namespace

PictureKind PictureKindOf(const std::string& typeText) {
    for (const KindEntry& e : kKinds)
        if (typeText == e.fileName) return e.kind;
    const std::string upper = UpperCase(typeText);
    for (const TypeName& t : kTypeNames)
        if (t.anyCase ? upper == t.text : typeText == t.text) return t.kind;
    return PictureKind::Unknown;
}

void ShowPicture(TForm1& form, int32_t count, const std::string& typeText) {
    const PictureKind kind = PictureKindOf(typeText);
    if (kind == PictureKind::Unknown) {
        form.InputFile.Skip(count);
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    // The frame's text fields ran past its end: the picture cannot be read.
    if (count < 0) throw IoError("Lecture au-delà de la fin du fichier");
    // The frame readers never pass more; no buffer is made by a larger size.
    if (count > MaxPictureBytes) {
        form.InputFile.Skip(count);
        form.host.ShowMessage("Image trop grosse > 500Ko");
        return;
    }

    std::vector<uint8_t> picture(static_cast<size_t>(count));
    form.InputFile.Read(picture.data(), count);
    ShowPicture(form, std::move(picture), typeText);
}

void ShowPicture(TForm1& form, std::vector<uint8_t> picture, const std::string& typeText) {
    const PictureKind kind = PictureKindOf(typeText);
    if (kind == PictureKind::Unknown) {
        form.host.ShowMessage("Type image inconnu:" + typeText);
        return;
    }
    const KindEntry& entry = EntryOf(kind);
    if (picture.size() < entry.signatureLength ||
        !std::equal(entry.signature, entry.signature + entry.signatureLength, picture.begin())) {
        form.host.ShowMessage(entry.mismatch);
        return;
    }

    {
        HandOverFile file(entry.fileName, picture);
        try {
            LoadPicture(kind, file.path(), form.Form2);
        } catch (...) {
            // An undecodable picture is not reported: the window keeps what it showed.
        }
    }
    form.Form2.Show();
}

}  // namespace sondeur
