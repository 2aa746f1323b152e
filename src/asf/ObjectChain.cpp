#include "asf/ObjectChain.h"

#include <algorithm>
#include <limits>

#include "asf/AsfFacts.h"
#include "io/ReadField.h"

namespace sondeur {

std::optional<int64_t> AsfObjectEnd(TForm1& form, int64_t start, int64_t size, int64_t bound) {
    if (size == 0) {
        form.Memo1.Add("problème d'adresse à zéro " + IntToHex(start, 6) + "   " + IntToHex(bound, 6));
        form.Facts.AddProblem("asf_object_zero_size", start,
                              "objet de taille nulle à " + HexOffset(start) + " : la suite n'est pas décrite");
        return std::nullopt;
    }
    // A negative size would send the chain backwards, and an end past both
    // 7FFFFFFF and the end of the file is no object's: either way the chain
    // stops. Files of more than 2 GiB hold objects that end past 7FFFFFFF.
    const int64_t end = start + size;
    if (size < 0 || end > std::max<int64_t>(std::numeric_limits<int32_t>::max(), form.InputFile.Size())) {
        form.Memo1.Add("taille d'objet invalide " + IntToHex(start, 6) + "   " + IntToHex(size, 6));
        form.Facts.AddProblem("asf_object_bad_size", start,
                              "taille d'objet invalide à " + HexOffset(start) + " (" +
                                  AsfByteCount(size > int64_t{UINT32_MAX} ? size : static_cast<uint32_t>(size)) + ") : la suite n'est pas décrite");
        return std::nullopt;
    }
    return end;
}

void RunAsfReaders(TForm1& form, std::span<const AsfReaderRow> rows, std::string_view guid) {
    for (const AsfReaderRow& row : rows)
        if (row.guid == guid) (form.*row.read)();
}

}  // namespace sondeur
