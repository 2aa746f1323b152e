// The three kinds of failure an analysis can raise. Each carries the French
// text that the default error report shows.
#pragma once
#include <stdexcept>
#include <string>

namespace sondeur {

struct SondeurError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads past the end, negative seeks, files that vanish or shrink.
struct IoError : SondeurError {
    using SondeurError::SondeurError;
};

// Text that is not a number, a number that does not fit.
struct ConvertError : SondeurError {
    using SondeurError::SondeurError;
};

// Division by zero and the floating-point cases treated as failures.
struct MathError : SondeurError {
    using SondeurError::SondeurError;
};

// The reason of a failed system call (an errno value), in the user's words.
std::string FrenchReason(int error);

// Integer division that refuses a zero divisor instead of trapping.
template <typename T>
T CheckedDiv(T a, T b) {
    if (b == 0) throw MathError("Division par zéro");
    return a / b;
}

}  // namespace sondeur
