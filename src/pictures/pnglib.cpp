#include "pictures/pnglib.h"

#include <string>

namespace sondeur {

FILE* png_open_file(const char* path, const char* mode) {
    // "e": the descriptor is not inherited by programs started meanwhile.
    const std::string m = std::string(mode) + "e";
    return std::fopen(path, m.c_str());
}

void png_close_file(FILE* stream) {
    if (stream) std::fclose(stream);
}

}  // namespace sondeur
