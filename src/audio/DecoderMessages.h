// What a decoder says while it decodes. libmpg123 prints its complaints
// about a frame on the standard error and libavcodec through its log: both
// are caught for the thread that decodes, so that each complaint goes to the
// frame it is about, whatever other files decode beside it.
#pragma once
#include <string>
#include <vector>

namespace sondeur::audio {

// Puts the routes in place; a front end calls it once, before its threads
// decode, so that the standard error never changes under a thread writing
// to it. The first capture does it otherwise.
void InstallMessageRoutes();

// Catches the decoders' messages of this thread while it lives; the rest of
// the standard error goes out as before.
class MessageCapture {
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // The whole lines caught since the last call.
    std::vector<std::string> Take();

    // Called by the routes: text written on this thread.
    void Append(const char* text, size_t n) { pending_.append(text, n); }

private:
    MessageCapture* previous_;
    std::string pending_;
};

// The reason in a libmpg123 line, "[src/libmpg123/layer3.c:f():202] error:
// big_values too large!" giving "big_values too large!"; empty for a line
// that is no error (notes, warnings).
std::string Mpg123ErrorReason(const std::string& line);

}  // namespace sondeur::audio
