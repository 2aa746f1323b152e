/*
 * Supplies raw bytes from GUID text, a scratch directory and ways to read back or measure results.
 * A TempDir creates its directory on construction and removes it with its contents on destruction,
 * so paths from write hold only while the object lives.
 */
#include "support/Fixtures.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace sondeur::test {

Bytes& Bytes::guid(std::string_view hex32) {
    if (hex32.size() != 32) throw std::invalid_argument("GUID text of 32 digits expected");
    // Digit pairs are written in text order without swapping, so the text must already be in file
    // order.
    for (size_t i = 0; i < 32; i += 2) u8(static_cast<uint8_t>(std::stoul(std::string(hex32.substr(i, 2)), nullptr, 16)));
    return *this;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "sondeur-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so tmpl holds the real name afterwards.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away rights on the directory, which would stop the removal. The error
    // code keeps both calls from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const { return write(name, bytes.data()); }

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string p = path_ + "/" + name;
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in error, so one check covers both steps.
    if (!out) throw std::runtime_error("cannot write " + p);
    return p;
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order; sorting makes comparisons repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

size_t ShownBytes(const Analysis& a) {
    size_t n = 0;
    for (const auto* lines : {&a.memo1(), &a.memo2(), &a.memo3(), &a.host.messages, &a.host.errors})
        for (const std::string& l : *lines) n += l.size() + 1;
    return n;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace sondeur::test
