/*
 * Lists a file's problems as text under its path, then the host's messages, and the host's errors
 * only when no analysis_failed problem is there.
 */
#include "report/ProblemList.h"

#include <cstdio>

namespace sondeur {

std::string OffsetText(int64_t offset) {
    char buf[32];
    // Six digits are a minimum: 298 gives 0x00012A, and a larger offset takes more digits instead
    // of being cut.
    std::snprintf(buf, sizeof buf, "0x%06llX", static_cast<unsigned long long>(offset));
    return buf;
}

void AppendProblemList(std::string& out, std::string_view path, const FileFacts& facts, const RecordingHost& host) {
    out.append(path).push_back('\n');
    for (const Problem& p : facts.problems) {
        out.append("  ").append(p.offset ? OffsetText(*p.offset) : "—").append(" : ").append(p.message);
        out.append(" (").append(p.code).append(")\n");
    }
    for (const auto& m : host.messages) out.append("  Message : ").append(m).push_back('\n');
    // A failure is a problem of its own, with the error report's words.
    if (!facts.HasProblem("analysis_failed"))
        for (const auto& e : host.errors) out.append("  Erreur : ").append(e).push_back('\n');
}

}  // namespace sondeur
