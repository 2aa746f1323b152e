// A damage set made by construction (tests/data/make-*-checks): each file
// with the problems its making put in it, and how Sondeur reports them.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "facts/Facts.h"

namespace sondeur::test {

// The file analysed as `sondeur-dump --stream` does: the problems as
// CODE@OFFSET, or CODE alone for those that `placeless` names.
std::set<std::string> ProblemsOf(const std::string& path, std::vector<Problem>* all = nullptr,
                                 const std::set<std::string>& placeless = {}, FactsLevel level = FactsLevel::Full);

struct DamageRow {
    std::string file;
    std::set<std::string> problems;  // empty for a sound control
    std::set<std::string> placeless;  // the codes given without an offset
};

// The lines of a set's list ("FILE CODE@OFFSET ..." or "FILE -"), under tests/data.
std::vector<DamageRow> ReadDamageSet(const std::string& list);

}  // namespace sondeur::test
