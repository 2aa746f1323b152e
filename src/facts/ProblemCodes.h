// Every problem a report can name, in one table: its stable code, the
// severity it has unless the check says otherwise, and what it means.
// docs/facts.md and the schema's list of codes are tested against it.
#pragma once
#include <span>
#include <string_view>

#include "facts/Facts.h"

namespace sondeur {

struct ProblemCode {
    std::string_view code;
    Severity severity;
    std::string_view what;
};

std::span<const ProblemCode> ProblemCodes();
// The table's entry of that code, or nothing.
const ProblemCode* FindProblemCode(std::string_view code);

// How a file stands, from the worst of its problems.
enum class Health : uint8_t { Ok, Info, Warning, Error };
Health HealthOf(const std::vector<Problem>& problems);
std::string_view HealthName(Health h);  // "ok", "info", "warning", "error"
// What the status line says of it: "sain", "remarques", "à vérifier", "abîmé".
std::string_view HealthVerdict(Health h);

}  // namespace sondeur
