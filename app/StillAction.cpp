// A still of the camera at a press of the still button or a trigger of the input board.

#include "MainWindow.h"

#include "FileNameRule.h"
#include "StillFbxWriter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

void MainWindow::saveCameraStill() {
    writeStillFbx(latestConstants, latestSample, stillFbxFileName().toStdString());

    // Queued only after the FBX write, so the delay counts frames that arrive after it. The
    // entry is complete before the lock is taken; the lock guards the append alone.
    if (grabImages) {
        PendingImage image;
        image.framesToWait = imageDelaySpin->value();
        image.imageFileName = stillImageFileName();
        std::lock_guard<std::mutex> lock(pendingImagesMutex);
        pendingImages.append(image);
    }

    takeIdSpin->setValue(takeIdSpin->value() + 1);
}

// The latest sample's time code, as both of a still's names carry it when the box asks for it.
QString MainWindow::stillNameTimecode() const {
    if (!timecodeInNameCheck->isChecked())
        return QString();
    return fileNameTimecode(static_cast<std::uint32_t>(latestSample.timecodeFrames),
                            static_cast<std::uint32_t>(trackingRate()));
}

QString MainWindow::stillFbxFileName() const {
    return ruledFileName(outputFolderEdit->text(), stillNameTimecode(), takeNameEdit->text(),
                         takeIdSpin->text(), QStringLiteral(".fbx"));
}

QString MainWindow::stillImageFileName() const {
    return ruledFileName(imageFolderEdit->text(), stillNameTimecode(), takeNameEdit->text(),
                         takeIdSpin->text(), QStringLiteral(".jpg"));
}
