// The library's table: one row per file, the path and the summary of its
// facts, as CSV (RFC 4180) or as a line of JSON with the same keys. The
// columns are listed in docs/facts.md, section CSV.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "facts/Facts.h"
#include "form/Unit1.h"

namespace sondeur {

// One file of the table.
struct TableRow {
    std::string_view path;
    const FileFacts& facts;
    RunOutcome outcome;
};

// A cell as the JSON gives it; CSV writes it as text, null as nothing.
struct TableCell {
    enum class Kind : uint8_t { Null, Bool, Int, Real, Text };
    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;
};

struct TableColumn {
    std::string_view key;
    TableCell (*cell)(const TableRow& row);
};

// With `sound`, the columns of the decoded sound too (decoded, ceiling_hz,
// transcode), last: only a table of decoded files has them.
std::span<const TableColumn> TableColumns(bool sound = false);

// "completed", "refused", "unopened", "failed"; "" before any analysis.
std::string_view OutcomeKey(RunOutcome outcome);

// A field, quoted when it holds a comma, a quote or a line break; text that
// is not UTF-8 has its stray bytes replaced, as in the JSON.
void AppendCsvField(std::string& out, std::string_view value);
// The header row and a file's row, each ended by CR LF.
void AppendCsvHeader(std::string& out, bool sound = false);
void AppendCsvRow(std::string& out, const TableRow& row, bool sound = false);
// A file's row as one JSON object, no newline.
void AppendTableJson(std::string& out, const TableRow& row, bool sound = false);

}  // namespace sondeur
