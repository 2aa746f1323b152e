#include "pictures/BmpUnit.h"

#include <cstdio>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace sondeur {

bool LoadBmpFile(const std::string& path, TBitmap& bitmap) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rbe"), &std::fclose);
    if (!file) return false;
    FILE* stream = file.get();
    long fileSize = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0) fileSize = std::ftell(stream);
    int w = 0, h = 0, n = 0;
    bool ok = fileSize > 0 && std::fseek(stream, 0, SEEK_SET) == 0 && stbi_info_from_file(stream, &w, &h, &n) == 1;
    // The decoder reads zeros past the end of a short file: the pixels that a
    // header claims have to be in the file, one bit each at the least, or the
    // picture is refused before anything is made for them.
    ok = ok && BitmapFits(w, h) && static_cast<int64_t>(w) * h <= static_cast<int64_t>(fileSize) * 8;
    if (ok) {
        int gotW = 0, gotH = 0;
        std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> pixels(stbi_load_from_file(stream, &gotW, &gotH, &n, 3),
                                                                   &stbi_image_free);
        ok = pixels && gotW == w && gotH == h;
        if (ok) {
            TBitmap decoded;
            decoded.Width = w;
            decoded.Height = h;
            decoded.Rgb.assign(pixels.get(), pixels.get() + static_cast<size_t>(w) * h * 3);
            bitmap = std::move(decoded);
        }
    }
    return ok;
}

}  // namespace sondeur
