/*
 * Brings both sides of a damage test to the same strings: ReadDamageSet reads the expected
 * problems, ProblemsOf analyses a file for the actual ones. The codes a row lists bare go back to
 * ProblemsOf as `placeless`, which drops their offsets too.
 */
#include "support/DamageSet.h"

#include <fstream>
#include <sstream>

#include "stream/StreamFacts.h"
#include "support/Fixtures.h"

namespace sondeur::test {

std::set<std::string> ProblemsOf(const std::string& path, std::vector<Problem>* all,
                                 const std::set<std::string>& placeless, FactsLevel level) {
    Analysis a;
    a.form.Facts.level = level;
    a.open(path);
    AddStreamFacts(a.form.Facts, AnalyseStream(path, StreamOriginOf(a.form)));
    std::set<std::string> out;
    // A problem without an offset gives CODE@null unless its code is in `placeless`. Equal strings
    // merge in the set; `all` keeps every one.
    for (const Problem& p : a.form.Facts.problems)
        out.insert(placeless.count(p.code) ? p.code : p.code + "@" + (p.offset ? std::to_string(*p.offset) : "null"));
    if (all) *all = a.form.Facts.problems;
    return out;
}

std::vector<DamageRow> ReadDamageSet(const std::string& list) {
    std::ifstream in(std::string(SONDEUR_TEST_DATA) + "/" + list);
    std::vector<DamageRow> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        DamageRow r;
        s >> r.file;
        for (std::string p; s >> p;) {
            if (p == "-") continue;
            r.problems.insert(p);
            if (p.find('@') == std::string::npos) r.placeless.insert(p);
        }
        rows.push_back(r);
    }
    return rows;
}

}  // namespace sondeur::test
