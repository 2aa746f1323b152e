// The facts of an ASF file, filled by the walk and the object readers as they
// read: fields.asf, the ASF part of the summary, and problems coded "asf_".
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "facts/Facts.h"
#include "form/Unit1.h"

namespace sondeur {

// A list keeps its first items up to this many; a problem says it was cut.
// It bounds the facts of a chain of tiny objects or of 65,535 attributes.
inline constexpr size_t AsfMaxListed = 10000;

// The 32 digits of a GUID in file order, in its usual written form
// "8CABDCA1-A947-11CF-8EE4-00C00C205365"; the digits as they are when they are
// not 32.
std::string AsfGuidString(std::string_view hex32);

// The name that the facts give a GUID: the catalogue's, or that of an object
// we read; empty when unknown.
std::string AsfObjectName(std::string_view hex32);

// A number of the file as a JSON number: an integer, or a real for the rare
// 64-bit value above the largest integer.
Fact& SetAsfNumber(Fact& f, std::string_view key, uint64_t v);

// The walk's records: the header, then each object of the chain with the end
// of what holds it (the header, the extension data, the file).
void RecordAsfHeader(TForm1& form, const std::string& guid, int64_t size, std::string_view countDigits);
// A nested object names the offset of its Header Extension object, which
// must be the chain's last listed.
void RecordAsfObject(TForm1& form, const std::string& guid, int64_t offset, int64_t size, int64_t parentEnd,
                     std::optional<int64_t> extensionAt = std::nullopt);
// The walk stops on a size it cannot use.
void RecordAsfBadSize(TForm1& form, std::string_view code, int64_t offset, std::string message);

struct AsfBounds {
    int64_t offset = 0, size = 0;
    int64_t End() const { return offset + size; }
};

// The entry in the list of objects of the object whose reader runs now
// (nested: inside the Header Extension object), and its bounds; nullptr when
// it is not listed (the list was cut before it).
Fact* AsfObjectEntry(TForm1& form, bool nested, AsfBounds& bounds);

// Where a reader's facts go.
enum class AsfShape {
    Single,  // one structure; a second object of the kind is only a problem
    Merged,  // one structure; a second object adds to it (its values keep their offsets)
    Listed,  // a list with one structure per object
};

// The structure asf.<key> for the object whose reader runs now (nested: inside
// the Header Extension object), with its offset and size; `scratch` when the
// object could not be recorded (over the list limit) or repeats a single one.
Fact& AsfStructure(TForm1& form, std::string_view key, AsfShape shape, bool nested, Fact& scratch,
                   AsfBounds& bounds);

// The next item of a list, or nullptr past AsfMaxListed (the first time, a
// problem says so).
Fact* PushListed(FileFacts& facts, Fact& list, std::string_view what, int64_t offset);

// The problems of one object's values: the first of each code is listed, the
// others only counted in its message, so that 10,000 faulty values give one
// problem.
class AsfValueProblems {
public:
    explicit AsfValueProblems(FileFacts& facts) : facts_(facts) {}
    ~AsfValueProblems();
    AsfValueProblems(const AsfValueProblems&) = delete;
    AsfValueProblems& operator=(const AsfValueProblems&) = delete;
    void Add(std::string_view code, Severity severity, int64_t offset, std::string message);

private:
    struct Seen {
        std::string_view code;
        size_t index;
        int64_t more;
    };
    FileFacts& facts_;
    std::vector<Seen> seen_;
};

// A string of `length` bytes at `offset` of UTF-16: an odd length is a problem.
void CheckAsfStringLength(AsfValueProblems& problems, int64_t offset, int64_t length);
// A value that ends past its object is a problem (the readers read on).
void CheckAsfInside(AsfValueProblems& problems, const AsfBounds& object, int64_t offset, int64_t end,
                    std::string_view what);

// "ASF" among the tags, once, at the first tag object.
void AddAsfTagKind(TForm1& form, int64_t offset);

// A failure that ends the walk, as a problem; the failure itself goes on.
void RecordAsfFailure(TForm1& form, const std::exception& e) noexcept;

// The summary from everything read: format, the WM/ attributes, the rate mode;
// on every way out of the walk.
class AsfSummaryScope {
public:
    explicit AsfSummaryScope(TForm1& form) : form_(form) {}
    ~AsfSummaryScope();
    AsfSummaryScope(const AsfSummaryScope&) = delete;
    AsfSummaryScope& operator=(const AsfSummaryScope&) = delete;

private:
    TForm1& form_;
};

// Runs a reading for the facts alone, of the object at `offset`: a failure
// ends that reading and nothing else, and the position is kept.
void ReadFactsOnly(TForm1& form, int64_t offset, int64_t size, void (*read)(TForm1&, int64_t, int64_t));

// The facts of a Stream Properties object, which no pane shows: read within
// the object and the file, never failing.
void ReadAsfStreamProperties(TForm1& form, int64_t offset, int64_t size);

// The same for a Stream Properties object inside an Extended Stream
// Properties object, already bounded by its caller.
void ReadAsfEmbeddedStream(TForm1& form, int64_t offset, int64_t size);

// The same for a Metadata Object in the Header Extension.
void ReadAsfMetadata(TForm1& form, int64_t offset, int64_t size);

// "1 octet", "0 octet", "12 345 octets".
std::string AsfByteCount(int64_t n);

}  // namespace sondeur
