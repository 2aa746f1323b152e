// The facts of a file as the French tree that "Détails" shows: the summary
// in words, one branch per structure read, the problems last. Plain text
// nodes, so that the window stays a thin view and copying needs no widget.
#pragma once
#include <string>
#include <vector>

#include "facts/Facts.h"
#include "gui/details/DetailsNumbers.h"

namespace sondeur::gui {

struct DetailsNode {
    std::string label;
    std::string value;  // empty for a node that only groups others
    std::string key;    // where it comes from in the JSON report ("fields.id3v2[0].size")
    std::vector<DetailsNode> children;
};

// The top nodes: "Résumé", one per structure of the fields, "Problèmes".
std::vector<DetailsNode> DetailsTreeOf(const FileFacts& facts);

// "Titre : Foo", or the label alone for a node without a value.
std::string NodeLine(const DetailsNode& node);
// The node and, below it, its children indented by two blanks a level.
std::string BranchText(const DetailsNode& node);

// The renderings of the tree, for those who show a value elsewhere.
std::string DurationSourceText(const std::string& source);  // "trames comptées"

}  // namespace sondeur::gui
