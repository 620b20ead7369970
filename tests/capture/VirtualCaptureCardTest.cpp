// The stand-in card as a user meets it through the environment: no driver by default, and with
// RECORDER_CAPTURE=virtual one card whose streams deliver a moving test pattern on a thread of
// their own, in each of the five modes the tracking rates select.

#include "CaptureTestSupport.h"
#include "DecklinkGrabber.h"

#include <QtTest>

namespace {

// Luma of the 75 % bars from left to right, sampled in the middle of each bar on the top row.
constexpr int kBarLuma[] = {180, 168, 145, 133, 63, 51, 28, 16};

int lumaAt(const QByteArray &frame, int x, int y) {
    // U, Y0, V, Y1 per pixel pair.
    return static_cast<unsigned char>(frame[y * 1920 * 2 + x * 2 + 1]);
}

} // namespace

class VirtualCaptureCardTest : public QObject {
    Q_OBJECT

private slots:
    void init() { qputenv("RECORDER_CAPTURE", "virtual"); }
    void cleanup() { QCOMPARE(deckLinkObjectsAlive(), 0); }

    void withoutTheVariableThereIsNoDriver() {
        qunsetenv("RECORDER_CAPTURE");
        RecordingHandler handler;
        DecklinkGrabber grabber;
        grabber.owner = &handler;
        const ConsoleText console = onConsole([&] { grabber.startCapture(0); });
        QCOMPARE(console.out, QByteArray());
        QCOMPARE(console.err, QByteArray("No DeckLink driver found.\n"));
        QVERIFY(!grabber.deviceIterator);
    }

    void listsTheCardAndItsModes() {
        RecordingHandler handler;
        DecklinkGrabber grabber;
        grabber.owner = &handler;
        const ConsoleText console = onConsole([&] { grabber.startCapture(2); });
        grabber.stopCapture();
        QCOMPARE(console.out, QByteArray("DeckLink devices:\n"
                                         "   0 Virtual Capture Card (test pattern) (selected)\n"
                                         "Display modes for selected DeckLink device:\n"
                                         "               NTSC:  720 x  486 @ 29.97 Hz\n"
                                         "                PAL:  720 x  576 @ 25 Hz\n"
                                         "             720p50: 1280 x  720 @ 50 Hz\n"
                                         "            1080p24: 1920 x 1080 @ 24 Hz\n"
                                         "            1080p25: 1920 x 1080 @ 25 Hz\n"
                                         "            1080p30: 1920 x 1080 @ 30 Hz\n"
                                         "            1080i50: 1920 x 1080 @ 25 Hz\n"
                                         "            1080i60: 1920 x 1080 @ 29.97 Hz\n"
                                         "            1080p50: 1920 x 1080 @ 50 Hz\n"
                                         "            2160p25: 3840 x 2160 @ 25 Hz\n"
                                         "Enabling video input.\n"
                                         "Starting video streaming.\n"));
        QCOMPARE(console.err, QByteArray());
    }

    void deliversMovingFramesInEachMode_data() {
        QTest::addColumn<int>("modeIndex");
        QTest::newRow("1080i50") << 0;
        QTest::newRow("1080p25") << 1;
        QTest::newRow("1080i60") << 2;
        QTest::newRow("1080p30") << 3;
        QTest::newRow("1080p24") << 4;
    }

    void deliversMovingFramesInEachMode() {
        QFETCH(int, modeIndex);
        RecordingHandler handler({0, 1, 2});
        DecklinkGrabber grabber;
        grabber.owner = &handler;
        const ConsoleText console = onConsole([&] { grabber.startCapture(modeIndex); });
        QCOMPARE(console.err, QByteArray());
        QVERIFY(grabber.videoInput);
        QTRY_VERIFY_WITH_TIMEOUT(handler.count() >= 3, 60000);
        grabber.stopCapture();

        const auto frames = handler.frames();
        for (const ReceivedFrame &frame : frames) {
            QCOMPARE(frame.width, 1920);
            QCOMPARE(frame.height, 1080);
            QCOMPARE(frame.rowBytes, 1920 * 2);
            QCOMPARE(frame.pixelFormat, bmdFormat8BitYUV);
            QCOMPARE(frame.flags & bmdFrameHasNoInputSource, 0u);
            QVERIFY(frame.bytes);
            QCOMPARE(frame.bytesAnswer, S_OK);
        }
        for (int i = 0; i < 3; ++i)
            QCOMPARE(frames[i].copy.size(), 1920 * 2 * 1080);
        QVERIFY(frames[0].copy != frames[1].copy);
        QVERIFY(frames[1].copy != frames[2].copy);
        // A recognisable picture: colour bars along the top.
        for (int bar = 0; bar < 8; ++bar)
            QCOMPARE(lumaAt(frames[0].copy, bar * 240 + 120, 0), kBarLuma[bar]);
    }

    // Stills are taken some frames after the press; a second later the picture must have moved.
    void framesASecondApartDiffer() {
        RecordingHandler handler({0, 25});
        DecklinkGrabber grabber;
        grabber.owner = &handler;
        onConsole([&] { grabber.startCapture(1); });
        QTRY_VERIFY_WITH_TIMEOUT(handler.count() >= 26, 60000);
        grabber.stopCapture();
        const auto frames = handler.frames();
        QCOMPARE(frames[0].copy.size(), 1920 * 2 * 1080);
        QCOMPARE(frames[25].copy.size(), 1920 * 2 * 1080);
        QVERIFY(frames[0].copy != frames[25].copy);
    }
};

QTEST_GUILESS_MAIN(VirtualCaptureCardTest)
#include "VirtualCaptureCardTest.moc"
