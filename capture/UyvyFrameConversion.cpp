// The whole-frame conversion in vector code, compiled once per instruction set and chosen at run
// time, so one binary uses the widest vectors of whatever x86-64 it runs on. Every step is the
// single-precision step of yuvToRgb on several pixels at once: separate multiplies, adds and
// subtracts (this file is built with contraction off, so none become fused), hence bit-exact.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "UyvyFrameConversion.cpp"
#include <hwy/foreach_target.h> // includes this file once per target; must precede highway.h

#include <hwy/highway.h>
#include <type_traits>

#include "PixelConversion.h"

HWY_BEFORE_NAMESPACE();
namespace uyvy_frame {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR
// Truncation toward zero of values known to lie well inside the int32 range. Highway's ConvertTo
// also repairs out-of-range results, which costs three more instructions per vector here.
template <class DI, class VF> HWY_INLINE hn::Vec<DI> truncateToInt(DI di, VF value) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128
    (void)di;
    using Raw = decltype(value.raw);
#if HWY_TARGET <= HWY_AVX3
    if constexpr (std::is_same_v<Raw, __m512>)
        return hn::Vec<DI>{_mm512_cvttps_epi32(value.raw)};
    else
#endif
#if HWY_TARGET <= HWY_AVX2
        if constexpr (std::is_same_v<Raw, __m256>)
        return hn::Vec<DI>{_mm256_cvttps_epi32(value.raw)};
    else
#endif
        return hn::Vec<DI>{_mm_cvttps_epi32(value.raw)};
#else
    return hn::ConvertTo(di, value);
#endif
}

// Two vectors of 16-bit values narrowed with unsigned saturation into one vector of bytes, the
// first vector's lanes first. Highway narrows one vector into half a vector, and joining two halves
// costs two cross-block permutes and an insert where one pack and one permute suffice.
template <class DB, class VW> HWY_INLINE hn::Vec<DB> narrowToBytes(DB dBytes, VW first, VW second) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_EMU128
    (void)dBytes;
    using Raw = decltype(first.raw);
#if HWY_TARGET <= HWY_AVX3
    if constexpr (std::is_same_v<Raw, __m512i>) {
        const __m512i blockOrder = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
        return hn::Vec<DB>{
            _mm512_permutexvar_epi64(blockOrder, _mm512_packus_epi16(first.raw, second.raw))};
    } else
#endif
#if HWY_TARGET <= HWY_AVX2
        if constexpr (std::is_same_v<Raw, __m256i>)
        return hn::Vec<DB>{
            _mm256_permute4x64_epi64(_mm256_packus_epi16(first.raw, second.raw), 0xD8)};
    else
#endif
        return hn::Vec<DB>{_mm_packus_epi16(first.raw, second.raw)};
#else
    const hn::Half<DB> dHalf;
    return hn::Combine(dBytes, hn::DemoteTo(dHalf, second), hn::DemoteTo(dHalf, first));
#endif
}
#endif

// Converts the pixel pairs [0, pairs) of a '2vuy' picture; a tail shorter than one vector goes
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

    const auto byteMask = hn::Set(du32, 0xFFu);
    const auto chromaOffset = hn::Set(df, 128.0f);
    const auto redFromV = hn::Set(df, 1.402f);
    const auto greenFromU = hn::Set(df, 0.344f);
    const auto greenFromV = hn::Set(df, 0.714f);
    const auto blueFromU = hn::Set(df, 1.772f);

    using PixelWords = hn::Vec<decltype(di16)>;
    struct PairColours {
        PixelWords red, green, blue;
    };

    const auto toFloat = [&](decltype(byteMask) bytes) {
        return hn::ConvertTo(df, hn::BitCast(di32, bytes));
    };
    // Truncation toward zero, then the left pixel's value into the low and the right pixel's into
    // the high 16 bits of each lane (the values lie within -230..486).
    const auto toPixelWords = [&](decltype(redFromV) left, decltype(redFromV) right) {
        return hn::OddEven(hn::BitCast(di16, hn::ShiftLeft<16>(truncateToInt(di32, right))),
                           hn::BitCast(di16, truncateToInt(di32, left)));
    };
    // One vector of pixel pairs, as yuvToRgb computes each pixel up to its clamp.
    const auto convertPairVector = [&](const std::uint8_t *in) {
        const auto words = hn::BitCast(du32, hn::LoadU(dBytes, in));
        const auto lumaLeft = toFloat(hn::And(hn::ShiftRight<8>(words), byteMask));
        const auto lumaRight = toFloat(hn::ShiftRight<24>(words));
        const auto u = hn::Sub(toFloat(hn::And(words, byteMask)), chromaOffset);
        const auto v = hn::Sub(toFloat(hn::And(hn::ShiftRight<16>(words), byteMask)), chromaOffset);

        // The chroma products are the same for both pixels of a pair.
        const auto redChroma = hn::Mul(v, redFromV);
        const auto greenChromaU = hn::Mul(u, greenFromU);
        const auto greenChromaV = hn::Mul(v, greenFromV);
        const auto blueChroma = hn::Mul(u, blueFromU);

        return PairColours{
            toPixelWords(hn::Add(redChroma, lumaLeft), hn::Add(redChroma, lumaRight)),
            toPixelWords(hn::Sub(hn::Sub(lumaLeft, greenChromaU), greenChromaV),
                         hn::Sub(hn::Sub(lumaRight, greenChromaU), greenChromaV)),
            toPixelWords(hn::Add(blueChroma, lumaLeft), hn::Add(blueChroma, lumaRight))};
    };
    // The saturating narrowing to bytes clamps to 0..255. Truncating before clamping gives the
    // same bytes as clamping first: values from 255 up stay at or above 255, and values in (-1, 0)
    // truncate to 0.
    const auto toBytes = [&](PixelWords first, PixelWords second) {
        return narrowToBytes(dBytes, first, second);
    };

    // Two vectors of pairs per step, so the interleaving store works on whole vectors of bytes.
    const std::size_t pairsPerVector = hn::Lanes(df);
    for (; pair + 2 * pairsPerVector <= pairs; pair += 2 * pairsPerVector) {
        const PairColours first = convertPairVector(source + 4 * pair);
        const PairColours second = convertPairVector(source + 4 * (pair + pairsPerVector));
        hn::StoreInterleaved3(toBytes(first.red, second.red), toBytes(first.green, second.green),
                              toBytes(first.blue, second.blue), dBytes, rgb + 6 * pair);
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
