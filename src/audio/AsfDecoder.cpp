// The audio of an ASF file through libavformat and libavcodec. The packets
// come from libavformat's demuxer, reading through our own reader: taking
// the payloads out of ASF packets (fragments, replicated data, compressed
// payloads, error-correction data) is a parser of its own, and the check is
// about what the codec makes of them. Each packet keeps its offset in the
// file, which a refused packet is reported at.
#include <algorithm>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include "audio/Decoder.h"
#include "audio/DecoderMessages.h"
#include "io/InputFile.h"

namespace sondeur::audio {

namespace {

constexpr int kIoBufferBytes = 1 << 16;

struct Source {
    TInputFile file;
    bool failed = false;
};

// An exception must not cross libavformat's C frames, so a failed read becomes an error code and
// sets failed. Decode's loop stops alike on any negative result, and that flag is what later tells
// a broken read from the plain end of the file.
int ReadPacket(void* opaque, uint8_t* buf, int size) {
    auto* s = static_cast<Source*>(opaque);
    try {
        const int64_t left = s->file.Size() - s->file.Position();
        if (left <= 0) return AVERROR_EOF;
        // Near the end fewer bytes are left than the buffer holds: with 1000 left and 65536 asked
        // for, 1000 are read.
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(left, size));
        s->file.Read(buf, n);
        return n;
    } catch (const std::exception&) {
        s->failed = true;
        return AVERROR(EIO);
    }
}

// AVSEEK_SIZE asks for the length and moves nothing. Otherwise the target is made absolute and
// must lie within the file, its end included: in 1000 bytes, SEEK_END with -100 gives 900, while
// SEEK_SET to 1001 is refused with -1.
int64_t SeekTo(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<Source*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return s->file.Size();
    int64_t to = offset;
    if (whence == SEEK_CUR) to += s->file.Position();
    if (whence == SEEK_END) to += s->file.Size();
    if (to < 0 || to > s->file.Size()) return -1;
    try {
        s->file.Seek(to);
    } catch (const std::exception&) {
        return -1;
    }
    return to;
}

std::string AvReason(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// The channels of a frame mixed, whatever its sample layout.
void MixToMono(const AVFrame* f, int channels, std::vector<float>& out) {
    // The buffer is resized to this frame even when that is 0, so samples of an earlier frame
    // never remain in it.
    const int n = f->nb_samples;
    out.assign(static_cast<size_t>(std::max(0, n)), 0.0f);
    if (n <= 0 || channels <= 0) return;
    const auto fmt = static_cast<AVSampleFormat>(f->format);
    const bool planar = av_sample_fmt_is_planar(fmt);
    // Averaging keeps full-scale channels within 1: stereo samples 0.5 and -0.25 mix to 0.125.
    const float scale = 1.0f / static_cast<float>(channels);
    auto sample = [&](int c, int i) -> float {
        const uint8_t* base = planar ? f->extended_data[c] : f->extended_data[0];
        // Planar audio has one plane per channel; packed audio interleaves them all in plane 0, so
        // sample 3 of channel 1 in stereo lies at 3 * 2 + 1 = 7.
        const int at = planar ? i : i * channels + c;
        switch (av_get_packed_sample_fmt(fmt)) {
            case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(base)[at];
            case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(base)[at]);
            case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(base)[at] / 32768.0f;
            case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const int32_t*>(base)[at] / 2147483648.0);
            // Unsigned 8-bit audio is silent at 128: 0 becomes -1 and 255 about 0.992.
            case AV_SAMPLE_FMT_U8: return (base[at] - 128) / 128.0f;
            default: return 0.0f;
        }
    };
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] += sample(c, i) * scale;
}

// Owns the libav objects of one decode, so that every early return frees them; the free functions
// accept those still null.
struct Context {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    ~Context() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
        // Closing the format leaves a custom pb alone, so it is freed here, after the demuxer that
        // reads through it. The buffer goes by way of io->buffer, since libavformat may have
        // replaced the one first given, and avio_context_free does not release it.
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

class AsfDecoder : public Decoder {
public:
    DecodeResult Decode(const std::string& path, PcmSink& sink, DecodeControl control) override;
};

DecodeResult AsfDecoder::Decode(const std::string& path, PcmSink& sink, DecodeControl control) {
    DecodeResult r;
    r.decoder = "libavcodec";
    r.version = av_version_info();
    Source src;
    try {
        src.file.Open(path);
        src.file.Advise(TInputFile::Access::Sequential);
    } catch (const std::exception&) {
        r.failure = "fichier illisible";
        return r;
    }
    MessageCapture capture;
    // Declared after src, so destroyed before it: the I/O context holds a pointer to src.
    Context c;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer) c.io = avio_alloc_context(buffer, kIoBufferBytes, 0, &src, ReadPacket, nullptr, SeekTo);
    if (!c.io) {
        // Until avio_alloc_context succeeds the buffer belongs to no context and has to be freed
        // here; av_free accepts null.
        av_free(buffer);
        r.failure = "mémoire insuffisante";
        return r;
    }
    c.format = avformat_alloc_context();
    if (!c.format) {
        r.failure = "mémoire insuffisante";
        return r;
    }
    c.format->pb = c.io;
    c.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    const AVInputFormat* asf = av_find_input_format("asf");
    // On failure this call frees the format context and nulls c.format, which leaves the
    // destructor nothing to close twice.
    if (avformat_open_input(&c.format, nullptr, asf, nullptr) < 0) {
        r.failure = "le démultiplexeur refuse le fichier";
        return r;
    }
    const int stream = av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (stream < 0) {
        r.failure = "aucun flux audio trouvé";
        return r;
    }
    const AVCodecParameters* par = c.format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    r.codec = codec ? codec->name : avcodec_get_name(par->codec_id);
    if (!codec) {
        r.failure = "aucun décodeur pour le codec " + r.codec;
        return r;
    }
    c.codec = avcodec_alloc_context3(codec);
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
    if (!c.codec || !c.packet || !c.frame || avcodec_parameters_to_context(c.codec, par) < 0) {
        r.failure = "mémoire insuffisante";
        return r;
    }
    // A single thread also keeps the codec's messages on this thread, the one whose capture is
    // current.
    c.codec->thread_count = 1;  // files decode side by side already
    if (avcodec_open2(c.codec, codec, nullptr) < 0) {
        r.failure = "le décodeur " + r.codec + " refuse les paramètres du flux";
        return r;
    }
    r.channels = c.codec->ch_layout.nb_channels;
    r.sampleRate = c.codec->sample_rate;
    sink.Rate(r.sampleRate);
    // At least 1, as the progress divides by it.
    const int64_t size = std::max<int64_t>(1, src.file.Size());
    // The estimate of what a refused packet costs: the codec's frame size, or 2048 when it gives
    // none, then the length of the last frame that came out.
    int64_t lastFrameSamples = c.codec->frame_size > 0 ? c.codec->frame_size : 2048;
    std::vector<float> mono;

    // Records one refused packet. The lines captured since the last Take are joined with " ; " as
    // the reason, and libav's text for the code stands in when there are none. An unknown position
    // (-1) is reported as 0. Refusals do not advance r.frames, so two in a row carry the same
    // index.
    auto refused = [&](int64_t offset, int code) {
        DecodeError e;
        e.offset = std::max<int64_t>(0, offset);
        e.index = r.frames;
        std::string reason;
        for (const std::string& line : capture.Take()) {
            std::string l = line;
            while (!l.empty() && (l.back() == '\n' || l.back() == ' ')) l.pop_back();
            if (l.empty()) continue;
            if (!reason.empty()) reason += " ; ";
            reason += l;
        }
        if (reason.empty()) reason = AvReason(code);
        e.reason = std::move(reason);
        e.lostSamples = lastFrameSamples;
        r.lostSamples += e.lostSamples;
        r.errors.push_back(std::move(e));
    };
    // 0, or the decoder's refusal of the packet sent last.
    auto drain = [&]() -> int {
        // One packet may give several frames or none, so frames are taken until the decoder wants
        // more input (EAGAIN) or has been flushed (EOF); neither is a refusal.
        for (;;) {
            const int got = avcodec_receive_frame(c.codec, c.frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return 0;
            if (got < 0) return got;
            MixToMono(c.frame, c.frame->ch_layout.nb_channels, mono);
            // The frame's rate can differ from the one the stream's parameters gave; the sink has
            // to hear of it before these samples.
            if (c.frame->sample_rate != r.sampleRate && c.frame->sample_rate > 0) {
                r.sampleRate = c.frame->sample_rate;
                sink.Rate(r.sampleRate);
            }
            if (!mono.empty()) sink.Samples(mono.data(), mono.size());
            r.samples += c.frame->nb_samples;
            lastFrameSamples = c.frame->nb_samples;
            av_frame_unref(c.frame);
        }
    };
    for (;;) {
        if (control.cancel && control.cancel->load(std::memory_order_relaxed)) {
            r.cancelled = true;
            break;
        }
        const int got = av_read_frame(c.format, c.packet);
        if (got < 0) break;
        if (c.packet->stream_index == stream) {
            const int64_t at = c.packet->pos;
            capture.Take();  // what the demuxer said is about no packet of ours
            const int sent = avcodec_send_packet(c.codec, c.packet);
            if (sent < 0 && sent != AVERROR(EAGAIN)) {
                refused(at, sent);
            } else {
                const int drained = drain();
                if (drained < 0)
                    refused(at, drained);
                else
                    ++r.frames;
            }
            // Stored only when the count of decoded packets is a multiple of 64, and capped at 99
            // because 100 marks the end: offset 3,000,000 in a file of 12,000,000 bytes gives 25.
            if (control.progressPercent && (r.frames & 63) == 0 && at > 0)
                control.progressPercent->store(static_cast<int>(std::min<int64_t>(99, at * 100 / size)),
                                               std::memory_order_relaxed);
        }
        // Packets of other streams are released here too, before the next read reuses c.packet.
        av_packet_unref(c.packet);
    }
    // A null packet tells the decoder that no more input comes, so it gives out the frames it
    // still holds. They add to r.samples but not to r.frames.
    if (!r.cancelled) {
        avcodec_send_packet(c.codec, nullptr);
        drain();
    }
    if (src.failed && r.failure.empty()) r.failure = "le fichier a changé pendant le décodage";
    if (control.progressPercent) control.progressPercent->store(100, std::memory_order_relaxed);
    return r;
}

}  // namespace

std::unique_ptr<Decoder> MakeAsfDecoder() { return std::make_unique<AsfDecoder>(); }

}  // namespace sondeur::audio
