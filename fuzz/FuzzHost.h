// A host that records nothing and never blocks: message boxes and error
// reports are dropped, dates are plain.
#pragma once
#include <cstdint>
#include <string>

#include "io/Host.h"

namespace sondeur::fuzz {

class FuzzHost : public Host {
public:
    void ShowMessage(const std::string& text) override { sink += text.size(); }
    void ShowError(const std::string& text) override { sink += text.size(); }
    size_t sink = 0;
};

// Writes the input to a file of the given name in a private folder of the
// process (removed at exit, and the TMPDIR of the pictures), and returns its path.
std::string WriteInput(const uint8_t* data, size_t size, const char* name);

}  // namespace sondeur::fuzz
