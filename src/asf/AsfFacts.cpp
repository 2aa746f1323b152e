/*
 * Gathers what an ASF reader meets into the form's Facts: a tree under "asf", a summary and a list
 * of problems. The header is recorded first, then its objects as the reader reaches them, and each
 * body reader asks for the structure to fill. No identifier passes between these steps: the object
 * being read is found as the last one listed, provided the file position is still right after its
 * header, so a structure must be asked for before the body is read. When the summary scope ends,
 * the attributes gathered in the tree are offered to the summary and the header's count is
 * checked.
 */
#include "asf/AsfFacts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <limits>

#include "asf/GuidCatalogue.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

struct NamedGuid {
    std::string_view guid;
    std::string_view name;
};

// The objects we read, which the catalogue leaves out.
constexpr NamedGuid kReadObjects[] = {
    {AsfHeaderObjectGuid, "ASF Header Object"},
    {AsfContentDescriptionGuid, "ASF Content Description Object"},
    {AsfExtendedContentDescriptionGuid, "ASF Extended Content Description Object"},
    {AsfFilePropertiesGuid, "ASF File Properties Object"},
    {AsfCodecListGuid, "ASF Codec List Object"},
    {AsfHeaderExtensionGuid, "ASF Header Extension Object"},
    {AsfExtendedStreamPropertiesGuid, "ASF Extended Stream Properties Object"},
    {AsfMetadataLibraryGuid, "ASF Metadata Library Object"},
};

// The summary fields that WM/ attributes give when the Content Description
// does not; WM/Track, counted from 0, only stands in for WM/TrackNumber.
struct AttributeOffer {
    std::string_view name;
    // A pointer to member lets one loop in OfferAttributes fill different fields of the summary.
    std::optional<std::string> Summary::*field;
};
// WM/AlbumArtist stands twice on purpose, as it is offered both as the artist and as the album
// artist.
constexpr AttributeOffer kAttributeOffers[] = {
    {"WM/AlbumTitle", &Summary::album},         {"WM/Year", &Summary::year},
    {"WM/TrackNumber", &Summary::track},        {"WM/Genre", &Summary::genre},
    {"WM/AlbumArtist", &Summary::artist},       {"WM/AlbumArtist", &Summary::albumArtist},
    {"WM/Composer", &Summary::composer},        {"WM/PartOfSet", &Summary::disc},
    {"WM/BeatsPerMinute", &Summary::bpm},       {"WM/EncodingSettings", &Summary::encoder},
};
constexpr std::string_view kLyricsAttributes[] = {"WM/Lyrics", "WM/Lyrics_Synchronised"};

// A GUID of 16 bytes and a size of 8 bytes come before the body of an object.
constexpr int64_t kObjectHeader = 24;

// A null list gives null, so lookups can be chained without a test at each step.
Fact* LastItem(Fact* list) {
    return list ? list->Last() : nullptr;
}

// The list of objects the reader's object stands in: the chain, or the
// objects of the Header Extension object being read (the chain's last).
Fact* ObjectList(TForm1& form, bool nested) {
    Fact* asf = form.Facts.fields.Find("asf");
    if (!asf) return nullptr;
    Fact* top = asf->Find("objects");
    if (!nested) return top;
    Fact* extension = LastItem(top);
    return extension ? extension->Find("objects") : nullptr;
}

// Finds the listed entry of the object being read by position alone: an entry at offset 1000 is
// current only while the reader stands at 1024. Once a byte of the body has been read the answer
// is null, so callers must ask first. A null answer means that the object has no entry to describe
// it.
Fact* CurrentEntry(TForm1& form, bool nested) {
    Fact* last = LastItem(ObjectList(form, nested));
    if (!last) return nullptr;
    const Fact* offset = last->Find("offset");
    // The reader stands right after the header of the object it reads: the
    // last listed one, unless the list was cut before it.
    if (!offset || !last->Find("size") || offset->AsInt() + kObjectHeader != form.InputFile.Position()) return nullptr;
    return last;
}

// Both fields can be dereferenced here because CurrentEntry gives no entry that lacks an offset or
// a size.
std::optional<AsfBounds> CurrentObject(TForm1& form, bool nested) {
    const Fact* entry = CurrentEntry(form, nested);
    if (!entry) return std::nullopt;
    return AsfBounds{entry->Find("offset")->AsInt(), entry->Find("size")->AsInt()};
}

// Text is given as it stands and integers as decimal text. Other kinds, booleans among them, give
// nothing, which is why OfferAttributes handles a boolean WM/IsCompilation by itself.
std::optional<std::string> OfferedText(const Fact& value) {
    switch (value.kind()) {
        case Fact::Kind::Text: return value.AsText();
        case Fact::Kind::Int: return IntToStr(value.AsInt());
        default: return std::nullopt;
    }
}

// An attribute given several times in an object is one value of several:
// they are joined, in their order, as a frame's values are.
void OfferAttributes(FileFacts& facts, const Fact* structure) {
    const Fact* list = structure ? structure->Find("attributes") : nullptr;
    if (!list) return;
    for (const AttributeOffer& o : kAttributeOffers) {
        std::vector<std::string> values;
        for (const Fact& a : list->Children()) {
            const Fact* name = a.Find("name");
            const Fact* value = a.Find("value");
            if (!name || !value || name->AsText() != o.name) continue;
            // Empty texts are left out before joining, so they add no blank item to the joined
            // value, and an attribute with nothing but empty values makes no offer at all.
            if (auto text = OfferedText(*value); text && !text->empty()) values.push_back(std::move(*text));
        }
        if (!values.empty()) facts.OfferText(o.field, TagSource::AsfAttribute, JoinStrings(values));
    }
    for (const Fact& a : list->Children()) {
        const Fact* name = a.Find("name");
        const Fact* value = a.Find("value");
        if (!name || !value) continue;
        // Only a text can count as empty: a lyrics attribute of another kind marks the lyrics as
        // present whatever it holds.
        const bool empty = value->kind() == Fact::Kind::Text && value->AsText().empty();
        if (!empty && std::find(std::begin(kLyricsAttributes), std::end(kLyricsAttributes), name->AsText()) !=
                          std::end(kLyricsAttributes))
            facts.summary.lyrics = true;
        if (name->AsText() == "WM/IsCompilation") {
            // A value takes at most one of these two paths, since OfferedText gives nothing for a
            // boolean.
            if (value->kind() == Fact::Kind::Bool) facts.OfferCompilation(TagSource::AsfAttribute, value->AsBool());
            if (auto text = OfferedText(*value)) facts.OfferCompilation(TagSource::AsfAttribute, *text);
        }
    }
}

// WM/Track + 1 when no WM/TrackNumber gave the track.
void OfferZeroBasedTrack(FileFacts& facts, const Fact* structure) {
    const Fact* list = structure ? structure->Find("attributes") : nullptr;
    // A track already in the summary stops the search, so this must run after the WM/TrackNumber
    // values have been offered.
    if (!list || facts.summary.track) return;
    for (const Fact& a : list->Children()) {
        const Fact* name = a.Find("name");
        const Fact* value = a.Find("value");
        if (!name || !value || name->AsText() != "WM/Track") continue;
        std::optional<int64_t> n;
        if (value->kind() == Fact::Kind::Int) n = value->AsInt();
        if (value->kind() == Fact::Kind::Text) {
            const std::string& t = value->AsText();
            // At most nine digits are taken, so std::stoll can neither fail nor overflow. Signs,
            // blanks and forms such as "3/12" are refused. The unsigned char parameter matters, as
            // std::isdigit is undefined for negative values.
            if (!t.empty() && t.size() <= 9 && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); }))
                n = std::stoll(t);
        }
        // The largest integer is refused because adding 1 to it would overflow. A stored 0 becomes
        // track "1" and a stored 4 becomes "5"; the first usable attribute ends the search.
        if (n && *n >= 0 && *n < std::numeric_limits<int64_t>::max()) {
            facts.OfferText(&Summary::track, TagSource::AsfAttribute, IntToStr(*n + 1));
            return;
        }
    }
}

// The first boolean of that name wins, and one of the same name but another kind is passed over.
// No answer is kept apart from false, so that FinishSummary can ask the next structure.
std::optional<bool> AttributeBool(const Fact* structure, std::string_view wanted) {
    const Fact* list = structure ? structure->Find("attributes") : nullptr;
    if (!list) return std::nullopt;
    for (const Fact& a : list->Children()) {
        const Fact* name = a.Find("name");
        const Fact* value = a.Find("value");
        if (name && value && name->AsText() == wanted && value->kind() == Fact::Kind::Bool) return value->AsBool();
    }
    return std::nullopt;
}

bool HasVideoStream(const Fact& asf) {
    const Fact* streams = asf.Find("streams");
    if (!streams) return false;
    for (const Fact& s : streams->Children())
        if (const Fact* type = s.Find("type"); type && type->AsText() == "video") return true;
    return false;
}

// "0 objet", "1 objet", "2 objets": French counts one and none alike.
std::string Objects(int64_t n) { return GroupedDigits(IntToStr(n)) + (n > 1 ? " objets" : " objet"); }

// The header's stated count of objects against those that lie in it.
void CheckHeaderCount(FileFacts& facts, const Fact& asf) {
    const Fact* objects = asf.Find("objects");
    // A list that has reached AsfMaxListed may have been cut, so counting its entries would prove
    // nothing.
    if (!objects || objects->Children().empty() || objects->Children().size() >= AsfMaxListed) return;
    // RecordAsfHeader puts the header in the list before its objects, so the front entry is the
    // one that states the count.
    const Fact& header = objects->Children().front();
    const Fact* stated = header.Find("object_count");
    const Fact* size = header.Find("size");
    if (!stated || !size) return;
    // Counts the entries that start inside the header, leaving out the header itself at offset 0
    // and the objects after it. With a header of 500 bytes and entries at 0, 30, 200 and 500, two
    // are inside. Objects within the Header Extension have a list of their own and are not
    // counted.
    int64_t inside = 0;
    for (const Fact& o : objects->Children())
        if (const Fact* at = o.Find("offset"); at && at->AsInt() > 0 && at->AsInt() < size->AsInt()) ++inside;
    if (inside != stated->AsInt())
        facts.AddProblem("asf_header_count_mismatch", 0,
                         "l'en-tête annonce " + Objects(stated->AsInt()) + ", il en contient " + IntToStr(inside));
}

void FinishSummary(TForm1& form) {
    FileFacts& facts = form.Facts;
    const Fact* asf = facts.fields.Find("asf");
    if (!asf) return;
    if (!facts.HasProblem("asf_not_asf")) facts.summary.format = HasVideoStream(*asf) ? "ASF video" : "ASF audio";
    // The Extended Content Description before the Metadata Library and the
    // Metadata Object, wherever the Header Extension object stands.
    const Fact* extended = asf->Find("extended_content_description");
    const Fact* library = asf->Find("metadata_library");
    const Fact* metadata = asf->Find("metadata");
    for (const Fact* structure : {extended, library, metadata}) OfferAttributes(facts, structure);
    // This needs a loop of its own after the first: a WM/TrackNumber in the last structure must
    // come before a WM/Track in the first one.
    for (const Fact* structure : {extended, library, metadata}) OfferZeroBasedTrack(facts, structure);
    // A bitrate mode that is already known is kept; IsVBR only fills the gap, and the Metadata
    // Object is not asked for it.
    if (!facts.summary.bitrateMode) {
        std::optional<bool> vbr = AttributeBool(extended, "IsVBR");
        if (!vbr) vbr = AttributeBool(library, "IsVBR");
        if (vbr) facts.summary.bitrateMode = *vbr ? "VBR" : "CBR";
    }
    CheckHeaderCount(facts, *asf);
}

}  // namespace


std::string AsfByteCount(int64_t n) { return GroupedDigits(IntToStr(n)) + (n > 1 ? " octets" : " octet"); }

// Turns the 32 hexadecimal digits of the bytes in file order into the usual written form:
// 00112233445566778899AABBCCDDEEFF gives 33221100-5544-7766-8899-AABBCCDDEEFF. A text of another
// length, or with other characters, comes back unchanged.
std::string AsfGuidString(std::string_view hex) {
    if (hex.size() != 32 || !std::all_of(hex.begin(), hex.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return std::string(hex);
    // The first three fields are little-endian in the file.
    auto byte = [&](int i) { return hex.substr(2 * i, 2); };
    std::string s;
    for (int i : {3, 2, 1, 0}) s += byte(i);
    s += '-';
    for (int i : {5, 4}) s += byte(i);
    s += '-';
    for (int i : {7, 6}) s += byte(i);
    s += '-';
    for (int i = 8; i < 10; ++i) s += byte(i);
    s += '-';
    for (int i = 10; i < 16; ++i) s += byte(i);
    return s;  // in the case of the digits, upper for those of ReadField
}

// Looks in the table above first, then in the catalogue. The table is compared character by
// character, so the digits must be in the same case as the constants.
std::string AsfObjectName(std::string_view hex32) {
    for (const NamedGuid& g : kReadObjects)
        if (g.guid == hex32) return std::string(g.name);
    std::string_view name = AsfGuidName(hex32);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    // A catalogue name that is empty or made of question marks counts as no name. Callers then get
    // an empty string, and RecordAsfObject shows the GUID in its messages instead.
    if (name.find_first_not_of('?') == std::string_view::npos) return {};
    return std::string(name);
}

// Values above the signed 64-bit maximum are stored as a real, which keeps their magnitude but
// rounds them to the precision of a double.
Fact& SetAsfNumber(Fact& f, std::string_view key, uint64_t v) {
    if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return f.Set(key, static_cast<int64_t>(v));
    return f.SetReal(key, static_cast<double>(v));
}

void RecordAsfHeader(TForm1& form, const std::string& guid, int64_t size, std::string_view countDigits) {
    FileFacts& facts = form.Facts;
    Fact& asf = facts.Structure("asf");
    Fact& header = asf.AddArray("objects").PushObject();
    header.SetText("guid", AsfGuidString(guid));
    header.SetText("name", AsfObjectName(AsfHeaderObjectGuid));
    header.Set("offset", int64_t{0});
    header.Set("size", size);
    // The count is the first 4 of the 6 bytes, little-endian.
    uint32_t count = 0;
    // Goes from the highest byte down to the lowest: the digits 070000000102 give 00, 00, 00, 07
    // and so a count of 7. With fewer than 8 digits the loop does not run and the count stays 0.
    for (int i = 3; i >= 0 && countDigits.size() >= 8; --i)
        count = count << 8 | static_cast<uint32_t>(HexToInt(countDigits.substr(2 * i, 2)));
    header.Set("object_count", count);
    if (size > form.InputFile.Size())
        facts.AddProblem("asf_object_past_file", 0,
                         "l'en-tête ASF (" + AsfByteCount(size) + ") dépasse la fin du fichier (" +
                             AsfByteCount(form.InputFile.Size()) + ")");
}

// Lists one object and checks its bounds against its parent and the file. A value in extensionAt
// says that the object lies in the Header Extension object at that offset, and parentEnd is then
// the end of that object.
void RecordAsfObject(TForm1& form, const std::string& guid, int64_t offset, int64_t size, int64_t parentEnd,
                     std::optional<int64_t> extensionAt) {
    FileFacts& facts = form.Facts;
    const bool nested = extensionAt.has_value();
    Fact* list = nullptr;
    if (nested) {
        Fact* extension = LastItem(ObjectList(form, false));
        const Fact* at = extension ? extension->Find("offset") : nullptr;
        // If the list of objects was cut before this extension, its last entry is another object,
        // and adding to it would put the nested objects under the wrong parent. The list then
        // stays null: the object is not described, but its bounds are still checked.
        if (at && at->AsInt() == *extensionAt) {
            list = extension->Find("objects");
            if (!list) list = &extension->AddArray("objects");
        }
    } else {
        list = ObjectList(form, false);
        if (!list) list = &facts.Structure("asf").AddArray("objects");
    }
    const std::string name = AsfObjectName(guid);
    if (Fact* o = list ? PushListed(facts, *list, nested ? "des objets Header Extension" : "des objets", offset) : nullptr) {
        o->SetText("guid", AsfGuidString(guid));
        if (!name.empty()) o->SetText("name", name);
        o->Set("offset", offset);
        o->Set("size", size);
    }
    const int64_t end = offset + size;
    if (end <= parentEnd && end <= form.InputFile.Size() && size >= kObjectHeader) return;
    const std::string what = "l'objet " + (name.empty() ? AsfGuidString(guid) : name) + " à " + HexOffset(offset);
    // When the parent itself reaches the end of the file or beyond, only the file's end is worth
    // reporting. In a file of 1000 bytes with a parent ending at 800, an object ending at 900 gets
    // this problem alone, and one ending at 1100 gets both. If the parent ends at 1200, an object
    // ending at 1300 gets only the next one.
    if (end > parentEnd && parentEnd < form.InputFile.Size())
        facts.AddProblem("asf_object_past_parent", offset,
                         what + " (" + AsfByteCount(size) + ") dépasse " +
                             (nested ? "l'objet Header Extension" : "l'en-tête") + ", qui finit à " +
                             HexOffset(parentEnd));
    if (end > form.InputFile.Size())
        facts.AddProblem("asf_object_past_file", offset,
                         what + " (" + AsfByteCount(size) + ") dépasse la fin du fichier, à " +
                             HexOffset(form.InputFile.Size()));
    // Such objects can chain by the million: the first one is said.
    if (size < kObjectHeader && !facts.HasProblem("asf_object_too_small"))
        facts.AddProblem("asf_object_too_small", offset,
                         what + " fait " + AsfByteCount(size) +
                             ", moins que son en-tête de 24 (le premier de ces objets)");
}

void RecordAsfBadSize(TForm1& form, std::string_view code, int64_t offset, std::string message) {
    form.Facts.AddProblem(std::string(code), offset, std::move(message));
}

// Leaves bounds untouched when it returns null, so the caller must test the result before using
// them.
Fact* AsfObjectEntry(TForm1& form, bool nested, AsfBounds& bounds) {
    Fact* entry = CurrentEntry(form, nested);
    if (entry) bounds = AsfBounds{entry->Find("offset")->AsInt(), entry->Find("size")->AsInt()};
    return entry;
}

// Gives the reader a place to write in every case. When the object is not to be described, that
// place is scratch, which is not part of the facts, so the reader can go on without testing. The
// bounds are set even then, so its values can still be checked against them.
Fact& AsfStructure(TForm1& form, std::string_view key, AsfShape shape, bool nested, Fact& scratch,
                   AsfBounds& bounds) {
    const std::optional<AsfBounds> current = CurrentObject(form, nested);
    // With no current entry, the offset is worked back from the position and the size is 0, which
    // CheckAsfInside takes as unknown.
    bounds = current.value_or(AsfBounds{form.InputFile.Position() - kObjectHeader, 0});
    if (!current) return scratch;
    FileFacts& facts = form.Facts;
    Fact& asf = facts.Structure("asf");
    Fact* target = nullptr;
    if (shape == AsfShape::Listed) {
        Fact* list = asf.Find(key);
        if (!list) list = &asf.AddArray(key);
        target = PushListed(facts, *list, key, bounds.offset);
        if (!target) return scratch;
    } else if (Fact* existing = asf.Find(key)) {
        const bool merged = shape == AsfShape::Merged;
        facts.AddProblem("asf_object_repeated", bounds.offset,
                         "objet répété à " + HexOffset(bounds.offset) + " (" + std::string(key) + ")" +
                             (merged ? " : ses valeurs s'ajoutent à celles du premier"
                                     : " : seul le premier est décrit"));
        if (!merged) return scratch;
        // The structure keeps the offset and size of the first object, while bounds hold those of
        // the repeated one.
        return *existing;
    } else {
        target = &asf.AddObject(key);
    }
    target->Set("offset", bounds.offset);
    target->Set("size", bounds.size);
    return *target;
}

// Returns null once the list holds AsfMaxListed items, which keeps a file with endless entries
// from growing the facts without limit. Callers must be ready for null.
Fact* PushListed(FileFacts& facts, Fact& list, std::string_view what, int64_t offset) {
    if (list.Children().size() < AsfMaxListed) return &list.PushObject();
    const std::string message = "liste " + std::string(what) + " limitée à " +
                                GroupedDigits(IntToStr(static_cast<int64_t>(AsfMaxListed))) +
                                " éléments : les suivants, dès " + HexOffset(offset) + ", ne sont pas décrits";
    const std::string head = "liste " + std::string(what) + " ";
    for (const Problem& p : facts.problems)
        if (p.code == "asf_list_truncated" && p.message.starts_with(head)) return nullptr;
    facts.AddProblem("asf_list_truncated", offset, message);
    return nullptr;
}

// The repeats are counted while the object is read and told here once, at the end of the first
// message: three problems of one code leave one entry that ends by saying there are 2 others.
// Exceptions are held back because one leaving a destructor would end the program.
AsfValueProblems::~AsfValueProblems() {
    try {
        for (const Seen& s : seen_)
            if (s.more > 0 && s.index < facts_.problems.size())
                facts_.problems[s.index].message +=
                    s.more == 1 ? std::string(" (et 1 autre semblable dans cet objet)")
                                : " (et " + GroupedDigits(IntToStr(s.more)) + " autres semblables dans cet objet)";
    } catch (...) {
    }
}

// Keeps the first problem of each code whole and only counts the later ones, whose offsets and
// messages are dropped.
void AsfValueProblems::Add(std::string_view code, Severity severity, int64_t offset, std::string message) {
    for (Seen& s : seen_)
        if (s.code == code) {
            ++s.more;
            return;
        }
    // The index must be taken before AddProblem runs, when the size of the list is still the place
    // that the new problem will get. Unlike a pointer, it stays right if the list moves as it
    // grows.
    seen_.push_back({code, facts_.problems.size(), 0});
    facts_.AddProblem(std::string(code), severity, offset, std::move(message));
}

void CheckAsfStringLength(AsfValueProblems& problems, int64_t offset, int64_t length) {
    if (length % 2 != 0)
        problems.Add("asf_odd_string_length", Severity::Warning, offset,
                     "chaîne UTF-16 de longueur impaire (" + AsfByteCount(length) + ") à " + HexOffset(offset));
}

void CheckAsfInside(AsfValueProblems& problems, const AsfBounds& object, int64_t offset, int64_t end,
                    std::string_view what) {
    // The end is exclusive: in an object that ends at 150, a value finishing at 150 passes and one
    // finishing at 151 is reported.
    if (object.size > 0 && end > object.End())
        problems.Add("asf_value_past_object", Severity::Warning, offset,
                     std::string(what) + " à " + HexOffset(offset) + " finit à " + HexOffset(end) +
                         ", après la fin de son objet à " + HexOffset(object.End()));
}

void AddAsfTagKind(TForm1& form, int64_t offset) {
    const auto& tags = form.Facts.summary.tags;
    if (std::find(tags.begin(), tags.end(), "ASF") == tags.end()) form.Facts.AddTagKind("ASF", offset);
}

// Being noexcept, it has to hold back whatever fails while the problem is being written, such as
// asking for the position, or the program would end.
void RecordAsfFailure(TForm1& form, const std::exception& e) noexcept {
    try {
        const int64_t at = form.InputFile.Position();
        form.Facts.AddProblem("asf_read_failed", at,
                              "lecture interrompue vers " + HexOffset(at) + " : " + e.what());
    } catch (...) {
    }
}

// Runs a reader over another part of the file for its facts alone. A read or conversion error just
// ends it, and what it had recorded by then stays.
void ReadFactsOnly(TForm1& form, int64_t offset, int64_t size, void (*read)(TForm1&, int64_t, int64_t)) {
    const int64_t position = form.InputFile.Position();
    try {
        read(form, offset, size);
    } catch (const IoError&) {
    } catch (const ConvertError&) {
    }
    // Placed after the handlers so that a reader stopped by one of those errors is also followed
    // by the return. The main reader goes on from this position, and CurrentEntry depends on it to
    // know the current object.
    form.InputFile.Seek(position);
}

// Working in the destructor gives a summary even when the analysis leaves by an exception, from
// whatever was recorded until then. The form must therefore outlive the scope.
AsfSummaryScope::~AsfSummaryScope() {
    try {
        FinishSummary(form_);
    } catch (...) {
    }
}

}  // namespace sondeur
