// ASF fixtures from bytes: an object is its GUID, its 64-bit size and its body.
#pragma once
#include <cstdint>
#include <string_view>

#include "asf/GuidCatalogue.h"
#include "support/Fixtures.h"

namespace sondeur::test {

inline Bytes operator+(Bytes a, const Bytes& b) { return a.raw(b); }

// An object whose size field covers its 24-byte header and the body.
Bytes AsfObject(std::string_view guid, const Bytes& body);
// An object with the size field given, whatever the body's length.
Bytes AsfObject(std::string_view guid, uint64_t size, const Bytes& body);

// A Header Object around the given objects (its size covers them), then what
// follows the header: the data object, the indexes.
Bytes AsfHeader(const Bytes& objects);
Bytes AsfFile(const Bytes& headerObjects, const Bytes& after = {});

// A Header Extension object holding the nested objects, with a data size that
// matches them unless given.
Bytes AsfHeaderExtension(const Bytes& nested);
Bytes AsfHeaderExtension(const Bytes& nested, uint32_t dataSize);

// A UTF-16LE string with its terminating zero, preceded by its 16-bit byte length.
Bytes AsfString(std::string_view ascii);

}  // namespace sondeur::test
