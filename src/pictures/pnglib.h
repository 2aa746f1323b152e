// The PNG library's entry points (libpng), and the two file functions that
// the picture code uses beside them.
#pragma once
#include <png.h>

#include <cstdio>

namespace sondeur {

// A C stdio stream on `path` opened in `mode`, or null when it cannot be opened.
FILE* png_open_file(const char* path, const char* mode);
// Closes a stream from png_open_file; null is allowed.
void png_close_file(FILE* stream);

}  // namespace sondeur
