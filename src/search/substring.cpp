#include "search/substring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <immintrin.h>

namespace {

// Compares two needle bytes at 32 positions at once and checks only the positions where
// both agree (the "generic SIMD" substring search). In Chinese text a chosen pair of
// continuation bytes is rare, so nearly every block is passed over with two comparisons.
__attribute__((target("avx2"))) bool findAvx2(const char *s, size_t n, const char *k, size_t m,
                                              size_t p0, size_t p1) {
    if (n < m) return false;
    const size_t starts = n - m + 1;
    const __m256i first = _mm256_set1_epi8(k[p0]);
    const __m256i last = _mm256_set1_epi8(k[p1]);
    size_t i = 0;
    for (; i + 64 <= starts; i += 64) {
        const auto *a = reinterpret_cast<const __m256i *>(s + i + p0);
        const auto *b = reinterpret_cast<const __m256i *>(s + i + p1);
        const __m256i eq0 = _mm256_and_si256(_mm256_cmpeq_epi8(first, _mm256_loadu_si256(a)),
                                             _mm256_cmpeq_epi8(last, _mm256_loadu_si256(b)));
        const __m256i eq1 = _mm256_and_si256(_mm256_cmpeq_epi8(first, _mm256_loadu_si256(a + 1)),
                                             _mm256_cmpeq_epi8(last, _mm256_loadu_si256(b + 1)));
        if (_mm256_testz_si256(_mm256_or_si256(eq0, eq1), _mm256_or_si256(eq0, eq1))) continue;
        uint64_t mask = uint32_t(_mm256_movemask_epi8(eq0)) |
                        (uint64_t(uint32_t(_mm256_movemask_epi8(eq1))) << 32);
        for (; mask; mask &= mask - 1)
            if (std::memcmp(s + i + __builtin_ctzll(mask), k, m) == 0) return true;
    }
    for (; i < starts; ++i)
        if (s[i + p0] == k[p0] && s[i + p1] == k[p1] && std::memcmp(s + i, k, m) == 0) return true;
    return false;
}

bool hasAvx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

} // namespace

SubstringFinder::SubstringFinder(std::string_view needle) : needle_(needle) {
    const size_t m = needle_.size();
    if (m < 2) return;
    last_ = m - 1;
    // A UTF-8 lead byte of a multi-byte character is one of few values; the byte after it
    // tells characters apart much better.
    const bool lead = (static_cast<unsigned char>(needle_[0]) & 0xC0) == 0xC0;
    first_ = lead && m >= 3 ? 1 : 0;
    vector_ = hasAvx2();
}

bool SubstringFinder::foundIn(std::string_view haystack) const {
    const size_t m = needle_.size();
    if (m == 0) return true;
    if (m == 1) return std::memchr(haystack.data(), needle_[0], haystack.size()) != nullptr;
    if (vector_)
        return findAvx2(haystack.data(), haystack.size(), needle_.data(), m, first_, last_);
    return memmem(haystack.data(), haystack.size(), needle_.data(), m) != nullptr;
}

bool SubstringFinder::foundInPieces(int64_t size, const ReadPiece &read, std::string &buffer,
                                    Pieces pieces) const {
    const size_t m = needle_.size();
    if (m == 0) return true;
    if (size < int64_t(m)) return false;
    const size_t keep = m - 1; // the end of a piece that a match across into the next may use
    size_t carried = 0;
    size_t piece = std::max<size_t>(pieces.first, 1);
    for (int64_t offset = 0; offset < size;) {
        const size_t count = size_t(std::min<int64_t>(int64_t(piece), size - offset));
        if (buffer.size() < carried + count) buffer.resize(carried + count);
        read(buffer.data() + carried, count, offset);
        if (foundIn(std::string_view(buffer.data(), carried + count))) return true;
        offset += int64_t(count);
        const size_t held = carried + count;
        carried = std::min(keep, held);
        std::memmove(buffer.data(), buffer.data() + held - carried, carried);
        piece = std::min(pieces.largest, piece * std::max<size_t>(pieces.growth, 1));
    }
    return false;
}
