/*
 * Turns each block of 64 bytes into a 64-bit mask whose bit i says whether byte i belongs to a
 * class of bytes. Several kernels compute the same mask from different fields of TMarkenklasse, so
 * those fields must describe the same set. The list of kernels is built once, holding what the
 * build includes and the CPU can run, and its last entry becomes the chosen one. Marken and
 * Markieren sit on top and deal with lengths that are no multiple of 64.
 */
#include "codierung/marken.h"

#include "codierung/vektoren.h"

#include <cstring>

#ifdef SEITENMANTEL_SSSE3
#include <immintrin.h>
#endif

namespace intern {

namespace {

// Portabel: ein Tabellenzugriff je Byte, je acht Bytes zu einem Byte der Maske
// gepackt. Die Multiplikation schiebt das Bit von Byte j (0 oder 1) nach
// Bit 56 + j; weil jedes Byte höchstens 1 ist, überträgt sich nichts dorthin.
std::uint64_t BlockPortabel(const unsigned char* z, const TMarkenklasse& k) {
    std::uint64_t maske = 0;
    for (int acht = 0; acht < 64; acht += 8) {
        std::uint64_t bits = 0;
        for (int j = 0; j < 8; ++j)
            bits |= static_cast<std::uint64_t>(k.drin[z[acht + j]]) << (8 * j);
        // The factor has a bit at 56 - 7j for each j. Byte 2 sits at bit 16 and meets factor bit
        // 42, which gives bit 58; the shift by 56 leaves bit 2, and with acht = 8 it ends at bit
        // 10, for byte 10 of the block.
        maske |= ((bits * 0x0102040810204080ULL) >> 56) << acht;
    }
    return maske;
}

// The loop lies inside the kernel, so a run costs one indirect call instead of one per block.
// masken needs room for anzahl entries.
void BloeckePortabel(const unsigned char* z, std::size_t anzahl, const TMarkenklasse& k,
                     std::uint64_t* masken) {
    for (std::size_t b = 0; b < anzahl; ++b)
        masken[b] = BlockPortabel(z + 64 * b, k);
}

constexpr TMarkenKern KernPortabel{"portabel", BlockPortabel, BloeckePortabel};

#ifdef SEITENMANTEL_SSE2
// SSE2 hat keinen Tabellenzugriff je Byte: ein Vergleich je Byte der Klasse,
// gegen das Byte 16-mal aus einer Tabelle (ein Speicheroperand, kein Aufbau).
struct alignas(16) TSechzehn {
    // The aligned load in BlockSse2 requires a 16-byte boundary; without alignas it could fault.
    std::array<std::uint8_t, 16> b;
};
constexpr std::array<TSechzehn, 256> Sechzehnfach = [] {
    std::array<TSechzehn, 256> t{};
    for (int c = 0; c < 256; ++c)
        for (auto& b : t[c].b)
            b = static_cast<std::uint8_t>(c);
    return t;
}();

std::uint64_t BlockSse2(const unsigned char* z, const TMarkenklasse& k) {
    const auto* v = reinterpret_cast<const __m128i*>(z);
    const __m128i x0 = _mm_loadu_si128(v), x1 = _mm_loadu_si128(v + 1);
    const __m128i x2 = _mm_loadu_si128(v + 2), x3 = _mm_loadu_si128(v + 3);
    __m128i t0 = _mm_setzero_si128(), t1 = t0, t2 = t0, t3 = t0;
    // The work grows with the size of the class, and an empty class gives mask 0.
    for (std::size_t i = 0; i < k.anzahl; ++i) {
        const __m128i c =
            _mm_load_si128(reinterpret_cast<const __m128i*>(&Sechzehnfach[k.bytes[i]]));
        t0 = _mm_or_si128(t0, _mm_cmpeq_epi8(x0, c));
        t1 = _mm_or_si128(t1, _mm_cmpeq_epi8(x1, c));
        t2 = _mm_or_si128(t2, _mm_cmpeq_epi8(x2, c));
        t3 = _mm_or_si128(t3, _mm_cmpeq_epi8(x3, c));
    }
    const auto bits = [](__m128i t) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(t)));
    };
    // Each vector supplies 16 bits in the order of the bytes: byte 3 of x1 is byte 19 of the block
    // and lands at bit 19.
    return bits(t0) | bits(t1) << 16 | bits(t2) << 32 | bits(t3) << 48;
}

void BloeckeSse2(const unsigned char* z, std::size_t anzahl, const TMarkenklasse& k,
                 std::uint64_t* masken) {
    for (std::size_t b = 0; b < anzahl; ++b)
        masken[b] = BlockSse2(z + 64 * b, k);
}

constexpr TMarkenKern KernSse2{"sse2", BlockSse2, BloeckeSse2};
#endif

#ifdef SEITENMANTEL_SSSE3
// SSSE3: je 16 Bytes zwei Tabellenzugriffe (pshufb), einer mit dem unteren
// Halbbyte in die Zeile der Klasse, einer mit dem oberen in ein Bit; das Byte
// ist Marke, wenn beide sich treffen. pshufb gibt 0 für Indizes ab 128: so
// trennt der Index x die Bytes unter 128 (Tabelle ascii) von denen darüber
// (Index x ^ 0x80, Tabelle hoch).
template <bool NurAscii>
[[gnu::target("ssse3")]] inline std::uint64_t BlockSsse3Mit(const unsigned char* z,
                                                            const TMarkenklasse& k) {
    // Entry l of ascii holds one bit per upper half: bit h is set when byte 16 * h + l is in the
    // class. For "<" (0x3C) that is entry 12, bit 3. hoch does the same for h - 8, so 0xBC also
    // uses entry 12, bit 3, but there. Both tables must be 16-byte aligned for this load.
    const __m128i ascii = _mm_load_si128(reinterpret_cast<const __m128i*>(k.ascii.data()));
    const __m128i hoch = _mm_load_si128(reinterpret_cast<const __m128i*>(k.hoch.data()));
    // The eight bits appear twice because upper halves 8 to 15 use the same bits in hoch; -128 is
    // 0x80 as a signed char.
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i halbbyte = _mm_set1_epi8(0x0F);
    std::uint64_t maske = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + 16 * i));
        __m128i zeile = _mm_shuffle_epi8(ascii, x);
        if constexpr (!NurAscii)
            zeile =
                _mm_or_si128(zeile, _mm_shuffle_epi8(hoch, _mm_xor_si128(x, _mm_set1_epi8(-128))));
        // There is no shift per byte. The 16-bit shift pulls bits of the neighbouring byte into
        // the upper half, and the mask removes them.
        const __m128i oben = _mm_shuffle_epi8(bit, _mm_and_si128(_mm_srli_epi16(x, 4), halbbyte));
        const __m128i keine = _mm_cmpeq_epi8(_mm_and_si128(zeile, oben), _mm_setzero_si128());
        // keine marks the bytes outside the class, hence the inversion, limited to the 16 bits
        // that movemask fills.
        maske |= static_cast<std::uint64_t>(_mm_movemask_epi8(keine) ^ 0xFFFF) << (16 * i);
    }
    return maske;
}

// The attribute lets this function use SSSE3 even if the rest is built without it. It may run only
// after the CPU check in KerneErkennen, or the CPU stops at an illegal instruction.
[[gnu::target("ssse3")]] std::uint64_t BlockSsse3(const unsigned char* z, const TMarkenklasse& k) {
    return k.nurAscii ? BlockSsse3Mit<true>(z, k) : BlockSsse3Mit<false>(z, k);
}

template <bool NurAscii>
[[gnu::target("ssse3")]] void BloeckeSsse3Mit(const unsigned char* z, std::size_t anzahl,
                                              const TMarkenklasse& k, std::uint64_t* masken) {
    for (std::size_t b = 0; b < anzahl; ++b)
        masken[b] = BlockSsse3Mit<NurAscii>(z + 64 * b, k);
}

// nurAscii is tested once per run, not per block. The short path gives the same masks only while
// hoch is empty.
[[gnu::target("ssse3")]] void BloeckeSsse3(const unsigned char* z, std::size_t anzahl,
                                           const TMarkenklasse& k, std::uint64_t* masken) {
    if (k.nurAscii)
        BloeckeSsse3Mit<true>(z, anzahl, k, masken);
    else
        BloeckeSsse3Mit<false>(z, anzahl, k, masken);
}

constexpr TMarkenKern KernSsse3{"ssse3", BlockSsse3, BloeckeSsse3};

// AVX2: dasselbe je 32 Bytes; vpshufb greift je Hälfte in dieselbe Tabelle.
template <bool NurAscii>
[[gnu::target("avx2")]] inline std::uint64_t BlockAvx2Mit(const unsigned char* z,
                                                          const TMarkenklasse& k) {
    // The table is copied into both halves because vpshufb cannot reach across the 128-bit border.
    const __m256i ascii = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(k.ascii.data())));
    const __m256i hoch = _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(k.hoch.data())));
    const __m256i bit =
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16,
                         32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m256i halbbyte = _mm256_set1_epi8(0x0F);
    std::uint64_t maske = 0;
    for (int i = 0; i < 2; ++i) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + 32 * i));
        __m256i zeile = _mm256_shuffle_epi8(ascii, x);
        if constexpr (!NurAscii)
            zeile = _mm256_or_si256(
                zeile, _mm256_shuffle_epi8(hoch, _mm256_xor_si256(x, _mm256_set1_epi8(-128))));
        const __m256i oben =
            _mm256_shuffle_epi8(bit, _mm256_and_si256(_mm256_srli_epi16(x, 4), halbbyte));
        const __m256i keine =
            _mm256_cmpeq_epi8(_mm256_and_si256(zeile, oben), _mm256_setzero_si256());
        // Inverting as uint32_t matters: a negative int would be sign-extended, so a mark at byte
        // 31 would also set bits 32 to 63.
        maske |=
            static_cast<std::uint64_t>(~static_cast<std::uint32_t>(_mm256_movemask_epi8(keine)))
            << (32 * i);
    }
    return maske;
}

[[gnu::target("avx2")]] std::uint64_t BlockAvx2(const unsigned char* z, const TMarkenklasse& k) {
    return k.nurAscii ? BlockAvx2Mit<true>(z, k) : BlockAvx2Mit<false>(z, k);
}

template <bool NurAscii>
[[gnu::target("avx2")]] void BloeckeAvx2Mit(const unsigned char* z, std::size_t anzahl,
                                            const TMarkenklasse& k, std::uint64_t* masken) {
    for (std::size_t b = 0; b < anzahl; ++b)
        masken[b] = BlockAvx2Mit<NurAscii>(z + 64 * b, k);
}

[[gnu::target("avx2")]] void BloeckeAvx2(const unsigned char* z, std::size_t anzahl,
                                         const TMarkenklasse& k, std::uint64_t* masken) {
    if (k.nurAscii)
        BloeckeAvx2Mit<true>(z, anzahl, k, masken);
    else
        BloeckeAvx2Mit<false>(z, anzahl, k, masken);
}

constexpr TMarkenKern KernAvx2{"avx2", BlockAvx2, BloeckeAvx2};
#endif

// Four places are enough for the kernels entered below; a new one needs a larger array.
struct TKernliste {
    std::array<const TMarkenKern*, 4> kerne{};
    std::size_t anzahl = 0;
};

TKernliste KerneErkennen() {
    TKernliste l;
    // The portable kernel needs no check, so the list is never empty and back() is valid. The
    // order counts: whatever is entered last gets chosen, so wider kernels follow narrower ones.
    l.kerne[l.anzahl++] = &KernPortabel;
#ifdef SEITENMANTEL_SSE2
    l.kerne[l.anzahl++] = &KernSse2;
#endif
#ifdef SEITENMANTEL_SSSE3
    // Needed before __builtin_cpu_supports if this runs during static initialisation; calling it
    // again does no harm.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("ssse3")) l.kerne[l.anzahl++] = &KernSsse3;
    if (__builtin_cpu_supports("avx2")) l.kerne[l.anzahl++] = &KernAvx2;
#endif
    return l;
}

} // namespace

std::span<const TMarkenKern* const> MarkenKerne() {
    // Detection runs on the first call, and C++ guards it against concurrent first calls. The span
    // points into this static list and so stays valid.
    static const TKernliste liste = KerneErkennen();
    return {liste.kerne.data(), liste.anzahl};
}

const TMarkenKern& GewaehlterMarkenKern() {
    static const TMarkenKern& kern = *MarkenKerne().back();
    return kern;
}

// Looks at no more than the first 64 bytes, even if n is larger.
std::uint64_t Marken(const TMarkenKern& kern, const unsigned char* z, std::size_t n,
                     const TMarkenklasse& k) {
    if (n >= 64) return kern.block(z, k);
    // Besides saving work, this keeps the shift below from becoming 64 - 0 = 64, which is
    // undefined for a 64-bit value.
    if (n == 0) return 0;
    // Ein Rest wird in einen eigenen Block kopiert, damit kein Kern über das
    // Ende liest; die Füllbytes (NUL) fallen mit der Maske weg.
    alignas(64) unsigned char block[64] = {};
    std::memcpy(block, z, n);
    // NUL may itself belong to the class, so the padding could be marked. With n = 5 the shift by
    // 59 leaves 0x1F, the five real bytes.
    return kern.block(block, k) & (~std::uint64_t{0} >> (64 - n));
}

// masken needs n / 64 entries, rounded up. For n = 130 the kernel fills two and Marken the third
// from the last 2 bytes, with its bits from 2 up at 0. With n = 0 nothing is written.
void Markieren(const TMarkenKern& kern, const unsigned char* z, std::size_t n,
               const TMarkenklasse& k, std::uint64_t* masken) {
    const std::size_t ganze = n / 64;
    kern.bloecke(z, ganze, k, masken);
    if (n % 64 != 0) masken[ganze] = Marken(kern, z + 64 * ganze, n % 64, k);
}

} // namespace intern
