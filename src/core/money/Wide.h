#pragma once
#include <cstdint>

// Exact products of two 64-bit numbers, written out in 32-bit halves so that
// every compiler the program is built with gives the same answer (a 128-bit
// integer type is a GCC and Clang extension).
namespace wide {

struct U128 {
    uint64_t hi = 0;
    uint64_t lo = 0;
};

constexpr U128 mul(uint64_t a, uint64_t b)
{
    const uint64_t aLo = a & 0xffffffffu, aHi = a >> 32;
    const uint64_t bLo = b & 0xffffffffu, bHi = b >> 32;
    const uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const uint64_t mid = (ll >> 32) + (lh & 0xffffffffu) + (hl & 0xffffffffu);
    return U128{hh + (lh >> 32) + (hl >> 32) + (mid >> 32), (mid << 32) | (ll & 0xffffffffu)};
}

// The upper half of a * b: a uniform pick below b from a 64-bit random a.
constexpr uint64_t mulHigh(uint64_t a, uint64_t b)
{
    return mul(a, b).hi;
}

// n / d and n % d for a divisor below 2^32, digit by 32-bit digit.
constexpr U128 divmod(U128 n, uint32_t d, uint32_t* remainder)
{
    const uint32_t digits[4] = {uint32_t(n.hi >> 32), uint32_t(n.hi), uint32_t(n.lo >> 32), uint32_t(n.lo)};
    uint32_t q[4] = {};
    uint64_t rest = 0;
    for (int i = 0; i < 4; ++i) {
        const uint64_t cur = (rest << 32) | digits[i];
        q[i] = uint32_t(cur / d);
        rest = cur % d;
    }
    *remainder = uint32_t(rest);
    return U128{(uint64_t(q[0]) << 32) | q[1], (uint64_t(q[2]) << 32) | q[3]};
}

// The magnitude of a signed value, exact also for the most negative one.
constexpr uint64_t magnitude(int64_t v)
{
    return v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
}

} // namespace wide
