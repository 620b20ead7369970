// The whole-frame conversion in vector code, compiled once per instruction set and chosen at run
// time, so one binary uses the widest vectors of whatever x86-64 it runs on. Every step is the
// single-precision step of yuvToRgb on several pixels at once: separate multiplies, adds and
// subtracts (this file is built with contraction off, so none become fused), hence bit-exact.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "UyvyFrameConversion.cpp"
#include <hwy/foreach_target.h> // includes this file once per target; must precede highway.h

#include <hwy/highway.h>

#include "PixelConversion.h"

HWY_BEFORE_NAMESPACE();
namespace uyvy_frame {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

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
    const hn::Repartition<std::uint8_t, decltype(df)> dPairBytes;
    // Two 16-bit lanes per pair, left pixel first, and the same count of output bytes.
    const hn::Repartition<std::int16_t, decltype(df)> di16;
    const hn::Rebind<std::uint8_t, decltype(di16)> dPixelBytes;

    const auto byteMask = hn::Set(du32, 0xFFu);
    const auto chromaOffset = hn::Set(df, 128.0f);
    const auto redFromV = hn::Set(df, 1.402f);
    const auto greenFromU = hn::Set(df, 0.344f);
    const auto greenFromV = hn::Set(df, 0.714f);
    const auto blueFromU = hn::Set(df, 1.772f);

    const auto toFloat = [&](decltype(byteMask) bytes) {
        return hn::ConvertTo(df, hn::BitCast(di32, bytes));
    };
    // Truncation toward zero, then the left pixel's value into the low and the right pixel's into
    // the high 16 bits of each lane (the values lie within -230..486), then the saturating
    // narrowing to bytes, which clamps to 0..255. Truncating before clamping gives the same bytes
    // as clamping first: values from 255 up stay at or above 255, and values in (-1, 0) truncate to
    // 0.
    const auto toPixelBytes = [&](decltype(redFromV) left, decltype(redFromV) right) {
        const auto leftInt = hn::ConvertTo(di32, left);
        const auto rightInt = hn::ConvertTo(di32, right);
        const auto pairWords =
            hn::OddEven(hn::BitCast(di16, hn::ShiftLeft<16>(rightInt)), hn::BitCast(di16, leftInt));
        return hn::DemoteTo(dPixelBytes, pairWords);
    };

    const std::size_t step = hn::Lanes(df);
    for (; pair + step <= pairs; pair += step) {
        const auto words = hn::BitCast(du32, hn::LoadU(dPairBytes, source + 4 * pair));
        const auto lumaLeft = toFloat(hn::And(hn::ShiftRight<8>(words), byteMask));
        const auto lumaRight = toFloat(hn::ShiftRight<24>(words));
        const auto u = hn::Sub(toFloat(hn::And(words, byteMask)), chromaOffset);
        const auto v = hn::Sub(toFloat(hn::And(hn::ShiftRight<16>(words), byteMask)), chromaOffset);

        // The chroma products are the same for both pixels of a pair.
        const auto redChroma = hn::Mul(v, redFromV);
        const auto greenChromaU = hn::Mul(u, greenFromU);
        const auto greenChromaV = hn::Mul(v, greenFromV);
        const auto blueChroma = hn::Mul(u, blueFromU);

        const auto red = toPixelBytes(hn::Add(redChroma, lumaLeft), hn::Add(redChroma, lumaRight));
        const auto green = toPixelBytes(hn::Sub(hn::Sub(lumaLeft, greenChromaU), greenChromaV),
                                        hn::Sub(hn::Sub(lumaRight, greenChromaU), greenChromaV));
        const auto blue =
            toPixelBytes(hn::Add(blueChroma, lumaLeft), hn::Add(blueChroma, lumaRight));
        hn::StoreInterleaved3(red, green, blue, dPixelBytes, rgb + 6 * pair);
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
