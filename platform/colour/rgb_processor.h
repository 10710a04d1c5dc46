#pragma once
// Which vector paths of the RGB transforms may run here, asked once.

#if defined(__x86_64__)

inline bool HasColourAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

// AVX-512 with byte permutes (VBMI) and BMI2's masks.
inline bool HasColourAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi2");
    return has;
}

#else

inline bool HasColourAvx2()
{
    return false;
}

inline bool HasColourAvx512()
{
    return false;
}

#endif
