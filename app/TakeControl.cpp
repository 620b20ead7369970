// Starting and stopping a take, and writing it at the stop.

#include "MainWindow.h"

#include "FileNameRule.h"
#include "TakeFbxWriter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The FBX time mode of a tracking rate. 30 Hz goes to the NTSC drop-frame mode, as the studio's
// tools expect; the file name still counts 30 frames a second.
int fbxTimeMode(int rate) {
    switch (rate) {
    case 24:
        return 11; // Frames24
    case 25:
        return 10; // PAL
    case 30:
        return 8; // NTSC_DropFrame
    case 50:
        return 4; // Frames50
    case 60:
        return 3; // Frames60
    default:
        return 4;
    }
}

} // namespace

// Both buttons call this; only the enabled one can be clicked, so it toggles.
void MainWindow::startStopRecording() {
    recording = !recording;
    if (recording) {
        recordButton->setDisabled(true);
        stopButton->setDisabled(false);
        firstSamplePending = true;
        currentTimecodeLabel->setStyleSheet(QStringLiteral("QLabel { color : red; }"));
        takeSamples.clear();
        return;
    }

    recordButton->setDisabled(false);
    stopButton->setDisabled(true);
    currentTimecodeLabel->setStyleSheet(QString());
    const QString fileName = takeFileName();
    const int timeMode = fbxTimeMode(trackingRate());
    // Blocks the window until the file is written; samples arriving meanwhile join no take.
    writeTakeFbx(latestConstants, takeSamples, fileName.toStdString(),
                 exportBinaryCheck->isChecked(), startAtZeroCheck->isChecked(), timeMode);
    takeIdSpin->setValue(takeIdSpin->value() + 1);
}

// The take's first and last time codes (in arrival order) stand in the name only when the take
// holds samples.
QString MainWindow::takeFileName() const {
    QString timecodes;
    if (timecodeInNameCheck->isChecked() && !takeSamples.isEmpty()) {
        const auto rate = static_cast<std::uint32_t>(trackingRate());
        timecodes =
            fileNameTimecode(static_cast<std::uint32_t>(takeSamples.first().timecodeFrames), rate) +
            fileNameTimecode(static_cast<std::uint32_t>(takeSamples.last().timecodeFrames), rate);
    }
    return ruledFileName(outputFolderEdit->text(), timecodes, takeNameEdit->text(),
                         takeIdSpin->text(), QStringLiteral(".fbx"));
}
