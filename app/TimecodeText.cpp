#include "TimecodeText.h"

#include <QChar>

static QString zeroFilled(std::uint32_t value, int width) {
    // QString::arg writes plain digits whatever the locale; a wider value is written whole.
    return QStringLiteral("%1").arg(value, width, 10, QChar('0'));
}

QString formatTimecode(std::uint32_t count, std::uint32_t rate, const QString &separator) {
    // The window always passes one of its rates; a rate of 0 must still not divide by zero, so
    // it reads as one frame a second.
    if (rate == 0)
        rate = 1;
    const std::uint32_t seconds = count / rate;
    const std::uint32_t frames = count % rate;
    const int frameWidth = rate > 100 ? 3 : 2;
    return zeroFilled((seconds / 3600) % 24, 2) + separator + zeroFilled((seconds / 60) % 60, 2) +
           separator + zeroFilled(seconds % 60, 2) + separator + zeroFilled(frames, frameWidth);
}
