// The window's side of the capture card: starting and stopping capture with the "Grab Images"
// box and the rate, and handing each captured frame to the pass over the pending stills.

#include "MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

namespace {

// The grabber's mode index of a tracking rate: "1080i50", "1080p25", "1080i60", "1080p30",
// "1080p24". A rate outside the box's five has no mode; the grabber reports it not found.
std::int32_t captureModeIndex(int rate) {
    switch (rate) {
    case 50:
        return 0;
    case 25:
        return 1;
    case 60:
        return 2;
    case 30:
        return 3;
    case 24:
        return 4;
    default:
        return -1;
    }
}

} // namespace

// Every call with the box checked sets capture up anew in the current rate's mode.
void MainWindow::onGrabImageCheckBoxChanged() {
    grabImages = grabImagesCheck->isChecked();
    if (grabImages)
        grabber.startCapture(captureModeIndex(trackingRate()));
    else
        grabber.stopCapture();
    imageSettingsGroup->setVisible(grabImages);
}

void MainWindow::handleCapturedFrame(IDeckLinkVideoInputFrame *frame) {
    std::lock_guard<std::mutex> lock(pendingImagesMutex);
    stillFrameWriter.handleFrame(pendingImages, frame);
}
