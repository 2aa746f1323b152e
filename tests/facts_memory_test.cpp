// What a fact node holds and what the facts of a file cost, counted in the
// structure itself: nodes, members' tables and texts.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "facts/Facts.h"
#include "support/Mp3Builder.h"

namespace sondeur::test {
namespace {

// The tree written out, kinds and keys included, to compare two of them.
std::string Dump(const Fact& f) {
    std::string s = f.key() + ":";
    switch (f.kind()) {
        case Fact::Kind::Null: s += "null"; break;
        case Fact::Kind::Bool: s += f.AsBool() ? "true" : "false"; break;
        case Fact::Kind::Int: s += std::to_string(f.AsInt()); break;
        case Fact::Kind::Real: s += std::to_string(f.AsReal()); break;
        case Fact::Kind::Text: s += '"' + f.AsText() + '"'; break;
        case Fact::Kind::Object:
        case Fact::Kind::Array:
            s += f.kind() == Fact::Kind::Object ? "{" : "[";
            for (const Fact& c : f.Children()) s += Dump(c) + ",";
            s += f.kind() == Fact::Kind::Object ? "}" : "]";
            break;
    }
    return s;
}

// A tree of every kind, with a text too long to sit in a node.
Fact Sample() {
    Fact f = Fact::Object();
    f.Set("n", int64_t{-7});
    f.SetReal("r", 2.5);
    f.SetBool("b", true);
    f.SetNull("z");
    f.SetText("t", std::string(100, 'x'));
    Fact& a = f.AddArray("a");
    a.Push(1);
    a.PushText("deux");
    a.PushObject().SetText("k", "v");
    a.PushArray().PushReal(0.5);
    return f;
}

TEST(FactNode, CopiesMovesAndAssignmentsKeepTheTree) {
    const std::string expected = Dump(Sample());
    ASSERT_NE(expected.find("deux"), std::string::npos);
    struct Case {
        const char* name;
        std::function<std::string()> run;
    };
    const Case cases[] = {
        {"copy", [] { const Fact f = Sample(); Fact c(f); return Dump(c); }},
        {"move", [] { Fact f = Sample(); Fact m(std::move(f)); return Dump(m); }},
        {"copy over a text", [] { Fact t; t.SetText("x", "old"); const Fact f = Sample(); t = f; return Dump(t); }},
        {"move over a tree", [] { Fact t = Sample(); t.Find("a")->PushText("more"); t = Sample(); return Dump(t); }},
        {"adopted", [] {
             Fact parent = Fact::Object();
             parent.Adopt("inner", Sample());
             return Dump(parent.Children().front()).substr(std::string("inner").size());
         }},
        {"moved through a parent that grows", [] {
             Fact list = Fact::Array();
             Fact& first = list.PushObject();
             first.Adopt({}, Sample());
             for (int i = 0; i < 100; ++i) list.Push(i);
             return Dump(list.Children().front().Children().front());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), expected);
    }
}

// A node assigned one of its own members takes it whole, not what is left
// of it once the node has let go of its members.
TEST(FactNode, AssignedItsOwnMember) {
    Fact f = Fact::Object();
    f.AddObject("inner").Adopt("tree", Sample());
    const std::string inner = Dump(*f.Find("inner"));
    f = *f.Find("inner");
    EXPECT_EQ(Dump(f), inner);
    Fact g = Sample();
    g = std::move(*g.Find("a"));
    EXPECT_EQ(g.Children().size(), 4u);
    EXPECT_EQ(g.Children()[1].AsText(), "deux");
}

// A value read as another kind than its own gives nothing, as a member that
// is absent would.
TEST(FactNode, AValueReadAsAnotherKindGivesNothing) {
    const Fact f = Sample();
    struct Case {
        const char* key;
        int64_t asInt;
        double asReal;
        bool asBool;
        bool textEmpty, childrenEmpty;
    };
    const Case cases[] = {
        {"n", -7, 0, true, true, true},   {"r", 0, 2.5, false, true, true}, {"b", 1, 0, true, true, true},
        {"z", 0, 0, false, true, true},   {"t", 0, 0, false, false, true}, {"a", 0, 0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Fact* m = f.Find(c.key);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->AsInt(), c.asInt);
        EXPECT_EQ(m->AsReal(), c.asReal);
        EXPECT_EQ(m->AsBool(), c.asBool);
        EXPECT_EQ(m->AsText().empty(), c.textEmpty);
        EXPECT_EQ(m->Children().empty(), c.childrenEmpty);
        EXPECT_EQ(m->Empty(), c.childrenEmpty);
    }
    EXPECT_EQ(f.Find("absent"), nullptr);
    EXPECT_EQ(f.Find("n")->Find("n"), nullptr);
}

// Names made at run time are the same names as literals.
TEST(FactNode, KeysMadeAtRunTimeFindTheirMembers) {
    Fact f = Fact::Object();
    for (int i = 0; i < 600; ++i) f.Set("k" + std::to_string(i), int64_t{i});
    for (int i = 599; i >= 0; --i) {
        const std::string key = "k" + std::to_string(i);
        ASSERT_NE(f.Find(key), nullptr) << key;
        EXPECT_EQ(f.Find(key)->AsInt(), i);
        EXPECT_EQ(f.Children()[static_cast<size_t>(i)].key(), key);
    }
    EXPECT_EQ(&FactKey(std::string("k1")), &FactKey("k1"));
}

Bytes Stream(int frames) {
    Bytes b;
    for (int i = 0; i < frames; ++i) b.raw(MpegFrame(0xFFFB9064, 417));
    return b;
}

Bytes Latin1z(std::string_view s) { return Bytes().text(s).u8(0); }

// Files made of the smallest entries their lists allow: their facts cost
// less than 100 MB per MiB of file (95 bytes a byte), every entry listed.
TEST(FactsMemory, ListsOfTinyEntriesCostAFewDozenBytesAByte) {
    struct Case {
        const char* name;
        std::function<Bytes()> frames;
        const char* list;  // of the first frame, or of the tag's frames when empty
        size_t entries;
    };
    const Case cases[] = {
        {"synchronised lyrics of empty lines",
         [] {
             Bytes body = Bytes().u8(0).text("eng").u8(2).u8(1).u8(0);
             for (int i = 0; i < 30000; ++i) body.u8(0).be32(static_cast<uint32_t>(i));
             return Frame3("SYLT", body);
         },
         "lines", 30000},
        {"chapters without frames",
         [] {
             Bytes b;
             for (int i = 0; i < 4000; ++i)
                 b.raw(Frame3("CHAP", Latin1z("c" + std::to_string(i))
                                          .be32(static_cast<uint32_t>(i))
                                          .be32(static_cast<uint32_t>(i + 1))
                                          .be32(0xFFFFFFFF)
                                          .be32(0xFFFFFFFF)));
             return b;
         },
         "", 4000},
        {"text frames of an encoding byte alone",
         [] {
             Bytes b;
             for (int i = 0; i < 10000; ++i) b.raw(Frame3("TPE1", Bytes().u8(0)));
             return b;
         },
         "", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Bytes().raw(Id3v2Tag(3, c.frames())).raw(Stream(3));
        AnalysedBytes f(file);
        const FileFacts& facts = f.a.form.Facts;
        const Fact* tags = facts.fields.Find("id3v2");
        ASSERT_NE(tags, nullptr);
        const Fact* frames = tags->Children().front().Find("frames");
        ASSERT_NE(frames, nullptr);
        const Fact* list = *c.list ? frames->Children().front().Find(c.list) : frames;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->Children().size(), c.entries);
        EXPECT_GT(facts.fields.Nodes(), c.entries);
        EXPECT_LT(facts.fields.Bytes(), 95 * file.size());
    }
}

}  // namespace
}  // namespace sondeur::test
