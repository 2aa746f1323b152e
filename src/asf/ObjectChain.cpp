#include "asf/ObjectChain.h"

#include <limits>

#include "asf/AsfFacts.h"
#include "io/ReadField.h"

namespace sondeur {

std::optional<int64_t> AsfObjectEnd(TForm1& form, int64_t start, int32_t size, int64_t bound) {
    if (size == 0) {
        form.Memo1.Add("problème d'adresse à zéro " + IntToHex(start, 6) + "   " + IntToHex(bound, 6));
        form.Facts.AddProblem("asf_object_zero_size", Severity::Error, start,
                              "objet de taille nulle à " + AsfHex(start) + " : la suite n'est pas décrite");
        return std::nullopt;
    }
    // A size of 80000000 or more would send the chain backwards, and an end
    // past 7FFFFFFF lies beyond any file we open: either way the chain stops.
    const int64_t end = start + size;
    if (size < 0 || end > std::numeric_limits<int32_t>::max()) {
        form.Memo1.Add("taille d'objet invalide " + IntToHex(start, 6) + "   " + IntToHex(size, 6));
        form.Facts.AddProblem("asf_object_bad_size", Severity::Error, start,
                              "taille d'objet invalide à " + AsfHex(start) + " (" +
                                  AsfByteCount(static_cast<uint32_t>(size)) + ") : la suite n'est pas décrite");
        return std::nullopt;
    }
    return end;
}

void RunAsfReaders(TForm1& form, std::span<const AsfReaderRow> rows, std::string_view guid) {
    for (const AsfReaderRow& row : rows)
        if (row.guid == guid) (form.*row.read)();
}

}  // namespace sondeur
