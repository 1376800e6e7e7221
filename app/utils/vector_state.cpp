/*
 * Runs vzeroupper on x86-64, checking for AVX once, since without it the instruction faults.
 */
#include "utils/vector_state.h"

namespace VectorState {

void clearUpperHalves() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper");
#endif
}

} // namespace VectorState
