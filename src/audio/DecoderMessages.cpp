/*
 * Gathers what the decoding libraries print, thread by thread, so that a refusal can be given in
 * their own words. While a MessageCapture is current on a thread, that thread's stderr text and
 * libav messages of error level or worse go to it, and Take hands them over as lines and empties
 * it. With none, text goes to descriptor 2 or libav's default logger.
 */
#include "audio/DecoderMessages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace sondeur::audio {

namespace {

thread_local MessageCapture* current = nullptr;

void WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        // An interrupted write is tried again; any other failure drops the rest.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

ssize_t StandardErrorWrite(void*, const char* buf, size_t n) {
    if (current)
        current->Append(buf, n);
    else
        WriteAll(STDERR_FILENO, buf, n);
    // Claims the whole count whatever was written, so stdio sees no error on the stream.
    return static_cast<ssize_t>(n);
}

void LogToCapture(void* avcl, int level, const char* fmt, va_list args) {
    if (!current) {
        av_log_default_callback(avcl, level, fmt, args);
        return;
    }
    if (level > AV_LOG_ERROR) return;
    // Longer messages are cut to 1023 characters.
    char line[1024];
    int prefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    current->Append(line, std::char_traits<char>::length(line));
}

}  // namespace

// libmpg123 writes with fprintf(stderr, ...) from the thread that decodes:
// stderr becomes a stream of ours that is unbuffered (each call writes
// through at once, on its thread) and hands the text to that thread's
// capture, or to file descriptor 2 when there is none.
void InstallMessageRoutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        cookie_io_functions_t io{};
        io.write = StandardErrorWrite;
        if (FILE* f = fopencookie(nullptr, "w", io)) {
            std::setvbuf(f, nullptr, _IONBF, 0);
            stderr = f;
        }
        av_log_set_callback(LogToCapture);
    });
}

// Captures nest: each restores the one before it, so they must end in reverse order, on the thread
// that made them.
MessageCapture::MessageCapture() : previous_(current) {
    InstallMessageRoutes();
    current = this;
}

MessageCapture::~MessageCapture() { current = previous_; }

// Empty lines are skipped and an unfinished last line counts: "a\n\nb" gives "a" and "b".
std::vector<std::string> MessageCapture::Take() {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = pending_.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start) lines.emplace_back(pending_, start, nl - start);
    if (start < pending_.size()) lines.emplace_back(pending_, start);
    pending_.clear();
    return lines;
}

// Empty when the line has no mark.
std::string Mpg123ErrorReason(const std::string& line) {
    static constexpr std::string_view kMark = "error: ";
    const size_t at = line.find(kMark);
    if (at == std::string::npos) return {};
    std::string reason = line.substr(at + kMark.size());
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\r')) reason.pop_back();
    return reason;
}

}  // namespace sondeur::audio
