// The pixel conversion: yuvToRgb against hand-worked values, and the vector frame conversion
// against yuvToRgb for every (Y, U, V) triple and on whole frames, on every instruction set this
// CPU offers (the program picks one at run time, so each must give the same bytes).

#include "PixelConversion.h"

#include <QtTest>
#include <algorithm>
#include <cstdint>
#include <hwy/targets.h>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPairsPerFrame = kUyvyFrameBytes / 4;

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb convertedPixel(const Bytes &rgb, std::size_t pixel) {
    return {rgb[3 * pixel], rgb[3 * pixel + 1], rgb[3 * pixel + 2]};
}

QByteArray describe(Rgb pixel) {
    return QByteArray("(") + QByteArray::number(pixel.r) + ", " + QByteArray::number(pixel.g) +
           ", " + QByteArray::number(pixel.b) + ")";
}

// Each instruction set that is both compiled in and supported here, forced in turn; the normal
// choice is restored afterwards.
template <typename Check> void forEachInstructionSet(Check check) {
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        const bool passed = check(hwy::TargetName(target));
        hwy::SetSupportedTargetsForTest(0);
        if (!passed)
            return;
    }
}

// The first byte where the vector conversion differs from the expected picture, as a failure
// message naming the pixel and its source values; empty when they agree.
QByteArray firstDifference(const Bytes &source, const Bytes &expected, const Bytes &actual,
                           const char *instructionSet) {
    if (expected == actual)
        return {};
    std::size_t byte = 0;
    while (expected[byte] == actual[byte])
        ++byte;
    const std::size_t pixel = byte / 3;
    const std::size_t pair = pixel / 2;
    const std::uint8_t y = source[4 * pair + 1 + 2 * (pixel % 2)];
    return QByteArray(instructionSet) + ": pixel " + QByteArray::number(qulonglong(pixel)) +
           " from (Y, U, V) = (" + QByteArray::number(y) + ", " +
           QByteArray::number(source[4 * pair]) + ", " + QByteArray::number(source[4 * pair + 2]) +
           ") converted to " + describe(convertedPixel(actual, pixel)) + ", expected " +
           describe(convertedPixel(expected, pixel));
}

// Writes the frame a pixel at a time with yuvToRgb, independently of the frame conversions.
void writeExpectedPicture(const Bytes &source, Bytes &rgb) {
    for (std::size_t pair = 0; pair < kPairsPerFrame; ++pair) {
        const std::uint8_t *in = &source[4 * pair];
        std::uint8_t *out = &rgb[6 * pair];
        yuvToRgb(in[1], in[0], in[2], out, out + 1, out + 2);
        yuvToRgb(in[3], in[0], in[2], out + 3, out + 4, out + 5);
    }
}

} // namespace

class PixelConversionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void yuvToRgbGivesWorkedValues_data();
    void yuvToRgbGivesWorkedValues();
    void framePairSharesItsChromaLeftPixelFirst();
    void everyTripleConvertsAsYuvToRgb();
    void wholeFramesConvertAsYuvToRgb_data();
    void wholeFramesConvertAsYuvToRgb();

private:
    // Frame-sized buffers, allocated once for the whole run: fresh pages for every case would
    // dominate the run time under the sanitizers.
    Bytes source = Bytes(kUyvyFrameBytes);
    Bytes expected = Bytes(kRgbStillBytes);
    Bytes rgb = Bytes(kRgbStillBytes);
};

void PixelConversionTest::initTestCase() {
    QByteArray names;
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets())
        names += QByteArray(" ") + hwy::TargetName(target);
    qInfo("instruction sets checked:%s", names.constData());
}

void PixelConversionTest::yuvToRgbGivesWorkedValues_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("u");
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("r");
    QTest::addColumn<int>("g");
    QTest::addColumn<int>("b");
    QTest::newRow("mid grey stays grey") << 128 << 128 << 128 << 128 << 128 << 128;
    QTest::newRow("video white keeps its level") << 235 << 128 << 128 << 235 << 235 << 235;
    QTest::newRow("video black keeps its level") << 16 << 128 << 128 << 16 << 16 << 16;
    QTest::newRow("fractions truncated, not rounded") << 100 << 128 << 200 << 200 << 48 << 100;
    QTest::newRow("red beyond range clamps at 255, green below 0 at 0")
        << 0 << 128 << 255 << 178 << 0 << 0;
    QTest::newRow("all channels at their maximum") << 255 << 255 << 255 << 255 << 120 << 255;
    QTest::newRow("all channels at zero") << 0 << 0 << 0 << 0 << 135 << 0;
}

// Each case as one pixel, and as a whole frame of that pixel through the frame conversion.
void PixelConversionTest::yuvToRgbGivesWorkedValues() {
    QFETCH(int, y);
    QFETCH(int, u);
    QFETCH(int, v);
    QFETCH(int, r);
    QFETCH(int, g);
    QFETCH(int, b);
    std::uint8_t red = 1, green = 1, blue = 1;
    yuvToRgb(std::uint8_t(y), std::uint8_t(u), std::uint8_t(v), &red, &green, &blue);
    QCOMPARE(int(red), r);
    QCOMPARE(int(green), g);
    QCOMPARE(int(blue), b);

    for (std::size_t pair = 0; pair < kPairsPerFrame; ++pair) {
        source[4 * pair] = std::uint8_t(u);
        source[4 * pair + 1] = source[4 * pair + 3] = std::uint8_t(y);
        source[4 * pair + 2] = std::uint8_t(v);
    }
    for (std::size_t pixel = 0; pixel < expected.size() / 3; ++pixel) {
        expected[3 * pixel] = std::uint8_t(r);
        expected[3 * pixel + 1] = std::uint8_t(g);
        expected[3 * pixel + 2] = std::uint8_t(b);
    }
    convertUyvyToRgb(source.data(), rgb.data());
    QVERIFY2(rgb == expected, firstDifference(source, expected, rgb, "chosen").constData());
}

void PixelConversionTest::framePairSharesItsChromaLeftPixelFirst() {
    // Mid grey everywhere, and the pair U 128, Y0 16, V 128, Y1 235 first, in the middle and last.
    std::fill(source.begin(), source.end(), 128);
    const std::size_t pairs[] = {0, kPairsPerFrame / 2 + 7, kPairsPerFrame - 1};
    for (const std::size_t pair : pairs) {
        source[4 * pair + 1] = 16;
        source[4 * pair + 3] = 235;
    }
    forEachInstructionSet([&](const char *instructionSet) {
        std::fill(rgb.begin(), rgb.end(), 0);
        convertUyvyToRgb(source.data(), rgb.data());
        for (const std::size_t pair : pairs) {
            const Bytes written(rgb.begin() + 6 * pair, rgb.begin() + 6 * pair + 6);
            if (written != Bytes{16, 16, 16, 235, 235, 235}) {
                QTest::qFail(QByteArray(instructionSet) + ": pair " +
                                 QByteArray::number(qulonglong(pair)) + " wrong",
                             __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    });
}

// The (U, V, Y0 / Y1) space laid out over as many frames as it fills: pair k of the sequence holds
// U = k / 32768, V = (k / 128) % 256 and the lumas 2 (k % 128) and 2 (k % 128) + 1, so every
// triple appears once as a left or right pixel. The last frame is filled up from the start.
void PixelConversionTest::everyTripleConvertsAsYuvToRgb() {
    constexpr std::size_t kSequencePairs = std::size_t(1) << 23;
    const std::size_t frames = (kSequencePairs + kPairsPerFrame - 1) / kPairsPerFrame;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        for (std::size_t pair = 0; pair < kPairsPerFrame; ++pair) {
            const std::size_t k = (frame * kPairsPerFrame + pair) % kSequencePairs;
            source[4 * pair] = std::uint8_t(k >> 15);
            source[4 * pair + 1] = std::uint8_t(2 * (k % 128));
            source[4 * pair + 2] = std::uint8_t(k >> 7);
            source[4 * pair + 3] = std::uint8_t(2 * (k % 128) + 1);
        }
        writeExpectedPicture(source, expected);
        bool allAgree = true;
        forEachInstructionSet([&](const char *instructionSet) {
            convertUyvyToRgb(source.data(), rgb.data());
            const QByteArray difference = firstDifference(source, expected, rgb, instructionSet);
            allAgree = difference.isEmpty();
            if (!allAgree)
                QTest::qFail(difference.constData(), __FILE__, __LINE__);
            return allAgree;
        });
        if (!allAgree)
            return;
    }
}

void PixelConversionTest::wholeFramesConvertAsYuvToRgb_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<bool>("studioRange");
    QTest::newRow("random bytes") << 1u << false;
    QTest::newRow("random bytes, another draw") << 2u << false;
    QTest::newRow("random video-range values") << 3u << true;
}

// Every pixel differs from its neighbours, so a pair written to the wrong place shows.
void PixelConversionTest::wholeFramesConvertAsYuvToRgb() {
    QFETCH(unsigned, seed);
    QFETCH(bool, studioRange);
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const bool luma = i % 2 == 1;
        const unsigned low = studioRange ? 16 : 0;
        const unsigned high = studioRange ? (luma ? 235 : 240) : 255;
        source[i] = std::uint8_t(low + random() % (high - low + 1));
    }
    writeExpectedPicture(source, expected);
    forEachInstructionSet([&](const char *instructionSet) {
        convertUyvyToRgb(source.data(), rgb.data());
        const QByteArray difference = firstDifference(source, expected, rgb, instructionSet);
        if (!difference.isEmpty())
            QTest::qFail(difference.constData(), __FILE__, __LINE__);
        return difference.isEmpty();
    });
    std::fill(rgb.begin(), rgb.end(), 0);
    convertUyvyToRgbScalar(source.data(), rgb.data());
    QVERIFY2(rgb == expected, firstDifference(source, expected, rgb, "scalar loop").constData());
}

QTEST_APPLESS_MAIN(PixelConversionTest)
#include "PixelConversionTest.moc"
