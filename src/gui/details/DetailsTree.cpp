/*
 * Turns the facts read from a file into a tree of French text nodes, and such a tree back into
 * plain text for copying. DetailsTreeOf sets the order of the top nodes: the summary, then the
 * read structures with the chapters among or after them, then old text if there is some, and the
 * problems last. The summary, chapters and problems are laid out by hand from typed facts, while
 * the structures pass through FromFact and AddMembers, which call each other down the nested
 * facts. Each step passes down two names: a bare fact key that chooses how a value is written, and
 * a full path that is stored in the node. Nodes hold their own strings, so the finished tree
 * doesn't refer back to the facts.
 */
#include "gui/details/DetailsTree.h"

#include "gui/common/Severity.h"
#include "gui/details/DetailsNumbers.h"
#include "gui/details/DetailsWords.h"
#include "io/CodePage.h"
#include "io/CodePageGuess.h"
#include "io/Text.h"

#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace sondeur::gui {

namespace {

using namespace numbers;

// What an item of a list is called by: a frame by its id, an attribute or
// an object by its name, an APE item by its key.
constexpr std::string_view kItemNames[] = {"id", "name", "key"};
// What an item shows beside its name.
constexpr std::string_view kItemPreviews[] = {"values", "text", "url", "element_id", "value", "mime"};

// Matches the whole key or its ending, so "data_offset" counts and "offsets" doesn't.
bool IsOffsetKey(std::string_view key) { return key == "offset" || key.ends_with("_offset"); }
// Flags read best in hexadecimal too.
bool IsHexKey(std::string_view key) { return IsOffsetKey(key) || key.starts_with("flags"); }

// The number is kept even when a French word is known, and stands alone when PictureTypeWord
// returns nothing.
std::string PictureTypeText(int32_t type) {
    std::string out = Decimal(type);
    if (const std::string_view french = PictureTypeWord(type); !french.empty()) out += " (" + std::string(french) + ")";
    return out;
}

// The key matters as much as the kind: the integer 500 reads "0x1F4 (500)" under "offset" and as a
// plain decimal under "size". Objects and arrays give an empty string, so callers sort them out
// with IsScalar first.
std::string ScalarText(const Fact& f, std::string_view key) {
    switch (f.kind()) {
        case Fact::Kind::Null: return "—";
        case Fact::Kind::Bool: return f.AsBool() ? "oui" : "non";
        case Fact::Kind::Int: return IsHexKey(key) ? OffsetText(f.AsInt()) : Decimal(f.AsInt());
        case Fact::Kind::Real: return Real(f.AsReal());
        case Fact::Kind::Text:
            // Text under "kind" tries its own word list first. If that has no word, it goes on to
            // ValueWord like other text, and at last to the raw text, so an unknown value still
            // shows.
            if (key == "kind") {
                const std::string_view french = KindWord(f.AsText());
                if (!french.empty()) return std::string(french);
            }
            if (const std::string_view french = ValueWord(key, f.AsText()); !french.empty()) return std::string(french);
            return f.AsText();
        case Fact::Kind::Object:
        case Fact::Kind::Array: break;
    }
    return {};
}

bool IsScalar(const Fact& f) { return f.kind() != Fact::Kind::Object && f.kind() != Fact::Kind::Array; }

// True for an empty array as well. Callers that need something to show test for emptiness
// themselves.
bool AllScalar(const Fact& array) {
    for (const Fact& c : array.Children())
        if (!IsScalar(c)) return false;
    return true;
}

// A list of plain values on one line, while it stays short enough to read.
constexpr size_t kJoinedLimit = 200;
std::string Joined(const Fact& array, std::string_view key) {
    std::string out;
    for (const Fact& c : array.Children()) {
        if (!out.empty()) out += " / ";
        out += ScalarText(c, key);
        // Tested after each value, so a very long list stops here instead of being joined whole
        // and then cut.
        if (out.size() > kJoinedLimit) return out.substr(0, kJoinedLimit) + "…";
    }
    return out;
}

// A list shows its first items only: a hostile tag of 400 000 empty frames
// would otherwise take a gigabyte and seconds to show. The report has them all.
constexpr size_t kShownItems = 10000;
// Bounds the loops over long lists. Such a loop is followed by AddMore with the same full count,
// so that the cut is announced.
size_t Shown(size_t count) { return std::min(count, kShownItems); }
// Adds nothing up to the limit. With 10 003 items the loop shows 10 000 and this last child counts
// the 3 others; its key is empty because it stands for no single fact.
void AddMore(DetailsNode& node, size_t count) {
    if (count <= kShownItems) return;
    node.children.push_back(DetailsNode{"…", Plural(static_cast<int64_t>(count - kShownItems), "autre", "autres") +
                                                 ", que donne le rapport (Ctrl+Maj+C, sondeur-dump --json)",
                                        {}, {}});
}

// The index counts from 0, as in the report's path, while the labels beside it count from 1: the
// item labelled "1" has a key ending in "[0]".
std::string Indexed(const std::string& key, size_t i) { return key + "[" + Decimal(static_cast<int64_t>(i)) + "]"; }
std::string Member(const std::string& key, std::string_view name) {
    return key.empty() ? std::string(name) : key + "." + std::string(name);
}

// Declared ahead because AddMembers calls it and it calls AddMembers.
DetailsNode FromFact(const Fact& f, std::string label, std::string_view factKey, const std::string& key);

// The name and the preview of an object in a list; the member that names it
// is not repeated below it.
const Fact* ItemName(const Fact& item) {
    // The order of kItemNames is the priority: an item with both "id" and "name" goes by its id. A
    // member that is empty or isn't text is passed over. The pointer returned leads into the item
    // itself, which lets AddMembers recognise that member by address.
    for (std::string_view k : kItemNames)
        if (const Fact* n = item.Find(k); n && n->kind() == Fact::Kind::Text && !n->AsText().empty()) return n;
    return nullptr;
}

// A binary value, given by where it lies: {offset, size, mime}.
bool IsBinary(const Fact& f) {
    const Fact* size = f.Find("size");
    if (!size || size->kind() != Fact::Kind::Int || !f.Find("offset")) return false;
    // One foreign member is enough to refuse: {offset, size, mime} is a binary value, {offset,
    // size, flags} an ordinary object. The kind of "offset" isn't checked here, which is why
    // Preview tests it before reading a number.
    for (const Fact& c : f.Children())
        if (c.key() != "offset" && c.key() != "size" && c.key() != "mime") return false;
    return true;
}

std::string Preview(const Fact& item) {
    if (IsBinary(item)) {
        const Fact* offset = item.Find("offset");
        // No null check is needed: IsBinary has just found "size" and made sure that it is an
        // integer.
        std::string text = Plural(item.Find("size")->AsInt(), "octet", "octets");
        if (offset->kind() == Fact::Kind::Int) text += " à " + OffsetText(offset->AsInt());
        return text;
    }
    // The first key that can be shown on one line wins. A scalar ends the search even when it is
    // null, which shows as "—". An empty array, or one that holds objects, lets the next key try.
    for (std::string_view k : kItemPreviews) {
        const Fact* p = item.Find(k);
        if (!p) continue;
        if (IsScalar(*p)) return ScalarText(*p, k);
        if (p->kind() == Fact::Kind::Array && AllScalar(*p) && !p->Empty()) return Joined(*p, k);
    }
    // A tag that says its version in words (ID3v1's "1.1").
    const Fact* version = item.Find("version");
    // Only text that starts with a digit is taken for a version. The cast is needed because
    // isdigit has undefined behaviour for a negative char, which a byte over 127 can be.
    if (version && version->kind() == Fact::Kind::Text && !version->AsText().empty() &&
        std::isdigit(static_cast<unsigned char>(version->AsText()[0])))
        return "version " + version->AsText();
    return {};
}

// Adds one child per member, in the order of the facts. The skipped member is the one already used
// as the node's label, or null to keep them all.
void AddMembers(DetailsNode& node, const Fact& object, const std::string& key, const Fact* skip) {
    for (size_t i = 0; i < object.Children().size(); ++i) {
        const Fact& c = object.Children()[i];
        // Compared by address, so another member with the same text is still shown.
        if (&c == skip) continue;
        const std::string childKey = Member(key, c.key());
        // The frames of a tag or a chapter are its own children, each named by its id.
        if (c.key() == "frames" && c.kind() == Fact::Kind::Array) {
            // Frames go straight under the node, with no "frames" row between, yet their keys keep
            // the real path, such as "fields.id3v2[0].frames[3]". A frame without a usable name is
            // labelled by its position, from 1.
            for (size_t j = 0; j < Shown(c.Children().size()); ++j) {
                const Fact& frame = c.Children()[j];
                const Fact* name = frame.kind() == Fact::Kind::Object ? ItemName(frame) : nullptr;
                node.children.push_back(FromFact(frame, name ? name->AsText() : Decimal(static_cast<int64_t>(j + 1)),
                                                 "frames", Indexed(childKey, j)));
            }
            AddMore(node, c.Children().size());
            continue;
        }
        node.children.push_back(FromFact(c, MemberLabel(c.key()), c.key(), childKey));
    }
}

// Recursive core of the structure branches. A scalar becomes a leaf, an object gets a preview and
// its members, an array gets a summary and its items. The factKey is the bare name that ScalarText
// needs for formatting; key is the full path kept in the node.
DetailsNode FromFact(const Fact& f, std::string label, std::string_view factKey, const std::string& key) {
    DetailsNode node{std::move(label), {}, key, {}};
    if (IsScalar(f)) {
        node.value = ScalarText(f, factKey);
        return node;
    }
    if (f.kind() == Fact::Kind::Object) {
        // The naming member is dropped only if the caller used it as the label. An object reached
        // through its own member key has another label, so its "id" or "name" stays visible as a
        // row.
        const Fact* name = ItemName(f);
        // Named by its id, the member that named it goes; the value shows what it says.
        const bool named = name && node.label == name->AsText();
        node.value = Preview(f);
        AddMembers(node, f, key, named ? name : nullptr);
        return node;
    }
    // An array.
    const auto& items = f.Children();
    // Three cases for plain values: none gives "aucune" without children, a single one is written
    // directly as the node's value, and several are joined on the line and also listed below. The
    // joined line may be cut, so the children are where each value can be read in full.
    if (AllScalar(f)) {
        if (items.size() == 1) {
            node.value = ScalarText(items.front(), factKey);
            return node;
        }
        node.value = items.empty() ? "aucune" : Joined(f, factKey);
    } else {
        node.value = Plural(static_cast<int64_t>(items.size()), "élément", "éléments");
    }
    for (size_t i = 0; i < Shown(items.size()); ++i) {
        const Fact& item = items[i];
        const Fact* name = item.kind() == Fact::Kind::Object ? ItemName(item) : nullptr;
        // Items inherit the array's factKey, so integers in a list whose key ends in "_offset" are
        // each written in hexadecimal too.
        node.children.push_back(FromFact(item, name ? name->AsText() : Decimal(static_cast<int64_t>(i + 1)), factKey,
                                         Indexed(key, i)));
    }
    AddMore(node, items.size());
    return node;
}

DetailsNode Leaf(std::string label, std::string value, std::string key) {
    return DetailsNode{std::move(label), std::move(value), std::move(key), {}};
}

// Absent and empty differ: a missing value shows "—", while a present but empty one gives an empty
// string.
std::string TextOr(const std::optional<std::string>& v) { return v ? *v : "—"; }

// "WINDOWS-1251 (devinée, confiance 98 %)"
std::string CodePageText(const TextCodePageFacts& p) {
    if (!p.guessed) return p.name;
    return p.name + " (devinée" + (p.confidence ? ", confiance " + Decimal(*p.confidence) + " %" : std::string()) + ")";
}

// "CA E8 ED EE"
std::string HexBytes(std::string_view bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // Made unsigned before shifting, since char may be signed and a negative value would index
        // outside kDigits. For 0xCA, the high half is 12, "C", and the low half 10, "A".
        const auto b = static_cast<uint8_t>(c);
        if (!out.empty()) out.push_back(' ');
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
    }
    return out;
}

// A missing gain shows "—" and so can't be mistaken for a measured 0 dB.
std::string GainText(const std::optional<double>& db) { return db ? Fixed(*db, 2) + " dB" : "—"; }
std::string PeakText(const std::optional<double>& peak) { return peak ? Real(*peak, 6) : "—"; }

// Fills the row that SummaryNode has already added, replacing its "aucune". The line gives
// dimensions only when both are above zero; the rows below show the stored numbers either way.
void FillCover(DetailsNode& cover, const CoverFacts& c) {
    cover.value = (c.mime.empty() ? std::string("type inconnu") : c.mime) + ", " +
                  (c.width > 0 && c.height > 0 ? Decimal(c.width) + " × " + Decimal(c.height) + ", "
                                               : std::string("dimensions inconnues, ")) +
                  Plural(c.bytes, "octet", "octets") + (c.shown ? "" : ", non affichée");
    cover.children = {Leaf("Type MIME", c.mime.empty() ? "—" : c.mime, "summary.cover.mime"),
                      Leaf("Type d'image", PictureTypeText(c.pictureType), "summary.cover.picture_type"),
                      Leaf("Largeur", Decimal(c.width), "summary.cover.width"),
                      Leaf("Hauteur", Decimal(c.height), "summary.cover.height"),
                      Leaf("Taille", Plural(c.bytes, "octet", "octets"), "summary.cover.bytes"),
                      Leaf("Position", c.offset ? OffsetText(*c.offset) : "—", "summary.cover.offset"),
                      Leaf("Affichée", c.shown ? "oui" : "non", "summary.cover.shown")};
}

void FillGain(DetailsNode& gain, const ReplayGainFacts& r) {
    gain.value = "piste " + GainText(r.trackGainDb) + ", album " + GainText(r.albumGainDb) + " (" + r.source + ")";
    gain.children = {Leaf("Gain de la piste", GainText(r.trackGainDb), "summary.replaygain.track_gain_db"),
                     Leaf("Crête de la piste", PeakText(r.trackPeak), "summary.replaygain.track_peak"),
                     Leaf("Gain de l'album", GainText(r.albumGainDb), "summary.replaygain.album_gain_db"),
                     Leaf("Crête de l'album", PeakText(r.albumPeak), "summary.replaygain.album_peak"),
                     Leaf("Source", r.source, "summary.replaygain.source")};
}

void FillGapless(DetailsNode& gapless, const GaplessFacts& g) {
    gapless.value = "délai " + Grouped(g.encoderDelay) + ", remplissage " + Grouped(g.encoderPadding);
    gapless.children = {
        Leaf("Délai de l'encodeur", Plural(g.encoderDelay, "échantillon", "échantillons"), "summary.gapless.encoder_delay"),
        Leaf("Remplissage de l'encodeur", Plural(g.encoderPadding, "échantillon", "échantillons"),
             "summary.gapless.encoder_padding")};
}

// Rows are added whether or not their fact is known, with "—", "aucune" or "aucun" for what is
// missing, so the summary keeps the same rows in the same order from file to file.
DetailsNode SummaryNode(const Summary& s) {
    DetailsNode n{"Résumé", {}, "summary", {}};
    // The pointer returned leads into n.children, and the next call may move that vector's
    // contents. Use it before adding another row, as the cover, gain and gapless rows do.
    auto add = [&n](std::string label, std::string value, std::string_view key) {
        n.children.push_back(Leaf(std::move(label), std::move(value), "summary." + std::string(key)));
        return &n.children.back();
    };
    add("Format", s.format.empty() ? "—" : s.format, "format");
    std::string tags;
    for (const std::string& t : s.tags) tags += (tags.empty() ? "" : ", ") + t;
    add("Étiquettes", tags.empty() ? "aucune" : tags, "tags");
    add("Titre", TextOr(s.title), "title");
    add("Artiste", TextOr(s.artist), "artist");
    add("Album", TextOr(s.album), "album");
    add("Année", TextOr(s.year), "year");
    add("Piste", TextOr(s.track), "track");
    add("Genre", TextOr(s.genre), "genre");
    add("Commentaire", TextOr(s.comment), "comment");
    add("Durée",
        s.durationS ? DurationText(*s.durationS) +
                          (s.durationSource.empty() ? "" : ", " + DurationSourceText(s.durationSource))
                    : "—",
        "duration_s");
    std::string bitrate = s.bitrateKbps ? Grouped(*s.bitrateKbps) + " kbit/s" : "—";
    if (s.bitrateMode) bitrate += " (" + *s.bitrateMode + ")";
    add("Débit", bitrate, "bitrate_kbps");
    add("Fréquence", s.sampleRateHz ? Grouped(*s.sampleRateHz) + " Hz" : "—", "sample_rate_hz");
    std::string channels = "—";
    if (s.channels) {
        // Only one and two channels get a word: 2 gives "2 (stéréo)", 6 stays "6".
        channels = Decimal(*s.channels);
        if (*s.channels == 1) channels += " (mono)";
        if (*s.channels == 2) channels += " (stéréo)";
    }
    add("Canaux", channels, "channels");

    DetailsNode* cover = add("Pochette", "aucune", "cover");
    if (s.cover) FillCover(*cover, *s.cover);
    add("Chapitres", s.chapters.empty() ? "aucun" : Plural(static_cast<int64_t>(s.chapters.size()), "chapitre", "chapitres"),
        "chapters");
    DetailsNode* gain = add("ReplayGain", "—", "replaygain");
    if (s.replaygain) FillGain(*gain, *s.replaygain);
    DetailsNode* gapless = add("Sans blanc (gapless)", "—", "gapless");
    if (s.gapless) FillGapless(*gapless, *s.gapless);
    add("Page de codes du texte ancien", CodePageText(s.textCodePage), "text_codepage");
    return n;
}

// Each value of text of no declared encoding that holds a byte over 127:
// its reading, its bytes, and how the likeliest other pages read them.
DetailsNode OldTextNode(const FileFacts& facts) {
    // The page that the values are read with; the other readings below are compared with it.
    const CodePage& page = facts.TextPage();
    DetailsNode n{"Texte ancien", "lu en " + CodePageText(facts.summary.textCodePage), "summary.text_codepage", {}};
    for (size_t i = 0; i < Shown(facts.oldText.size()); ++i) {
        const OldText& t = facts.oldText[i];
        const std::string text = DecodeText(t.bytes, TextEncoding::Cp1252, page, Breaks::Drop);
        DetailsNode value = Leaf(t.where, text, {});
        value.children.push_back(Leaf("Octets", HexBytes(t.bytes), {}));
        // A negative offset means that the position isn't known, so the row is left out.
        if (t.offset >= 0) value.children.push_back(Leaf("Position", OffsetText(t.offset), {}));
        DetailsNode others{"Autres lectures", {}, {}, {}};
        // Four readings are asked for and at most three kept, because the page in use may be among
        // them and is skipped.
        for (const Reading& r : LikelyReadings(t.bytes, 4)) {
            if (others.children.size() == 3) break;
            const std::string reading = DecodeText(t.bytes, TextEncoding::Cp1252, *r.page, Breaks::Drop);
            // A page that yields the same text tells the reader nothing new, so it is dropped
            // along with the page in use.
            if (r.page == &page || reading == text) continue;
            others.children.push_back(Leaf(r.page->Name(), reading, {}));
        }
        // The group is added only when another reading remains, so that no empty branch appears.
        if (!others.children.empty()) value.children.push_back(std::move(others));
        n.children.push_back(std::move(value));
    }
    AddMore(n, facts.oldText.size());
    return n;
}

// The line of a chapter gives its span and its title, if it has one; the rows below repeat the
// times with their exact milliseconds, which ClockText alone doesn't spell out as a count.
DetailsNode ChaptersNode(const std::vector<ChapterFacts>& chapters) {
    DetailsNode n{"Chapitres", Plural(static_cast<int64_t>(chapters.size()), "chapitre", "chapitres"), "summary.chapters",
                  {}};
    for (size_t i = 0; i < Shown(chapters.size()); ++i) {
        const ChapterFacts& c = chapters[i];
        const std::string key = Indexed("summary.chapters", i);
        DetailsNode ch{Decimal(static_cast<int64_t>(i + 1)), ClockText(c.startMs) + " – " + ClockText(c.endMs), key, {}};
        if (c.title) ch.value += " · " + *c.title;
        ch.children = {Leaf("Début", ClockText(c.startMs) + " (" + Decimal(c.startMs) + " ms)", key + ".start_ms"),
                       Leaf("Fin", ClockText(c.endMs) + " (" + Decimal(c.endMs) + " ms)", key + ".end_ms"),
                       Leaf("Titre", TextOr(c.title), key + ".title")};
        n.children.push_back(std::move(ch));
    }
    AddMore(n, chapters.size());
    return n;
}

// Called even for an empty list: the node then says "aucun" and has no children, which shows that
// nothing was reported.
DetailsNode ProblemsNode(const std::vector<Problem>& problems) {
    DetailsNode n{"Problèmes",
                  problems.empty() ? "aucun" : Plural(static_cast<int64_t>(problems.size()), "problème", "problèmes"),
                  "problems", {}};
    for (size_t i = 0; i < Shown(problems.size()); ++i) {
        const Problem& p = problems[i];
        const std::string key = Indexed("problems", i);
        DetailsNode item{SeverityText(p.severity), p.message, key, {}};
        if (p.offset) item.value += " (à " + OffsetText(*p.offset) + ")";
        item.children = {Leaf("Code", p.code, key + ".code"),
                         Leaf("Position", p.offset ? OffsetText(*p.offset) : "—", key + ".offset"),
                         Leaf("Message", p.message, key + ".message")};
        n.children.push_back(std::move(item));
    }
    AddMore(n, problems.size());
    return n;
}

// One tag of a list (ID3v2, APE): its version and what it holds beside the
// name; the frames of an ID3v2 tag are its children.
DetailsNode TagNode(const Fact& tag, std::string label, std::string_view structure, const std::string& key) {
    // FromFact builds the children and a first value. For an object that value is then replaced by
    // the version and the count; anything else keeps it as it is.
    DetailsNode n = FromFact(tag, std::move(label), structure, key);
    if (tag.kind() != Fact::Kind::Object) return n;
    const Fact* version = tag.Find("version");
    const Fact* revision = tag.Find("revision");
    n.value.clear();
    // An "id3v2" tag with version 3 and revision 0 reads "version 2.3.0". Other structures, or a
    // tag without a revision, show the version number as stored.
    if (version && version->kind() == Fact::Kind::Int)
        n.value = "version " + (structure == "id3v2" && revision
                                    ? "2." + Decimal(version->AsInt()) + "." + Decimal(revision->AsInt())
                                    : Decimal(version->AsInt()));
    std::string held;
    // Frames take precedence over items. The count is that of the facts, so it stays complete when
    // the children shown are cut at the limit.
    if (const Fact* frames = tag.Find("frames"))
        held = Plural(static_cast<int64_t>(frames->Children().size()), "trame", "trames");
    else if (const Fact* items = tag.Find("items"))
        held = Plural(static_cast<int64_t>(items->Children().size()), "élément", "éléments");
    if (!held.empty()) n.value += (n.value.empty() ? "" : ", ") + held;
    return n;
}

}  // namespace

// The order of the pushes is the order on screen. Structures follow the order of the fields, under
// their French name when StructureWord has one and their own key otherwise.
std::vector<DetailsNode> DetailsTreeOf(const FileFacts& facts) {
    std::vector<DetailsNode> top;
    top.push_back(SummaryNode(facts.summary));
    bool chaptersShown = false;
    // Can be called more than once: the flag keeps the chapters to a single node, and a file
    // without chapters gets none.
    auto addChapters = [&] {
        if (chaptersShown || facts.summary.chapters.empty()) return;
        top.push_back(ChaptersNode(facts.summary.chapters));
        chaptersShown = true;
    };
    for (size_t i = 0; i < facts.fields.Children().size(); ++i) {
        const Fact& f = facts.fields.Children()[i];
        const std::string key = Member("fields", f.key());
        const std::string_view french = StructureWord(f.key());
        std::string label = french.empty() ? f.key() : std::string(french);
        // Only a filled list that holds at least one object or array is split into top nodes. An
        // empty list or one of plain values goes to FromFact as a single node.
        if (f.kind() == Fact::Kind::Array && !f.Empty() && !AllScalar(f)) {
            // A file may hold several tags of a kind: one node each.
            const auto& tags = f.Children();
            for (size_t t = 0; t < tags.size(); ++t) {
                // A fresh copy for each tag, since the label is used again by the next one. With
                // two tags the names end in "(1 sur 2)" and "(2 sur 2)"; a lone tag gets no
                // number.
                std::string name = label;
                if (tags.size() > 1)
                    name += " (" + Decimal(static_cast<int64_t>(t + 1)) + " sur " +
                            Decimal(static_cast<int64_t>(tags.size())) + ")";
                top.push_back(TagNode(tags[t], std::move(name), f.key(), Indexed(key, t)));
            }
            // The chapters that the ID3v2 frames make, right after them.
            if (f.key() == "id3v2") addChapters();
            continue;
        }
        top.push_back(FromFact(f, std::move(label), f.key(), key));
    }
    // For chapters not yet placed because no "id3v2" list was split above; otherwise this does
    // nothing.
    addChapters();
    if (!facts.oldText.empty()) top.push_back(OldTextNode(facts));
    top.push_back(ProblemsNode(facts.problems));
    return top;
}

// Used for copying a single node and for each line of a copied branch, so both read alike.
std::string NodeLine(const DetailsNode& node) {
    return node.value.empty() ? node.label : node.label + " : " + node.value;
}

namespace {
// Writes the node before its children, each level two blanks further in. Every node ends with a
// line break, the last one included.
void AppendBranch(std::string& out, const DetailsNode& node, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += NodeLine(node);
    out += '\n';
    for (const DetailsNode& c : node.children) AppendBranch(out, c, depth + 1);
}
}  // namespace

// Walks the nodes and not the rows of a widget, so children of branches that were never opened are
// in the text too. The given node starts at the margin, however deep it lies in the tree.
std::string BranchText(const DetailsNode& node) {
    std::string out;
    AppendBranch(out, node, 0);
    return out;
}

}  // namespace sondeur::gui
