/*
 * Reports which vector instructions the processor offers: each answer sits in a function-local
 * static, set on the first call and only read afterwards. With g++ on glibc it comes from the C
 * library's feature table, on other GNU-style x86-64 builds from the compiler's test, and
 * elsewhere it is false.
 */
#include "io/Processor.h"

// glibc's header is C: clang reads its _Bool only as C, so it is g++'s alone.
#if defined(__x86_64__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#define SONDEUR_LOADER_CPU_FEATURES 1
#include <sys/platform/x86.h>
#endif

namespace sondeur {

#if defined(SONDEUR_LOADER_CPU_FEATURES)
bool HasAvx2() {
    static const bool avx2 = CPU_FEATURE_ACTIVE(AVX2);
    return avx2;
}
bool HasCarrylessMultiply() {
    static const bool pclmul = CPU_FEATURE_ACTIVE(PCLMULQDQ);
    return pclmul;
}
bool HasWideCarrylessMultiply() {
    // The 512-bit form needs both: VPCLMULQDQ alone can mean 256-bit registers only.
    static const bool wide = CPU_FEATURE_ACTIVE(VPCLMULQDQ) && CPU_FEATURE_ACTIVE(AVX512F);
    return wide;
}
#elif defined(__GNUC__) && defined(__x86_64__)
bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
bool HasCarrylessMultiply() {
    static const bool pclmul = __builtin_cpu_supports("pclmul");
    return pclmul;
}
bool HasWideCarrylessMultiply() {
    static const bool wide = __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f");
    return wide;
}
#else
bool HasAvx2() { return false; }
bool HasCarrylessMultiply() { return false; }
bool HasWideCarrylessMultiply() { return false; }
#endif

}  // namespace sondeur
