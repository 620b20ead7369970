// The window's side of the capture card, against a scripted card installed in this process:
// the display mode each rate selects, the "Grab Images" box starting and stopping capture, JPEG
// stills written from frames pushed on a thread of the test's own, and capture stopped before
// anything else when the window goes.

#include "CaptureTestSupport.h"
#include "MainWindow.h"
#include "ScriptedDeckLink.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string lastEnabledMode(const ScriptedDeckLink &card) {
    std::string mode;
    for (const std::string &call : card.inputCalls()) {
        if (call.rfind("EnableVideoInput mode=", 0) == 0)
            mode = call.substr(22, 8);
    }
    return mode;
}

// A 1920 x 1080 '2vuy' frame of one colour.
std::vector<std::uint8_t> flatFrame(std::uint8_t y, std::uint8_t u, std::uint8_t v) {
    std::vector<std::uint8_t> bytes(1920 * 1080 * 2);
    for (size_t k = 0; k < bytes.size(); k += 4) {
        bytes[k] = u;
        bytes[k + 1] = y;
        bytes[k + 2] = v;
        bytes[k + 3] = y;
    }
    return bytes;
}

// Pushes one frame from a thread of its own, as the card's thread calls the window.
bool deliverOnCardThread(ScriptedDeckLink &card, const ScriptedFrame &frame) {
    bool delivered = false;
    std::thread cardThread([&] { delivered = card.deliverFrame(frame); });
    cardThread.join();
    return delivered;
}

int pendingCount(MainWindow &window) {
    std::lock_guard<std::mutex> lock(window.pendingImagesMutex);
    return window.pendingImages.size();
}

} // namespace

class WindowCaptureTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<ScriptedDeckLink> card;
    std::unique_ptr<MainWindow> window;

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        card = std::make_unique<ScriptedDeckLink>(cardSet({studioCard()}));
        window = std::make_unique<MainWindow>();
        window->outputFolderEdit->setText(dir->path());
        window->imageFolderEdit->setText(dir->path());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() {
        window.reset();
        card.reset();
        dir.reset();
    }

    void captureStartsAtFiftyHertz();
    void rateSelectsDisplayMode_data();
    void rateSelectsDisplayMode();
    void grabImagesBoxStopsAndStartsCapture();
    void jpegFromALaterFrame();
    void captureStopsFirstWhenTheWindowGoes();
};

void WindowCaptureTest::captureStartsAtFiftyHertz() {
    QCOMPARE(lastEnabledMode(*card), std::string("00000021")); // "1080i50"
    QCOMPARE(card->inputCalls().back(), std::string("StartStreams"));
}

void WindowCaptureTest::rateSelectsDisplayMode_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("mode");

    QTest::newRow("24 Hz: 1080p24") << 24 << "00000025";
    QTest::newRow("25 Hz: 1080p25") << 25 << "00000022";
    QTest::newRow("30 Hz: 1080p30") << 30 << "00000024";
    QTest::newRow("60 Hz: 1080i60") << 60 << "00000023";
}

// Each change of rate tears capture down and sets it up again in the new rate's mode.
void WindowCaptureTest::rateSelectsDisplayMode() {
    QFETCH(int, rate);
    QFETCH(QString, mode);

    window->rateCombo->setCurrentIndex(window->rateCombo->findData(rate));
    QCOMPARE(QString::fromStdString(lastEnabledMode(*card)), mode);
    QCOMPARE(card->inputCalls().back(), std::string("StartStreams"));
    QVERIFY(window->imageSettingsGroup->isVisible());

    window->rateCombo->setCurrentIndex(window->rateCombo->findData(50));
    QCOMPARE(lastEnabledMode(*card), std::string("00000021"));
}

void WindowCaptureTest::grabImagesBoxStopsAndStartsCapture() {
    clickCheckBox(window->grabImagesCheck);
    QVERIFY(!window->grabImages);
    QVERIFY(!window->imageSettingsGroup->isVisible());
    QVERIFY(card->inputCalls().back().rfind("input released", 0) == 0);
    QVERIFY(!card->deliverFrame(ScriptedFrame{}));

    // A rate change while unchecked starts nothing.
    const size_t calls = card->inputCalls().size();
    window->rateCombo->setCurrentIndex(window->rateCombo->findData(24));
    QCOMPARE(card->inputCalls().size(), calls);
    QVERIFY(!window->imageSettingsGroup->isVisible());

    clickCheckBox(window->grabImagesCheck);
    QVERIFY(window->grabImages);
    QVERIFY(window->imageSettingsGroup->isVisible());
    QCOMPARE(lastEnabledMode(*card), std::string("00000025"));
    QCOMPARE(card->inputCalls().back(), std::string("StartStreams"));
}

// A still with delay 2 is saved from the second frame after the press; a frame captured without
// an input signal does not count.
void WindowCaptureTest::jpegFromALaterFrame() {
    const std::vector<std::uint8_t> grey = flatFrame(100, 128, 128);
    const std::vector<std::uint8_t> white = flatFrame(235, 128, 128);
    ScriptedFrame frame;

    window->processCameraData(CameraData{}); // time code 0
    window->imageDelaySpin->setValue(2);
    QTest::mouseClick(window->stillButton, Qt::LeftButton);
    QCOMPARE(pendingCount(*window), 1);
    const QString jpeg = dir->filePath("00.00.00.00_Take_0.jpg");

    frame.bytes = grey.data();
    QVERIFY(deliverOnCardThread(*card, frame));
    frame.flags = bmdFrameHasNoInputSource;
    QVERIFY(deliverOnCardThread(*card, frame));
    QVERIFY(!QFileInfo::exists(jpeg));
    QCOMPARE(pendingCount(*window), 1);

    frame.flags = 0;
    frame.bytes = white.data();
    QVERIFY(deliverOnCardThread(*card, frame));
    QCOMPARE(pendingCount(*window), 0);

    QImage image;
    QVERIFY(image.load(jpeg, "JPG"));
    QCOMPARE(image.size(), QSize(1920, 1080));
    const QRgb middle = image.pixel(960, 540);
    QVERIFY2(qAbs(qRed(middle) - 235) <= 3 && qAbs(qGreen(middle) - 235) <= 3 &&
                 qAbs(qBlue(middle) - 235) <= 3,
             qPrintable(QString::number(middle, 16)));
}

// Stills still waiting are dropped, and no frame reaches the window once it has begun to go.
void WindowCaptureTest::captureStopsFirstWhenTheWindowGoes() {
    window->imageDelaySpin->setValue(100);
    QTest::mouseClick(window->stillButton, Qt::LeftButton);
    QCOMPARE(pendingCount(*window), 1);

    window.reset();
    const std::vector<std::string> calls = card->inputCalls();
    QVERIFY(calls.size() >= 3);
    QCOMPARE(calls[calls.size() - 3], std::string("StopStreams"));
    QCOMPARE(calls[calls.size() - 2], std::string("DisableVideoInput"));
    QVERIFY(calls.back().rfind("input released", 0) == 0);
    QVERIFY(!card->deliverFrame(ScriptedFrame{}));
    QCOMPARE(QDir(dir->path()).entryList({"*.jpg"}, QDir::Files), QStringList());
}

QTEST_MAIN(WindowCaptureTest)
#include "WindowCaptureTest.moc"
