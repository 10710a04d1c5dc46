#pragma once
// Whether the AVX2 paths of the RGB transforms may run here, asked once.

#if defined(__x86_64__)

inline bool HasColourAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

#else

inline bool HasColourAvx2()
{
    return false;
}

#endif
