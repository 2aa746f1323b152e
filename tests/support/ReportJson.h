// The JSON report of a file made from bytes, parsed: it must be valid JSON
// whatever the file.
#pragma once
#include <nlohmann/json.hpp>

#include "support/Fixtures.h"

namespace sondeur::test {

// As `sondeur-dump --json` gives it, or with `--stream` when `stream`.
nlohmann::json JsonReportOf(const AnalysedBytes& f, bool stream = false);

}  // namespace sondeur::test
