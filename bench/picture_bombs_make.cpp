// Writes the picture bombs of the tests into a folder, with files of 100,000
// and 1,000 tiny pictures besides, and lists them: file name, tab, what it is.
//   picture_bombs_make FOLDER
#include <cstdio>
#include <string>

#include "support/Bombs.h"
#include "support/Fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: picture_bombs_make FOLDER\n", stderr);
        return 2;
    }
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = std::string(argv[1]) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "picture_bombs_make: cannot write %s\n", path.c_str());
            std::exit(1);
        }
    };
    for (const auto& b : sondeur::test::PictureBombs()) {
        write(b.fileName, b.file);
        std::printf("%s\t%s\n", b.fileName.c_str(), b.what.c_str());
    }
    write("tiny.mp3", sondeur::test::Mp3WithTinyPictures(100000));
    std::printf("tiny.mp3\t100,000 APIC frames of a 1 x 1 PNG\n");
    // The window says "OK" for every picture after the first, in a message
    // box: a thousand of them are enough to see what each costs there.
    write("tiny-1000.mp3", sondeur::test::Mp3WithTinyPictures(1000));
    std::printf("tiny-1000.mp3\t1,000 APIC frames of a 1 x 1 PNG\n");
    return 0;
}
