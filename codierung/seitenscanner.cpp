/*
 * Finds test bytes 16 at a time by looking up both nibbles of each byte in tables, either as the
 * first hit before a limit or as a bit mask over 64 bytes. Callers must check Prozessor.ssse3
 * first, as both functions use SSSE3 instructions unconditionally.
 */
#include "codierung/seitenscanner.h"

#ifdef SEITENMANTEL_SSSE3

namespace intern {

namespace {

// Je Auswahl aktiver Klassen: zum unteren Halbbyte eines Testbytes ein Bit für
// sein oberes. Alle Testbytes sind ASCII, ihr oberes Halbbyte passt so in
// ein Byte; ein Byte ist Testbyte, wenn die Bits beider Halbbytes sich treffen.
struct alignas(16) TNibbel : std::array<unsigned char, 16> {};

// "<" (0x3C) sets bit 3 in entry 12; a comma (0x2C) shares that entry but asks for bit 2, so it is
// no hit.
constexpr std::array<TNibbel, kAlleKlassen> UntereHalbbytes = [] {
    std::array<TNibbel, kAlleKlassen> t{};
    for (int aktiv = 0; aktiv < kAlleKlassen; ++aktiv)
        for (int c = 0; c < 128; ++c)
            if (Testklassen[c] & aktiv)
                t[aktiv][c & 15] |= static_cast<unsigned char>(1 << (c >> 4));
    return t;
}();

// Upper nibbles from 8 on look up 0, so the vectors would miss a test byte above 127.
static_assert([] {
    for (int c = 128; c < 256; ++c)
        if (Testklassen[c] != 0) return false;
    return true;
}());

} // namespace

[[gnu::target("ssse3")]] std::size_t TestbyteSuchenSsse3(const unsigned char* z, std::size_t p,
                                                         std::size_t grenze, std::size_t lesbar,
                                                         TKlassen aktiv) {
    const __m128i unten =
        _mm_load_si128(reinterpret_cast<const __m128i*>(UntereHalbbytes[aktiv].data()));
    const __m128i oben = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i halbbyte = _mm_set1_epi8(0x0F);
    // A load may run past grenze but not past lesbar; min cuts later hits back to grenze.
    for (; p < grenze && lesbar - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + p));
        const __m128i u = _mm_shuffle_epi8(unten, _mm_and_si128(x, halbbyte));
        // The shift moves 16-bit lanes, so the mask must clear bits from the neighbouring byte.
        const __m128i o = _mm_shuffle_epi8(oben, _mm_and_si128(_mm_srli_epi16(x, 4), halbbyte));
        const __m128i keins = _mm_cmpeq_epi8(_mm_and_si128(u, o), _mm_setzero_si128());
        if (const int maske = _mm_movemask_epi8(keins) ^ 0xFFFF; maske != 0)
            return std::min(
                grenze, p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(maske))));
    }
    // A full step can overshoot: with grenze at 20, p goes from 16 to 32.
    if (p >= grenze) return grenze;
    while (p < grenze && (Testklassen[z[p]] & aktiv) == 0)
        ++p;
    return p;
}

// Reads 64 bytes unchecked; the caller ensures they are readable and cuts off hits past its limit.
[[gnu::target("ssse3")]] std::uint64_t TestbyteMaske64(const unsigned char* z, TKlassen aktiv) {
    const __m128i unten =
        _mm_load_si128(reinterpret_cast<const __m128i*>(UntereHalbbytes[aktiv].data()));
    const __m128i oben = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i halbbyte = _mm_set1_epi8(0x0F);
    std::uint64_t maske = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + 16 * i));
        const __m128i u = _mm_shuffle_epi8(unten, _mm_and_si128(x, halbbyte));
        const __m128i o = _mm_shuffle_epi8(oben, _mm_and_si128(_mm_srli_epi16(x, 4), halbbyte));
        const __m128i keins = _mm_cmpeq_epi8(_mm_and_si128(u, o), _mm_setzero_si128());
        // Widened first, as the shift reaches 48. A hit at z[37] is bit 5 of block 2, hence bit
        // 37.
        maske |= static_cast<std::uint64_t>(_mm_movemask_epi8(keins) ^ 0xFFFF) << (16 * i);
    }
    return maske;
}

} // namespace intern
#endif
