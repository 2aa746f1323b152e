// Reading helpers that the ASF object readers share: little-endian numbers,
// the typed values of descriptors and records, and the closing lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "asf/AsfFacts.h"
#include "io/InputFile.h"
#include "form/Unit1.h"

namespace sondeur {

// Closing line of the tag-side blocks (left pane) and of the stream-side
// blocks (right pane, and the codec list).
inline constexpr std::string_view AsfShortRule = "======================";
inline constexpr std::string_view AsfLongRule = "============================";

// Value types of the Extended Content Description object; the Metadata
// Library adds the GUID, shown like a byte array.
enum class AsfValueTypes { ExtendedContent, MetadataLibrary };

// A UTF-16LE string of `length` bytes.
std::string ReadAsfString(TInputFile& file, int32_t length);

// Reads exactly `length` bytes of a value of the given data type and renders
// it, whatever size the type would imply; `attribute` gets the type and the
// typed value (binary ones by offset and size), `problems` what does not fit.
std::string ReadAsfValue(TInputFile& file, int32_t type, int32_t length, AsfValueTypes types, Fact& attribute,
                         AsfValueProblems& problems);

// The rendering of a named value of `length` bytes: a byte array named
// "WM/Picture" that holds a cover is shown like an APIC frame and its picture
// handed on, every other value as its type says.
std::string ReadNamedAsfValue(TForm1& form, std::string_view name, int32_t type, int32_t length,
                              AsfValueTypes types, Fact& attribute, AsfValueProblems& problems);

// The opening of a list of named values: the object's name in the list of
// objects, the title block in the left pane, and the 16-bit count of values.
int32_t BeginValueList(TForm1& form, std::string_view objectName, std::string_view title);

}  // namespace sondeur
