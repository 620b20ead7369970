// The window's intake of tracking data: the latest sample and constants, the take's samples, and
// the live display of values and time codes.

#include "MainWindow.h"

#include "FixedLabelSize.h"
#include "TimecodeText.h"
#include "ValdWorker.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

// Each caption stands on the line of the first value of its group; 18 lines, each ended.
const QString &infoCaptions() {
    static const QString captions = QStringLiteral("Count\n\n"
                                                   "Position (x, y, z)\n\n\n\n"
                                                   "Rotation (yaw, pitch, roll)\n\n\n\n"
                                                   "Focal Length\n\n"
                                                   "Lens Distortion\n\n\n"
                                                   "Center Shift\n\n\n");
    return captions;
}

// General notation, 6 significant digits, "." whatever the locale (QString::number does not
// follow the locale). A negative zero keeps its sign, which QString::number drops.
QString valueLine(double value) {
    if (value == 0.0 && std::signbit(value))
        return QStringLiteral("-0\n");
    return QString::number(value, 'g', 6) + QLatin1Char('\n');
}

// The values in the lines of the captions, each group followed by an empty line.
QString infoValues(const CameraData &data) {
    QString values;
    values += QString::number(data.timecodeFrames) + QLatin1String("\n\n");
    values += valueLine(data.x) + valueLine(data.y) + valueLine(data.z) + QLatin1Char('\n');
    values +=
        valueLine(data.yaw) + valueLine(data.pitch) + valueLine(data.roll) + QLatin1Char('\n');
    values += valueLine(data.focalLength) + QLatin1Char('\n');
    values += valueLine(data.distortionK1) + valueLine(data.distortionK2) + QLatin1Char('\n');
    values += valueLine(data.centerShiftX) + valueLine(data.centerShiftY) + QLatin1Char('\n');
    return values;
}

// The value text of a sample whose every line is as wide as a shown number can be in this font:
// the lowest count, six significant digits with a three-digit exponent, or the longest fixed form.
QString widestInfoValues(const QFontMetrics &metrics) {
    const QString d(widestDigit(metrics));
    const QStringList candidates{QLatin1Char('-') + d.repeated(10),
                                 QStringLiteral("-%1.%2e+%3").arg(d, d.repeated(5), d.repeated(3)),
                                 QStringLiteral("-%1.%2e-%3").arg(d, d.repeated(5), d.repeated(3)),
                                 QStringLiteral("-%1.%2").arg(d, d.repeated(9))};
    const QString widest = *std::max_element(
        candidates.begin(), candidates.end(), [&](const QString &a, const QString &b) {
            return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
        });
    QStringList lines = infoValues(CameraData{}).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (!line.isEmpty())
            line = widest;
    }
    return lines.join(QLatin1Char('\n'));
}

// The widest time code the labels can show: two digits in each field at every rate of the rate box.
QString widestTimecode(const QFontMetrics &metrics) {
    const QString field = QString(widestDigit(metrics)).repeated(2);
    return QStringList{field, field, field, field}.join(QLatin1Char(':'));
}

} // namespace

void MainWindow::processCameraData(CameraData data) {
    latestSample = data;
    if (recording)
        takeSamples.append(data);
    updateInfoLabel(data);

    const QString timecode =
        formatTimecode(static_cast<std::uint32_t>(data.timecodeFrames),
                       static_cast<std::uint32_t>(trackingRate()), QStringLiteral(":"));
    currentTimecodeLabel->setText(timecode);
    if (recording) {
        takeEndTimecodeLabel->setText(timecode);
        if (firstSamplePending) {
            firstSamplePending = false;
            takeBeginTimecodeLabel->setText(timecode);
        }
    }

    // Lets the worker hand over the next sample. The worker is alive here: it can only finish
    // (and then delete itself) after the stop flag is set, which happens only in this window's
    // destructor, and this slot runs on the GUI thread, never during or after that destructor.
    trackingWorker->acknowledgeSample();
}

void MainWindow::processCameraConstants(CameraConstants constants) {
    latestConstants = constants;
}

void MainWindow::updateInfoLabel(CameraData data) {
    infoCaptionLabel->setText(infoCaptions());
    infoValueLabel->setText(infoValues(data));
}

// Each label showing sample data gets, once, the size of the widest text it can show: the window
// then opens showing a full sample whole, and a label whose size does not follow its text asks
// the window for no relayout when a sample changes the text (several for every sample
// otherwise). Both info labels get one height, so each caption stays on its value's line.
void MainWindow::fixLiveDisplaySizes() {
    const QSize captions = labelSizeFor(infoCaptionLabel, infoCaptions());
    const QSize values =
        labelSizeFor(infoValueLabel, widestInfoValues(infoValueLabel->fontMetrics()));
    const int height = std::max(captions.height(), values.height());
    infoCaptionLabel->setFixedSize(captions.width(), height);
    infoValueLabel->setFixedSize(values.width(), height);

    for (QLabel *label : {takeBeginTimecodeLabel, takeEndTimecodeLabel, currentTimecodeLabel})
        label->setFixedSize(labelSizeFor(label, widestTimecode(label->fontMetrics())));
}
