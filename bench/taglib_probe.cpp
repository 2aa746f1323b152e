// The smallest useful program over TagLib, for bench/peers: the common tags
// and the audio properties of each file named, one line each. Built by
// bench/peers with the system's TagLib, outside the project's build.
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <cstdio>

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        TagLib::FileRef f(argv[i], true, TagLib::AudioProperties::Average);
        if (f.isNull()) {
            std::fprintf(stderr, "%s: unreadable\n", argv[i]);
            status = 1;
            continue;
        }
        const TagLib::Tag* t = f.tag();
        const TagLib::AudioProperties* a = f.audioProperties();
        std::printf("%s\t%s\t%s\t%s\t%u\t%u\t%s\t%s\t%d ms\t%d kbps\t%d Hz\t%d ch\n", argv[i],
                    t ? t->title().toCString(true) : "", t ? t->artist().toCString(true) : "",
                    t ? t->album().toCString(true) : "", t ? t->year() : 0, t ? t->track() : 0,
                    t ? t->genre().toCString(true) : "", t ? t->comment().toCString(true) : "",
                    a ? a->lengthInMilliseconds() : 0, a ? a->bitrate() : 0, a ? a->sampleRate() : 0,
                    a ? a->channels() : 0);
    }
    return status;
}
