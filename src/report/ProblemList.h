// `sondeur-dump --problems` as text: a file's path, then one indented line
// per problem, with where it is in the file.
#pragma once
#include <string>
#include <string_view>

#include "facts/Facts.h"
#include "io/RecordingHost.h"

namespace sondeur {

// "  0x00012A : message (code)"; a problem without an offset has "—" in its
// place. The messages of a file refused or unopened follow, as the text
// report gives them, and the error report if no problem gives it.
void AppendProblemList(std::string& out, std::string_view path, const FileFacts& facts, const RecordingHost& host);

// A position in the file as the list gives it: "0x" and at least six hexadecimal digits.
std::string OffsetText(int64_t offset);

}  // namespace sondeur
