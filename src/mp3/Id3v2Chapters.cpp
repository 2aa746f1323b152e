// The summary's chapters from a tag's CHAP and CTOC frames, once the tag is
// read: in the order of its table of contents, the others after them.
#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "mp3/Id3v2Facts.h"
#include "io/ReadField.h"
#include "io/Text.h"

namespace sondeur {

namespace {

// Borrows its frame from the tag's facts; the pointer also tells one chapter from another once
// they are split into listed and unlisted.
struct Chapter {
    const Fact* fact;
    int64_t start, end;
};

bool FlagOf(const Fact& f, std::string_view key) {
    const Fact* v = f.Find(key);
    return v && v->AsBool();
}

// A fact's offset may be stored as null, hence the test of its kind; 0 then stands for the place.
int64_t OffsetOf(const Fact& f) {
    const Fact* v = f.Find("offset");
    return v && v->kind() == Fact::Kind::Int ? v->AsInt() : 0;
}

// The chapters that a table lists, depth first through nested tables, each
// table once: a table that lists itself or an ancestor is a cycle. The walk
// keeps its own stack, so a chain of tables as long as the tag costs no
// stack of the program's.
void Collect(FileFacts& facts, const Fact& top, const std::map<std::string, const Fact*>& tocs,
             const std::map<std::string, Chapter>& chapters, std::vector<Chapter>& out) {
    // `next` is the child to look at when the walk comes back to this table.
    struct Step {
        const Fact* toc;
        const std::string* id;
        size_t next;
    };
    // `open` holds the tables on the current path, `walked` those ever entered, `listed` the
    // chapters already given out. They are views of strings that the maps and facts own.
    std::set<std::string_view> open, walked, listed;
    std::vector<Step> path{{&top, &top.Find("element_id")->AsText(), 0}};
    open.insert(*path.back().id);
    walked.insert(*path.back().id);
    while (!path.empty()) {
        Step& step = path.back();
        const Fact* children = step.toc->Find("children");
        if (!children || step.next >= children->Children().size()) {
            open.erase(*step.id);
            path.pop_back();
            continue;
        }
        const Fact& toc = *step.toc;
        // `next` moves on before any push: push_back may move the path's storage, and `step` must
        // not be used after it.
        const std::string& id = children->Children()[step.next++].AsText();
        // Chapters are looked up first: an id that both a chapter and a table carry means the
        // chapter.
        if (const auto c = chapters.find(id); c != chapters.end()) {
            if (listed.insert(c->first).second) out.push_back(c->second);
        } else if (const auto t = tocs.find(id); t != tocs.end()) {
            // If A lists B and B lists A, A is still open when B names it: a cycle, reported and
            // not entered.
            if (open.count(t->first)) {
                facts.AddProblem("id3v2_ctoc_cycle", Severity::Warning, OffsetOf(toc),
                                 "la table des chapitres « " + id + " » se contient elle-même");
            } else if (walked.insert(t->first).second) {
                // If A lists B and C, and both list D, D is walked under B only; meeting it again
                // under C is no cycle and says nothing.
                open.insert(t->first);
                path.push_back({t->second, &t->first, 0});
            }
        } else {
            facts.AddProblem("id3v2_ctoc_missing_child", Severity::Warning, OffsetOf(toc),
                             "la table des chapitres nomme « " + id + " », qu'aucune trame CHAP ne porte");
        }
    }
}

// Takes the first value of the first title sub-frame that has one; a title whose text did not
// decode has no values and is passed over.
std::optional<std::string> ChapterTitle(const Fact& chap) {
    const Fact* frames = chap.Find("frames");
    if (!frames) return std::nullopt;
    for (const Fact& f : frames->Children()) {
        const Fact* id = f.Find("id");
        const Fact* values = f.Find("values");
        if (id && (id->AsText() == "TIT2" || id->AsText() == "TT2") && values && !values->Empty())
            return values->Children().front().AsText();
    }
    return std::nullopt;
}

}  // namespace

// Call it once the tag's frames are all added: it reads the "frames" list without testing that it
// exists.
void FinishId3v2Tag(FileFacts& facts, Fact& tag, int64_t tagEnd, int64_t fileSize) {
    if (tagEnd > fileSize)
        facts.AddProblem("id3v2_tag_past_end", 0,
                         "le tag ID3v2 annonce " + GroupedDigits(IntToStr(tagEnd)) +
                             " octets, plus que le fichier n'en a");
    std::map<std::string, Chapter> chapters;
    std::map<std::string, const Fact*> tocs;
    std::vector<Chapter> byFile;
    const Fact* top = nullptr;
    for (const Fact& f : tag.Find("frames")->Children()) {
        const Fact* kind = f.Find("kind");
        const Fact* element = f.Find("element_id");
        if (!kind || !element) continue;
        // A CHAP too short for its times has no start_ms and is left out; the decoder sets end_ms
        // together with start_ms, so that one needs no test.
        if (kind->AsText() == "chapter" && f.Find("start_ms")) {
            const Chapter c{&f, f.Find("start_ms")->AsInt(), f.Find("end_ms")->AsInt()};
            if (c.end < c.start)
                facts.AddProblem("id3v2_chap_backwards", Severity::Warning, OffsetOf(f),
                                 "le chapitre « " + element->AsText() + " » finit avant de commencer");
            // Of two chapters with one id the first stays, and byFile holds just those the map
            // took.
            if (chapters.emplace(element->AsText(), c).second) byFile.push_back(c);
        } else if (kind->AsText() == "table_of_contents") {
            tocs.emplace(element->AsText(), &f);
            // The first table serves until one flagged top level replaces it; later flagged ones
            // change nothing.
            if (!top || (FlagOf(f, "top_level") && !FlagOf(*top, "top_level"))) top = &f;
        }
    }
    // Chapters already in the summary stay as they are; backwards times have been reported by
    // then.
    if (chapters.empty() || !facts.summary.chapters.empty()) return;
    std::vector<Chapter> ordered;
    if (top) Collect(facts, *top, tocs, chapters, ordered);
    // The chapters that the table leaves out follow those it lists, by start: none is lost.
    std::set<const Fact*> inTable;
    for (const Chapter& c : ordered) inTable.insert(c.fact);
    std::vector<Chapter> rest;
    for (const Chapter& c : byFile)
        if (!inTable.count(c.fact)) rest.push_back(c);
    // Stable, so chapters with the same start keep their order in the file.
    std::stable_sort(rest.begin(), rest.end(), [](const Chapter& a, const Chapter& b) { return a.start < b.start; });
    // With no chapter taken from a table, unlisted ones are the normal case and nothing is said.
    if (!ordered.empty() && !rest.empty())
        facts.AddProblem("id3v2_chap_unlisted", Severity::Info, OffsetOf(*rest.front().fact),
                         rest.size() == 1
                             ? std::string("un chapitre qu'aucune table des chapitres ne nomme, placé après les autres")
                             : GroupedDigits(IntToStr(static_cast<int64_t>(rest.size()))) +
                                   " chapitres qu'aucune table des chapitres ne nomme, placés après les autres");
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    for (const Chapter& c : ordered) facts.summary.chapters.push_back({c.start, c.end, ChapterTitle(*c.fact)});
}

}  // namespace sondeur
