#pragma once

namespace sondeur {

// What the processor offers, as the C library found it at start. The
// compiler's own test asks the processor again at every start, and in a
// virtual machine each question is a trap to the hypervisor (tens of
// microseconds a run for a program that lives one millisecond).
bool HasAvx2();
bool HasCarrylessMultiply();
// VPCLMULQDQ with AVX-512: four carry-less products in one instruction.
bool HasWideCarrylessMultiply();

}  // namespace sondeur
