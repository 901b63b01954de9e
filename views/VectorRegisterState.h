#pragma once
// Qt's raster routines (image fills, blends, smooth scaling) run in wide
// vector instructions and return with the upper halves of the vector
// registers still in use. Until those halves are cleared, the scalar
// floating-point code compiled for the baseline instruction set (libm's pow
// and cos, the colour transforms, the profile engine's optimiser) runs
// several times slower on processors that track that state: a quick profile
// of 140 patches took 40 ms after a paint instead of 6 ms. The chart views
// clear the state before such arithmetic on the GUI thread.

inline void clearUpperVectorState()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        __asm__ volatile("vzeroupper" ::: "memory");
#endif
}
