// The one table of problem codes against the documentation and the schema,
// and the health that a file's problems give it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "facts/ProblemCodes.h"

namespace sondeur::test {
namespace {

// A file that cannot be opened gives an empty string, not an error, so the callers notice a
// missing document when they look for its contents.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kDocs = std::string(SONDEUR_TEST_DATA) + "/../../docs/";

// Spacing and backquotes count: the result is compared with a line of the documentation character
// for character.
std::string RowOf(const ProblemCode& c) {
    return "| `" + std::string(c.code) + "` | " + std::string(SeverityName(c.severity)) + " | " + std::string(c.what) +
           " |";
}

TEST(ProblemCodes, CodesAreUniqueAndWellFormed) {
    std::set<std::string_view> seen;
    for (const ProblemCode& c : ProblemCodes()) {
        // insert reports false in second when the code is already in the set, which is how a
        // duplicate is found.
        EXPECT_TRUE(seen.insert(c.code).second) << c.code;
        EXPECT_EQ(c.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string_view::npos) << c.code;
        EXPECT_FALSE(c.what.empty()) << c.code;
        // Compares addresses, so the lookup has to return the table's own entry and not an equal
        // copy.
        EXPECT_EQ(FindProblemCode(c.code), &c);
    }
    EXPECT_EQ(FindProblemCode("no_such_code"), nullptr);
}

// docs/facts.md lists every code in the table's order, each row as the table says it.
TEST(ProblemCodes, DocumentationListsTheTable) {
    const std::string doc = ReadText(kDocs + "facts.md");
    const size_t section = doc.find("## `problems`");
    ASSERT_NE(section, std::string::npos);
    // Without a later heading this is npos, and the substr below then runs to the end of the
    // document.
    const size_t end = doc.find("\n## ", section + 1);
    std::istringstream lines(doc.substr(section, end - section));
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("| `")) rows.push_back(line);
    const auto codes = ProblemCodes();
    // Fatal, because the loop below indexes both lists by the same number.
    ASSERT_EQ(rows.size(), codes.size());
    for (size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(rows[i], RowOf(codes[i]));
}

// The schema refuses any code that the table does not hold, and holds them all.
TEST(ProblemCodes, SchemaEnumIsTheTable) {
    const auto schema = nlohmann::json::parse(ReadText(kDocs + "facts.schema.json"));
    const auto& list = schema["$defs"]["problem"]["properties"]["code"]["enum"];
    ASSERT_TRUE(list.is_array());
    std::vector<std::string> fromSchema(list.begin(), list.end());
    std::vector<std::string> fromTable;
    for (const ProblemCode& c : ProblemCodes()) fromTable.emplace_back(c.code);
    // Compares the order as well, so a new code goes in the same place in the schema and in the
    // table.
    EXPECT_EQ(fromSchema, fromTable);
}

TEST(ProblemCodes, HealthIsTheWorstSeverity) {
    auto p = [](Severity s) { return Problem{"x", s, std::nullopt, "m"}; };
    using enum Severity;
    // The worst severity stands in the middle, first or alone, so a health taken from the first or
    // last problem would fail. No problems at all is ok.
    const struct {
        std::vector<Problem> problems;
        Health health;
        std::string_view name;
    } cases[] = {
        {{}, Health::Ok, "ok"},
        {{p(Info)}, Health::Info, "info"},
        {{p(Info), p(Warning), p(Info)}, Health::Warning, "warning"},
        {{p(Warning), p(Error), p(Info)}, Health::Error, "error"},
        {{p(Error), p(Warning)}, Health::Error, "error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HealthOf(c.problems), c.health) << c.name;
        EXPECT_EQ(HealthName(HealthOf(c.problems)), c.name);
    }
}

// Without a severity argument AddProblem looks the code up in the table; the third call passes its
// severity itself.
TEST(ProblemCodes, AddProblemTakesTheTablesSeverity) {
    FileFacts facts;
    facts.AddProblem("id3v2_padding_large", 10, "m");
    facts.AddProblem("no_stream", std::nullopt, "m");
    facts.AddProblem("analysis_failed", Severity::Error, std::nullopt, "m");
    ASSERT_EQ(facts.problems.size(), 3u);
    EXPECT_EQ(facts.problems[0].severity, Severity::Info);
    EXPECT_EQ(facts.problems[1].severity, Severity::Error);
    EXPECT_EQ(facts.problems[2].severity, Severity::Error);
}

}  // namespace
}  // namespace sondeur::test
