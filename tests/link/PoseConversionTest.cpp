// valdReadData on the test's own thread, reading from a real receiver: the pose and lens
// conversion, the order of the two signals, and the console lines of read errors.

#include "LinkTestSupport.h"
#include "TrackingReceiverState.h"
#include "TrackingText.h"
#include "ValdWorker.h"

#include <QtTest>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

Q_DECLARE_METATYPE(vkxCameraParams)

namespace {

struct Reader {
    std::int64_t now = 0; // the console's clock, in milliseconds
    ValdWorker worker{0, [this] { return now; }};
    vkxHandle handle = nullptr;
    std::uint16_t port = openOnFreePort(&handle);
    vkxCameraConstants constants{};
    vkxCameraParams params{};
    UdpSender sender;
    QSignalSpy samples{&worker, &ValdWorker::paramsReceived};
    QSignalSpy constantsSpy{&worker, &ValdWorker::constantsReceived};
    // Takes each sample as the window does.
    QMetaObject::Connection acknowledge = QObject::connect(&worker, &ValdWorker::paramsReceived,
                                                           [this] { worker.acknowledgeSample(); });

    ~Reader() {
        if (handle)
            vkxNetClose(handle);
    }
    void send(const QByteArray &datagram) {
        QVERIFY(sender.send(port, datagram));
        QVERIFY(waitForDatagram(handle));
    }
    bool read() { return worker.valdReadData(handle, constants, params); }
    CameraData lastSample() const { return samples.last().first().value<CameraData>(); }
};

vkxCameraParams eulerParams(double x, double y, double z, double a, double b, double c) {
    vkxCameraParams params{};
    params.modeFlags = vkxMode::euler;
    const double values[6] = {x, y, z, a, b, c};
    std::copy(values, values + 6, params.poseValues);
    return params;
}

vkxCameraParams translationParams(double x, double y, double z, std::uint32_t flags) {
    vkxCameraParams params{};
    params.modeFlags = flags;
    params.poseValues[0] = params.poseValues[5] = params.poseValues[10] = 1.0;
    params.poseValues[12] = x;
    params.poseValues[13] = y;
    params.poseValues[14] = z;
    params.poseValues[15] = 1.0;
    return params;
}

vkxCameraParams fieldOfView(double degrees, std::uint32_t spanFlags) {
    vkxCameraParams params = eulerParams(0, 0, 0, 0, 0, 0);
    params.modeFlags |= vkxMode::fieldOfView | spanFlags;
    params.lensValue = degrees;
    return params;
}

// Adds a row for each form of one record: the text body as sent, and the record it reads as in
// the binary form.
void addBothForms(const char *name, char type, const QByteArray &text, bool kept) {
    QByteArray binary;
    if (type == 'P') {
        vkxCameraParams params;
        QVERIFY(vkxParseParamsText(text.constData(), std::size_t(text.size()), &params));
        binary = binaryDatagram(params);
    } else {
        vkxCameraConstants constants;
        QVERIFY(vkxParseConstantsText(text.constData(), std::size_t(text.size()), &constants));
        binary = binaryDatagram(constants);
    }
    QTest::addRow("%s, text", name) << textDatagram(type, text) << kept;
    QTest::addRow("%s, binary", name) << binary << kept;
}

} // namespace

class PoseConversionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pose_data();
    void pose();
    void focalLength_data();
    void focalLength();
    void fieldsPassThrough();
    void samplesNoFileCanHoldAreDropped_data();
    void samplesNoFileCanHoldAreDropped();
    void constantsNoConversionCanUseAreDropped_data();
    void constantsNoConversionCanUseAreDropped();
    void constantsComeFirstAndServeTheSamePass();
    void droppedDatagramsPrintAndReadingGoesOn_data();
    void droppedDatagramsPrintAndReadingGoesOn();
    void socketFailureCloses();
    void malformedBetweenTheTwoReads();
    void nothingNewPrintsNothing();
};

void PoseConversionTest::initTestCase() {
    qRegisterMetaType<CameraData>("CameraData");
    qRegisterMetaType<CameraConstants>("CameraConstants");
}

void PoseConversionTest::pose_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QVector<double>>("expected"); // x y z yaw pitch roll

    QTest::newRow("six values: yaw follows a, roll is minus c")
        << binaryDatagram(eulerParams(1, 2, 3, 30, 20, 10))
        << QVector<double>{1, 2, 3, 30, 20, -10};
    QTest::newRow("six values as text") << textDatagram('P', "1 1 2 3 30 20 10 35 0 0 0 0 0 0 0")
                                        << QVector<double>{1, 2, 3, 30, 20, -10};
    QTest::newRow("straight up") << binaryDatagram(eulerParams(0, 0, 0, 40, 90, 10))
                                 << QVector<double>{0, 0, 0, 0, 90, -50};
    QTest::newRow("straight down") << binaryDatagram(eulerParams(0, 0, 0, 40, -90, 10))
                                   << QVector<double>{0, 0, 0, 0, -90, 30};
    // The straight-up and straight-down tests allow 0.0001 radians (about 0.0057 degrees).
    QTest::newRow("within the tolerance of straight up")
        << binaryDatagram(eulerParams(0, 0, 0, 40, 89.995, 0))
        << QVector<double>{0, 0, 0, 0, 89.995, -40};
    QTest::newRow("just beyond the tolerance of straight down")
        << binaryDatagram(eulerParams(0, 0, 0, 40, -89.99, 0))
        << QVector<double>{0, 0, 0, 40, -89.99, 0};
    QTest::newRow("matrix translation")
        << binaryDatagram(translationParams(1, 2, 3, 0)) << QVector<double>{1, 2, 3, 0, 0, 0};
    QTest::newRow("studio to camera is inverted")
        << binaryDatagram(translationParams(1, 2, 3, vkxMode::studioToCamera))
        << QVector<double>{-1, -2, -3, 0, 0, 0};
    QTest::newRow("six values inverted") << binaryDatagram([] {
        vkxCameraParams p = eulerParams(1, 2, 3, 0, 0, 0);
        p.modeFlags |= vkxMode::studioToCamera;
        return p;
    }()) << QVector<double>{-1, -2, -3, 0, 0, 0};
}

void PoseConversionTest::pose() {
    QFETCH(QByteArray, datagram);
    QFETCH(QVector<double>, expected);
    Reader reader;
    reader.send(datagram);
    QVERIFY(reader.read());
    const CameraData sample = reader.lastSample();
    const double got[6] = {sample.x, sample.y, sample.z, sample.yaw, sample.pitch, sample.roll};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(std::fabs(got[i] - expected[i]) < 1e-9,
                 qPrintable(QString("value %1 is %2").arg(i).arg(got[i], 0, 'g', 17)));
}

void PoseConversionTest::focalLength_data() {
    QTest::addColumn<vkxCameraParams>("params");
    QTest::addColumn<double>("sensorWidth");
    QTest::addColumn<double>("sensorHeight");
    QTest::addColumn<double>("expected");

    // The tracker's approximations of pi show in the last digits: 90 degrees over 36 mm is not
    // quite 18.
    QTest::newRow("focal length as sent") << [] {
        vkxCameraParams p = eulerParams(0, 0, 0, 0, 0, 0);
        p.lensValue = 35.5;
        return p;
    }() << 36.0 << 24.0 << 35.5;
    QTest::newRow("horizontal 90 on 36") << fieldOfView(90, 0) << 36.0 << 24.0 << 17.999999999998;
    QTest::newRow("vertical 90 on 24")
        << fieldOfView(90, vkxMode::vertical) << 36.0 << 24.0 << 11.9999999999988;
    QTest::newRow("diagonal 60 on 36 x 24")
        << fieldOfView(60, vkxMode::diagonal) << 36.0 << 24.0 << 37.4699883413682;
    QTest::newRow("vertical wins over diagonal")
        << fieldOfView(60, vkxMode::vertical | vkxMode::diagonal) << 36.0 << 24.0
        << 20.7846096908249;
    QTest::newRow("no constants yet") << fieldOfView(60, 0) << 0.0 << 0.0 << 0.0;
}

void PoseConversionTest::focalLength() {
    QFETCH(vkxCameraParams, params);
    QFETCH(double, sensorWidth);
    QFETCH(double, sensorHeight);
    QFETCH(double, expected);
    Reader reader;
    reader.constants = sensorConstants(sensorWidth, sensorHeight);
    reader.send(binaryDatagram(params));
    QVERIFY(reader.read());
    const double focal = reader.lastSample().focalLength;
    QVERIFY2(std::fabs(focal - expected) < 5e-13, qPrintable(QString::number(focal, 'g', 17)));
}

void PoseConversionTest::fieldsPassThrough() {
    Reader reader;
    vkxCameraParams params = translationParams(0.1, 0, 0, 0);
    params.centerShiftX = 0.5;
    params.centerShiftY = -0.25;
    params.distortionK1 = 0.01;
    params.distortionK2 = -0.02;
    params.focusDistance = 3.5;
    params.timecodeFrames = 4294967295u;
    reader.send(binaryDatagram(params));
    QVERIFY(reader.read());
    const CameraData sample = reader.lastSample();
    QCOMPARE(sample.x, 0.10000000149011612); // the matrix passes through single precision
    QCOMPARE(sample.centerShiftX, 0.5);
    QCOMPARE(sample.centerShiftY, -0.25);
    QCOMPARE(sample.distortionK1, 0.01);
    QCOMPARE(sample.distortionK2, -0.02);
    QCOMPARE(sample.focusDistance, 3.5);
    QCOMPARE(sample.timecodeFrames, -1);

    // Matrix values just beyond single precision that still round to the largest float pass,
    // rounded as floats round, without undefined behaviour.
    params = translationParams(3.4028235e38, -3.4028235e38, 0, 0);
    reader.send(binaryDatagram(params));
    QVERIFY(reader.read());
    QCOMPARE(reader.lastSample().x, double(std::numeric_limits<float>::max()));
    QCOMPARE(reader.lastSample().y, -double(std::numeric_limits<float>::max()));
}

void PoseConversionTest::samplesNoFileCanHoldAreDropped_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("kept");
    // Flags, pose (six values or three matrix rows), lens, centre shift x y, k1 k2, focus
    // distance, spare, frame count; a 36 x 24 mm sensor is in force.
    addBothForms("field of view 0: infinite focal length", 'P', "11 0 0 0 0 0 0 0 0 0 0 0 0 0 42",
                 false);
    addBothForms("studio to camera, zero matrix: NaN pose", 'P',
                 "2 0 0 0 0 0 0 0 0 0 0 0 0 35 0 0 0 0 0 0 42", false);
    QTest::newRow("studio to camera, all sixteen elements zero, binary") << binaryDatagram([] {
        vkxCameraParams p{};
        p.modeFlags = vkxMode::studioToCamera;
        p.lensValue = 35;
        return p;
    }()) << false;
    addBothForms("matrix translation 1e39", 'P', "0 1 0 0 0 1 0 0 0 1 1e39 0 0 35 0 0 0 0 0 0 42",
                 false);
    addBothForms("matrix translation 1e300", 'P',
                 "0 1 0 0 0 1 0 0 0 1 0 0 -1e300 35 0 0 0 0 0 0 42", false);
    addBothForms("six-value translation 1e300", 'P', "1 0 1e300 0 0 0 0 35 0 0 0 0 0 0 42", false);
    addBothForms("focus distance 1e39", 'P', "1 0 0 0 0 0 0 35 0 0 0 0 1e39 0 42", false);
    addBothForms("focus distance 1e300", 'P', "1 0 0 0 0 0 0 35 0 0 0 0 1e300 0 42", false);
    addBothForms("distortion just past rounding to the largest float", 'P',
                 "1 0 0 0 0 0 0 35 0 0 0 -3.4028236e38 0 0 42", false);
    addBothForms("lens value 1e39", 'P', "1 0 0 0 0 0 0 1e39 0 0 0 0 0 0 42", false);
    addBothForms("centre shift 1e300", 'P', "1 0 0 0 0 0 0 35 0 1e300 0 0 0 0 42", false);
    // Values that convert into what a file holds pass as before.
    addBothForms("euler angle 1e39: a finite angle", 'P', "1 0 0 0 1e39 0 0 35 0 0 0 0 0 0 42",
                 true);
    addBothForms("euler angle 1e300: a finite angle", 'P', "1 0 0 0 0 1e300 0 35 0 0 0 0 0 0 42",
                 true);
    addBothForms("focus distance rounding to the largest float", 'P',
                 "1 0 0 0 0 0 0 35 0 0 0 0 3.4028235e38 0 42", true);
    addBothForms("field of view 1e-300: a focal length beyond every float", 'P',
                 "11 0 0 0 0 0 0 1e-300 0 0 0 0 0 0 42", false);
}

// A record the receiver takes (every field it carries is finite) but whose conversion no file
// could hold is reported as a malformed datagram and emits nothing, and the record behind it
// still arrives.
void PoseConversionTest::samplesNoFileCanHoldAreDropped() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, kept);
    Reader reader;
    reader.constants = sensorConstants(36, 24);
    StdoutCapture capture;
    reader.send(datagram);
    QCOMPARE(reader.read(), kept);
    QCOMPARE(capture.peek(),
             kept ? QByteArray() : QByteArray("vkxNetReadParams: Invalid version !\n"));
    QCOMPARE(reader.samples.count(), kept ? 1 : 0);
    if (kept) {
        const CameraData sample = reader.lastSample();
        QVERIFY(std::fabs(sample.yaw) <= 180 && std::fabs(sample.pitch) <= 90 &&
                std::fabs(sample.roll) <= 180);
    }

    reader.send(binaryDatagram(numberedParams(7)));
    QVERIFY(reader.read());
    QVERIFY(reader.handle);
    QCOMPARE(reader.lastSample().timecodeFrames, 7);
    QCOMPARE(capture.finish().count('\n'), kept ? 0 : 1);
}

void PoseConversionTest::constantsNoConversionCanUseAreDropped_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("kept");
    // Image width and height, four spare integers, sensor width and height, two spare reals.
    addBothForms("sensor diagonal overflows: width 1e155", 'C', "1920 1080 0 0 0 0 1e155 24 0 0",
                 false);
    addBothForms("sensor diagonal overflows: height -1e300", 'C', "1920 1080 0 0 0 0 36 -1e300 0 0",
                 false);
    addBothForms("sensor diagonal within range: width 1e150", 'C', "1920 1080 0 0 0 0 1e150 24 0 0",
                 true);
}

// Constants whose sensor size would make the field-of-view rule infinite are reported as a
// malformed datagram, and the constants in force before them stay.
void PoseConversionTest::constantsNoConversionCanUseAreDropped() {
    QFETCH(QByteArray, datagram);
    QFETCH(bool, kept);
    Reader reader;
    reader.send(binaryDatagram(sensorConstants(36, 24)));
    QVERIFY(!reader.read());
    StdoutCapture capture;
    reader.send(datagram);
    reader.send(binaryDatagram(fieldOfView(90, vkxMode::vertical)));
    QVERIFY(reader.read());
    QCOMPARE(capture.finish(),
             kept ? QByteArray() : QByteArray("vkxNetReadConstants: Invalid version !\n"));
    QCOMPARE(reader.constantsSpy.count(), kept ? 2 : 1);
    const auto inForce = reader.constantsSpy.last().first().value<CameraConstants>();
    QCOMPARE(reader.constants.sensorWidth, inForce.sensorWidth);
    QCOMPARE(inForce.sensorWidth == 36.0, !kept);
    QVERIFY(std::fabs(reader.lastSample().focalLength - 11.9999999999988) < 5e-13);
}

void PoseConversionTest::constantsComeFirstAndServeTheSamePass() {
    Reader reader;
    QStringList order;
    connect(&reader.worker, &ValdWorker::constantsReceived, [&] { order << "constants"; });
    connect(&reader.worker, &ValdWorker::paramsReceived, [&] { order << "params"; });
    vkxCameraConstants constants = sensorConstants(36, 24);
    constants.imageWidth = -1;
    reader.send(binaryDatagram(fieldOfView(90, 0)));
    reader.send(binaryDatagram(constants));
    QVERIFY(reader.read());
    QCOMPARE(order, (QStringList{"constants", "params"}));
    const auto emitted = reader.constantsSpy.first().first().value<CameraConstants>();
    QCOMPARE(emitted.imageWidth, 4294967295u); // the 32 bits copied unchanged
    QCOMPARE(emitted.imageHeight, 1080u);
    QCOMPARE(emitted.sensorWidth, 36.0);
    QCOMPARE(emitted.sensorHeight, 24.0);
    QVERIFY(std::fabs(reader.lastSample().focalLength - 17.999999999998) < 5e-13);

    // The constants stay for later calls until the next record replaces them.
    reader.send(binaryDatagram(fieldOfView(90, vkxMode::vertical)));
    QVERIFY(reader.read());
    QCOMPARE(reader.constantsSpy.count(), 1);
    QVERIFY(std::fabs(reader.lastSample().focalLength - 11.9999999999988) < 5e-13);
}

void PoseConversionTest::droppedDatagramsPrintAndReadingGoesOn_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("malformed") << textDatagram('P', "1 2")
                               << QByteArray("vkxNetReadConstants: Invalid version !");
    QTest::newRow("too long") << QByteArray(5000, 'x')
                              << QByteArray("vkxNetReadConstants: Operation failed !");
}

// A dropped datagram prints its line and the receiver stays open; the same line again within a
// second is held back and then printed once, with the count it stands for.
void PoseConversionTest::droppedDatagramsPrintAndReadingGoesOn() {
    QFETCH(QByteArray, datagram);
    QFETCH(QByteArray, line);
    Reader reader;
    StdoutCapture capture;
    reader.send(datagram);
    reader.send(binaryDatagram(numberedParams(4)));
    QVERIFY(reader.read());
    QVERIFY(reader.handle);
    QCOMPARE(reader.lastSample().timecodeFrames, 4);
    QCOMPARE(capture.peek(), line + '\n');

    for (int repeat = 0; repeat < 3; ++repeat) {
        reader.send(datagram);
        QVERIFY(!reader.read());
    }
    reader.now += 999;
    reader.send(datagram);
    QVERIFY(!reader.read());
    QCOMPARE(capture.peek(), line + '\n'); // four held back
    reader.now += 1;
    reader.send(datagram);
    QVERIFY(!reader.read());
    QCOMPARE(capture.finish(), line + '\n' + line + " (repeated 5 times)\n");
    QVERIFY(reader.handle);
}

// Only a failure of the socket itself closes the receiver: then each read finds no receiver,
// and that line too comes at most once a second.
void PoseConversionTest::socketFailureCloses() {
    Reader reader;
    // The receiver's descriptor now names no socket, so the receive itself fails.
    const int notASocket = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(notASocket >= 0);
    QVERIFY(::dup2(notASocket, reader.handle->udpSocket) >= 0);
    ::close(notASocket);
    StdoutCapture capture;
    QVERIFY(!reader.read());
    QCOMPARE(reader.handle, nullptr);
    QVERIFY(!reader.read());
    QVERIFY(!reader.read());
    reader.now += 1000;
    QVERIFY(!reader.read());
    QCOMPARE(capture.finish(), QByteArray("vkxNetReadConstants: Operation failed !\n"
                                          "vkxNetReadConstants: Invalid handle !\n"
                                          "vkxNetReadConstants: Invalid handle ! (repeated 2 "
                                          "times)\n"));
    QCOMPARE(reader.samples.count(), 0);
}

void PoseConversionTest::malformedBetweenTheTwoReads() {
    Reader reader;
    // Arrives while the constants signal is out, so the parameter read's drain meets it.
    connect(&reader.worker, &ValdWorker::constantsReceived,
            [&] { reader.send(textDatagram('C', "junk")); });
    reader.send(binaryDatagram(sensorConstants(36, 24)));
    StdoutCapture capture;
    QVERIFY(!reader.read());
    QCOMPARE(capture.finish(), QByteArray("vkxNetReadParams: Invalid version !\n"));
    QVERIFY(reader.handle);
    QCOMPARE(reader.constantsSpy.count(), 1);
}

void PoseConversionTest::nothingNewPrintsNothing() {
    Reader reader;
    StdoutCapture capture;
    QVERIFY(!reader.read());
    reader.send(binaryDatagram(sensorConstants(36, 24)));
    QVERIFY(!reader.read()); // constants only: the parameter read answers 4
    QCOMPARE(capture.finish(), QByteArray());
    QVERIFY(reader.handle);
    QCOMPARE(reader.constantsSpy.count(), 1);
}

QTEST_GUILESS_MAIN(PoseConversionTest)
#include "PoseConversionTest.moc"
