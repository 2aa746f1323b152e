// What the header walk and the Header Extension reader share: a chain of
// objects, each a GUID and a 64-bit size, the next one where this one ends.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "form/Unit1.h"

namespace sondeur {

struct AsfReaderRow {
    std::string_view guid;
    void (TForm1::*read)();
};

// The end of the object at `start` of the given size, or nothing when the
// size cannot go on the chain (negative, or ending past both 7FFFFFFF and the
// file); then Memo1 says why. `bound` is what the zero
// size line shows beside the start: the header size or the end of the
// extension data.
std::optional<int64_t> AsfObjectEnd(TForm1& form, int64_t start, int64_t size, int64_t bound);

// Calls the reader of every row whose GUID is `guid`.
void RunAsfReaders(TForm1& form, std::span<const AsfReaderRow> rows, std::string_view guid);

}  // namespace sondeur
