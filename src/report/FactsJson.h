// The facts of a file in JSON: "summary", "fields" and "problems", as
// members of the file's object.
#pragma once
#include "facts/Facts.h"
#include "report/JsonWriter.h"

namespace sondeur {

// `analysed`: the file was opened and analysed; else its health is null.
void WriteFactsMembers(JsonWriter& w, const FileFacts& facts, bool analysed = true);
void WriteFact(JsonWriter& w, const Fact& fact);

}  // namespace sondeur
