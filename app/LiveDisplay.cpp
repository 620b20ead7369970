// The window's intake of tracking data: the latest sample and constants, the take's samples, and
// the live display of values and time codes.

#include "MainWindow.h"

#include "TimecodeText.h"
#include "ValdWorker.h"

#include <QComboBox>
#include <QLabel>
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

    QString values;
    values += QString::number(data.timecodeFrames) + QLatin1String("\n\n");
    values += valueLine(data.x) + valueLine(data.y) + valueLine(data.z) + QLatin1Char('\n');
    values +=
        valueLine(data.yaw) + valueLine(data.pitch) + valueLine(data.roll) + QLatin1Char('\n');
    values += valueLine(data.focalLength) + QLatin1Char('\n');
    values += valueLine(data.distortionK1) + valueLine(data.distortionK2) + QLatin1Char('\n');
    values += valueLine(data.centerShiftX) + valueLine(data.centerShiftY) + QLatin1Char('\n');
    infoValueLabel->setText(values);
}
