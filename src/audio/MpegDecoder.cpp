// MPEG audio through libmpg123. The stream walk finds the frames; libmpg123
// reads exactly those, through a reader of ours over the file, so that junk,
// tags and the Xing/Info frame never reach it and every frame it decodes is
// one of the walk's, with its offset. It decodes to one channel of floats:
// the mix is done before the synthesis filter, which halves its cost.
#include <sys/types.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <mpg123.h>

#include "audio/Decoder.h"
#include "audio/DecoderMessages.h"
#include "io/InputFile.h"

#ifndef SONDEUR_MPG123_VERSION
#define SONDEUR_MPG123_VERSION ""
#endif

namespace sondeur::audio {

namespace {

struct FrameSpan {
    int64_t offset, bytes;
};

class FrameList : public FrameSink {
public:
    void Frame(int64_t offset, int64_t bytes) override { frames.push_back({offset, bytes}); }
    std::vector<FrameSpan> frames;
};

// The frames one after another, as one stream.
struct FrameReader {
    TInputFile* file = nullptr;
    const std::vector<FrameSpan>* frames = nullptr;
    size_t frame = 0;     // the frame being read
    int64_t within = 0;   // bytes of it read
    int64_t position = 0; // in the stream of frames
    bool failed = false;

    ssize_t Read(uint8_t* dst, size_t n) {
        size_t done = 0;
        try {
            while (done < n && frame < frames->size()) {
                const FrameSpan& f = (*frames)[frame];
                const int64_t left = f.bytes - within;
                if (left <= 0) {
                    ++frame;
                    within = 0;
                    continue;
                }
                const int32_t take = static_cast<int32_t>(std::min<int64_t>(left, static_cast<int64_t>(n - done)));
                file->Seek(f.offset + within);
                file->Read(dst + done, take);
                done += static_cast<size_t>(take);
                within += take;
                position += take;
            }
        } catch (const std::exception&) {
            failed = true;  // the file changed under us: the stream ends here
        }
        return static_cast<ssize_t>(done);
    }
};

ssize_t ReadFrames(void* handle, void* dst, size_t n) {
    return static_cast<FrameReader*>(handle)->Read(static_cast<uint8_t*>(dst), n);
}
// Forward only: libmpg123 asks where it stands, and never needs to go back
// on a stream that it is told it cannot seek in.
off_t SeekFrames(void* handle, off_t offset, int whence) {
    const auto* r = static_cast<FrameReader*>(handle);
    if (whence == SEEK_CUR && offset == 0) return static_cast<off_t>(r->position);
    return -1;
}

std::string CodecName(int layer) {
    static constexpr const char* kNames[] = {"", "mp1", "mp2", "mp3"};
    return layer >= 1 && layer <= 3 ? kNames[layer] : "";
}

struct Handle {
    mpg123_handle* h = nullptr;
    ~Handle() {
        if (h) {
            mpg123_close(h);
            mpg123_delete(h);
        }
    }
};

class MpegDecoder : public Decoder {
public:
    explicit MpegDecoder(const StreamOrigin& origin) : origin_(origin) {}
    DecodeResult Decode(const std::string& path, PcmSink& sink, DecodeControl control) override;

private:
    StreamOrigin origin_;
};

DecodeResult MpegDecoder::Decode(const std::string& path, PcmSink& sink, DecodeControl control) {
    DecodeResult r;
    r.decoder = "libmpg123";
    r.version = SONDEUR_MPG123_VERSION;
    TInputFile file;
    FrameList list;
    try {
        file.Open(path);
        file.Advise(TInputFile::Access::Sequential);
        r.stream = WalkStream(file, origin_, WalkControl{control.cancel, nullptr, &list});
    } catch (const std::exception&) {
        r.failure = "fichier illisible";
        return r;
    }
    if (control.cancel && control.cancel->load()) {
        r.cancelled = true;
        return r;
    }
    if (!r.stream || list.frames.empty()) {
        r.failure = "aucun flux audio trouvé";
        return r;
    }
    r.codec = CodecName(r.stream->layer);
    r.channels = r.stream->channels;

    static const int initialised = mpg123_init();
    (void)initialised;
    Handle mh;
    int err = 0;
    mh.h = mpg123_new(nullptr, &err);
    if (!mh.h) {
        r.failure = "le décodeur ne démarre pas";
        return r;
    }
    // No gapless trimming: the count is checked against the frames, and
    // LAME's delay and padding are taken off apart. A free-format frame is
    // measured by the next header: the seek buffer lets libmpg123 peek at it.
    mpg123_param(mh.h, MPG123_FLAGS,
                 MPG123_MONO_MIX | MPG123_FORCE_FLOAT | MPG123_NO_PEEK_END | MPG123_SKIP_ID3V2 |
                     MPG123_IGNORE_INFOFRAME | MPG123_IGNORE_STREAMLENGTH | MPG123_SEEKBUFFER,
                 0);
    mpg123_format_none(mh.h);
    const long* rates = nullptr;
    size_t nRates = 0;
    mpg123_rates(&rates, &nRates);
    for (size_t i = 0; i < nRates; ++i) mpg123_format(mh.h, rates[i], MPG123_MONO, MPG123_ENC_FLOAT_32);

    FrameReader reader{&file, &list.frames};
    if (mpg123_replace_reader_handle(mh.h, ReadFrames, SeekFrames, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh.h, &reader) != MPG123_OK) {
        r.failure = "le décodeur ne démarre pas";
        return r;
    }

    MessageCapture capture;
    const size_t total = list.frames.size();
    int32_t rate = 0;
    for (;;) {
        if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
            r.cancelled = true;
            break;
        }
        off_t num = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int ret = mpg123_decode_frame(mh.h, &num, &audio, &bytes);
        if (ret == MPG123_NEW_FORMAT) {
            long fr = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh.h, &fr, &channels, &encoding);
            rate = static_cast<int32_t>(fr);
            if (r.sampleRate == 0) r.sampleRate = rate;
            sink.Rate(rate);
            continue;
        }
        if (ret == MPG123_DONE || ret == MPG123_NEED_MORE) break;
        const size_t index = static_cast<size_t>(std::max<off_t>(0, num));
        if (ret != MPG123_OK) {
            // What the decoder gives up on ends the decoding; the frames
            // after it are lost.
            DecodeError e;
            e.index = static_cast<int64_t>(std::min(index, total - 1));
            e.offset = list.frames[static_cast<size_t>(e.index)].offset;
            e.reason = mpg123_strerror(mh.h);
            r.errors.push_back(std::move(e));
            r.failure = "le décodeur s'arrête";
            break;
        }
        const size_t n = bytes / sizeof(float);
        if (n > 0) sink.Samples(reinterpret_cast<const float*>(audio), n);
        ++r.frames;
        r.samples += static_cast<int64_t>(n);
        for (const std::string& line : capture.Take()) {
            std::string reason = Mpg123ErrorReason(line);
            if (reason.empty()) continue;
            const size_t at = std::min(index, total - 1);
            if (!r.errors.empty() && r.errors.back().index == static_cast<int64_t>(at)) {
                r.errors.back().reason += " ; " + reason;
                continue;
            }
            DecodeError e;
            e.index = static_cast<int64_t>(at);
            e.offset = list.frames[at].offset;
            e.reason = std::move(reason);
            e.lostSamples = static_cast<int64_t>(n);
            r.lostSamples += e.lostSamples;
            r.errors.push_back(std::move(e));
        }
        if (control.progressPercent && (r.frames & 255) == 0)
            control.progressPercent->store(static_cast<int>(std::min<size_t>(99, index * 100 / total)),
                                           std::memory_order_relaxed);
    }
    if (reader.failed && r.failure.empty()) r.failure = "le fichier a changé pendant le décodage";
    if (control.progressPercent) control.progressPercent->store(100, std::memory_order_relaxed);
    return r;
}

}  // namespace

std::unique_ptr<Decoder> MakeMpegDecoder(const StreamOrigin& origin) { return std::make_unique<MpegDecoder>(origin); }

}  // namespace sondeur::audio
