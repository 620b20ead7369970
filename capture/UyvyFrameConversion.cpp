// The whole-frame conversion in vector code, compiled once per instruction set and chosen at run
// time, so one binary uses the widest vectors of whatever x86-64 it runs on. It gives the bytes of
// yuvToRgb for every input: green takes the same single-precision steps on several pixels at once
// (separate multiplies and subtracts; this file is built with contraction off, so none become
// fused), red and blue a 16-bit fixed-point form that truncates to the same values.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "UyvyFrameConversion.cpp"
#include <hwy/foreach_target.h> // includes this file once per target; must precede highway.h

#include <hwy/highway.h>

#include "PixelConversion.h"

HWY_BEFORE_NAMESPACE();
namespace uyvy_frame {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128
// Truncation toward zero of values known to lie well inside the int32 range. Highway's ConvertTo
// also repairs out-of-range results, which costs three more instructions per vector here.
template <std::size_t N>
HWY_INLINE hn::Vec128<std::int32_t, N> truncateToInt(hn::Vec128<float, N> value) {
    return hn::Vec128<std::int32_t, N>{_mm_cvttps_epi32(value.raw)};
}
#if HWY_TARGET <= HWY_AVX2
HWY_INLINE hn::Vec256<std::int32_t> truncateToInt(hn::Vec256<float> value) {
    return hn::Vec256<std::int32_t>{_mm256_cvttps_epi32(value.raw)};
}
#endif
#if HWY_TARGET <= HWY_AVX3
HWY_INLINE hn::Vec512<std::int32_t> truncateToInt(hn::Vec512<float> value) {
    return hn::Vec512<std::int32_t>{_mm512_cvttps_epi32(value.raw)};
}
#endif

// Two vectors of 16-bit values narrowed with unsigned saturation into one vector of bytes, the
// first vector's lanes first. Highway narrows one vector into half a vector, and joining two halves
// costs two cross-block permutes and an insert where one pack and one permute suffice.
template <std::size_t N>
HWY_INLINE hn::Vec128<std::uint8_t, 2 * N> narrowToBytes(hn::Vec128<std::int16_t, N> first,
                                                         hn::Vec128<std::int16_t, N> second) {
    static_assert(N == 8, "whole 128-bit vectors only");
    return hn::Vec128<std::uint8_t, 2 * N>{_mm_packus_epi16(first.raw, second.raw)};
}
#if HWY_TARGET <= HWY_AVX2
HWY_INLINE hn::Vec256<std::uint8_t> narrowToBytes(hn::Vec256<std::int16_t> first,
                                                  hn::Vec256<std::int16_t> second) {
    // The pack works within 128-bit blocks: first's low half, second's low half, first's high
    // half, second's high half; the permute puts the halves in order.
    return hn::Vec256<std::uint8_t>{
        _mm256_permute4x64_epi64(_mm256_packus_epi16(first.raw, second.raw), 0xD8)};
}
#endif
#if HWY_TARGET <= HWY_AVX3
HWY_INLINE hn::Vec512<std::uint8_t> narrowToBytes(hn::Vec512<std::int16_t> first,
                                                  hn::Vec512<std::int16_t> second) {
    const __m512i blockOrder = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
    return hn::Vec512<std::uint8_t>{
        _mm512_permutexvar_epi64(blockOrder, _mm512_packus_epi16(first.raw, second.raw))};
}
#endif
#else
template <class V> HWY_INLINE auto truncateToInt(V value) {
    return hn::ConvertTo(hn::RebindToSigned<hn::DFromV<V>>(), value);
}
template <class V> HWY_INLINE auto narrowToBytes(V first, V second) {
    const hn::Repartition<std::uint8_t, hn::DFromV<V>> dBytes;
    const hn::Half<decltype(dBytes)> dHalf;
    return hn::Combine(dBytes, hn::DemoteTo(dHalf, second), hn::DemoteTo(dHalf, first));
}
#endif
#endif

#if HWY_TARGET == HWY_AVX3_DL
// CPUs with byte permutes across whole 512-bit vectors (the build opts in to this target)
// interleave the three colour planes in a third of the instructions.
//
// Where output byte `index` of a step (64 pixels, R G B each) comes from: the byte position of its
// pixel in the packed plane of its colour. packus_epi16 of the two vectors of pixel words gives
// per 128-bit block j the pixels 8j..8j+7 of the first and then 32+8j..32+8j+7 of the second.
constexpr std::uint8_t packedPosition(int pixel) {
    const int inVector = pixel % 32;
    return std::uint8_t(16 * (inVector / 8) + (pixel >= 32 ? 8 : 0) + inVector % 8);
}
struct InterleaveTables {
    std::uint8_t redGreen[3][64]; // positions, +64 for green: a two-plane permute
    std::uint8_t blue[3][64];
    std::uint64_t blueMask[3];
};
constexpr InterleaveTables makeInterleaveTables() {
    InterleaveTables tables{};
    for (int index = 0; index < 192; ++index) {
        const int vector = index / 64, byte = index % 64, colour = index % 3;
        const std::uint8_t position = packedPosition(index / 3);
        tables.redGreen[vector][byte] = colour == 1 ? std::uint8_t(position + 64) : position;
        tables.blue[vector][byte] = position;
        if (colour == 2)
            tables.blueMask[vector] |= std::uint64_t{1} << byte;
    }
    return tables;
}
alignas(64) constexpr InterleaveTables kInterleave = makeInterleaveTables();

// Narrows the pixel words of two vectors of pairs per colour to bytes (saturating, as above) and
// stores the 64 pixels as R, G, B bytes.
HWY_INLINE void storePixels(hn::Vec512<std::int16_t> redFirst, hn::Vec512<std::int16_t> redSecond,
                            hn::Vec512<std::int16_t> greenFirst,
                            hn::Vec512<std::int16_t> greenSecond,
                            hn::Vec512<std::int16_t> blueFirst, hn::Vec512<std::int16_t> blueSecond,
                            std::uint8_t *rgb) {
    const __m512i red = _mm512_packus_epi16(redFirst.raw, redSecond.raw);
    const __m512i green = _mm512_packus_epi16(greenFirst.raw, greenSecond.raw);
    const __m512i blue = _mm512_packus_epi16(blueFirst.raw, blueSecond.raw);
    for (int vector = 0; vector < 3; ++vector) {
        const __m512i redGreen =
            _mm512_permutex2var_epi8(red, _mm512_load_si512(kInterleave.redGreen[vector]), green);
        const __m512i pixels =
            _mm512_mask_permutexvar_epi8(redGreen, kInterleave.blueMask[vector],
                                         _mm512_load_si512(kInterleave.blue[vector]), blue);
        _mm512_storeu_si512(rgb + 64 * vector, pixels);
    }
}
#else
template <class V>
HWY_INLINE void storePixels(V redFirst, V redSecond, V greenFirst, V greenSecond, V blueFirst,
                            V blueSecond, std::uint8_t *rgb) {
    const hn::Repartition<std::uint8_t, hn::DFromV<V>> dBytes;
    hn::StoreInterleaved3(narrowToBytes(redFirst, redSecond),
                          narrowToBytes(greenFirst, greenSecond),
                          narrowToBytes(blueFirst, blueSecond), dBytes, rgb);
}
#endif

// Converts the pixel pairs [0, pairs) of a '2vuy' picture; a tail shorter than one step goes
// through the scalar definition.
void convertPairs(const std::uint8_t *HWY_RESTRICT source, std::uint8_t *HWY_RESTRICT rgb,
                  std::size_t pairs) {
    std::size_t pair = 0;
#if HWY_TARGET != HWY_SCALAR // a CPU without vector support takes the scalar tail for everything
    // One 32-bit lane per pixel pair: the four source bytes U, Y0, V, Y1 of the pair, lowest first.
    const hn::ScalableTag<float> df;
    const hn::RebindToSigned<decltype(df)> di32;
    const hn::RebindToUnsigned<decltype(df)> du32;
    const hn::Repartition<std::uint8_t, decltype(df)> dBytes;
    // Two 16-bit lanes per pair, left pixel first; narrowed, they fill half a vector of bytes.
    const hn::Repartition<std::int16_t, decltype(df)> di16;
    const hn::RebindToUnsigned<decltype(di16)> du16;

    const auto chromaBytes = hn::Set(du32, 0x00FF00FFu);
    const auto lowHalf = hn::Set(du32, 0xFFFFu);
    const auto chromaOffset = hn::Set(di16, 128);
    const auto greenFromU = hn::Set(df, 0.344f);
    const auto greenFromV = hn::Set(df, 0.714f);
    // Red and blue in 16-bit fixed point: blue = Y + 2u + (u * -14942 >> 16) and
    // red = Y + v + (v * 26346 >> 16), the floors of u * 1.772 and v * 1.402 to 16 fractional bits.
    // Both coefficients are multiples of 0.002, so for u and v other than 0 the products' fractions
    // stay at least 0.002 from a whole number, beyond both the float rounding and the fixed-point
    // error (below 0.0011): the sums truncate to the same bytes as yuvToRgb, which the tests check
    // for every triple. Green's two roundings do not reduce that way; it stays in single precision.
    const auto wholeCoefficients = hn::BitCast(di16, hn::Set(du32, 0x00010002u));
    const auto fractionCoefficients = hn::BitCast(
        di16, hn::Set(du32, (std::uint32_t{26346} << 16) | std::uint16_t(std::int16_t{-14942})));
    // Byte indices (within each block of 16) that copy the low or the high 16 bits of each 32-bit
    // lane into both halves: a pair's offset into both its pixels.
    alignas(16) static constexpr std::uint8_t kLowIntoBoth[16] = {0, 1, 0, 1, 4,  5,  4,  5,
                                                                  8, 9, 8, 9, 12, 13, 12, 13};
    alignas(16) static constexpr std::uint8_t kHighIntoBoth[16] = {2,  3,  2,  3,  6,  7,  6,  7,
                                                                   10, 11, 10, 11, 14, 15, 14, 15};
    const auto lowIntoBoth = hn::BitCast(di16, hn::LoadDup128(dBytes, kLowIntoBoth));
    const auto highIntoBoth = hn::BitCast(di16, hn::LoadDup128(dBytes, kHighIntoBoth));

    using PixelWords = hn::Vec<decltype(di16)>;
    struct PairColours {
        PixelWords red, green, blue;
    };

    const auto toFloat = [&](hn::Vec<decltype(di32)> values) { return hn::ConvertTo(df, values); };
    // Truncation toward zero, then the left pixel's value into the low and the right pixel's into
    // the high 16 bits of each lane (green lies within -135..391).
    const auto toPixelWords = [&](hn::Vec<decltype(df)> left, hn::Vec<decltype(df)> right) {
        return hn::OddEven(hn::BitCast(di16, hn::ShiftLeft<16>(truncateToInt(right))),
                           hn::BitCast(di16, truncateToInt(left)));
    };
    // One vector of pixel pairs, each pixel as yuvToRgb computes it up to its clamp.
    const auto convertPairVector = [&](const std::uint8_t *in) {
        const auto words = hn::BitCast(du32, hn::LoadU(dBytes, in));
        // Per pair: Y0 and Y1, and u and v with 128 taken off, each in 16 bits.
        const auto luma = hn::BitCast(di16, hn::ShiftRight<8>(hn::BitCast(du16, words)));
        const auto chroma = hn::Sub(hn::BitCast(di16, hn::And(words, chromaBytes)), chromaOffset);

        const auto lumaWords = hn::BitCast(du32, luma);
        const auto chromaWords = hn::BitCast(di32, chroma);
        const auto lumaLeft = toFloat(hn::BitCast(di32, hn::And(lumaWords, lowHalf)));
        const auto lumaRight = toFloat(hn::BitCast(di32, hn::ShiftRight<16>(lumaWords)));
        const auto u = toFloat(hn::ShiftRight<16>(hn::ShiftLeft<16>(chromaWords)));
        const auto v = toFloat(hn::ShiftRight<16>(chromaWords));
        // The chroma products are the same for both pixels of a pair.
        const auto greenChromaU = hn::Mul(u, greenFromU);
        const auto greenChromaV = hn::Mul(v, greenFromV);
        const auto green = toPixelWords(hn::Sub(hn::Sub(lumaLeft, greenChromaU), greenChromaV),
                                        hn::Sub(hn::Sub(lumaRight, greenChromaU), greenChromaV));

        // Per pair: the blue offset in the low, the red offset in the high 16 bits.
        const auto offsets =
            hn::Add(hn::Mul(chroma, wholeCoefficients), hn::MulHigh(chroma, fractionCoefficients));
        return PairColours{hn::Add(luma, hn::TableLookupBytes(offsets, highIntoBoth)), green,
                           hn::Add(luma, hn::TableLookupBytes(offsets, lowIntoBoth))};
    };
    // Two vectors of pairs per step, so the interleaving store works on whole vectors of bytes. The
    // saturating narrowing clamps to 0..255; truncating before clamping gives the same bytes as
    // clamping first, since values from 255 up stay at or above 255 and those in (-1, 0) truncate
    // to 0.
    const std::size_t pairsPerVector = hn::Lanes(df);
    for (; pair + 2 * pairsPerVector <= pairs; pair += 2 * pairsPerVector) {
        const PairColours first = convertPairVector(source + 4 * pair);
        const PairColours second = convertPairVector(source + 4 * (pair + pairsPerVector));
        storePixels(first.red, second.red, first.green, second.green, first.blue, second.blue,
                    rgb + 6 * pair);
    }
#endif
    for (; pair < pairs; ++pair) {
        const std::uint8_t *in = source + 4 * pair;
        std::uint8_t *out = rgb + 6 * pair;
        yuvToRgb(in[1], in[0], in[2], &out[0], &out[1], &out[2]);
        yuvToRgb(in[3], in[0], in[2], &out[3], &out[4], &out[5]);
    }
}

} // namespace HWY_NAMESPACE
} // namespace uyvy_frame
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace uyvy_frame {
HWY_EXPORT(convertPairs);
} // namespace uyvy_frame

void convertUyvyToRgb(const std::uint8_t *source, std::uint8_t *rgb) {
    HWY_DYNAMIC_DISPATCH(uyvy_frame::convertPairs)(source, rgb, kUyvyFrameBytes / 4);
}
#endif
