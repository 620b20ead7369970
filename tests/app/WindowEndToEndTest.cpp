// The window as an operator uses it: samples arrive as real datagrams over UDP on 127.0.0.1 at
// the port set in the port box, record, stop and still are pressed with clicks, and the files
// written are read back with assimp and with the test-side record reader: the time mode of each
// rate and the two export options as the take file holds them.

#include "AssimpReadback.h"
#include "FbxFileView.h"
#include "MainWindow.h"
#include "WindowTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The regular files written into the folder (the board's FIFO beside them is not one).
QStringList filesIn(const QTemporaryDir &dir) {
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name);
}

QVector<PendingImage> pendingOf(MainWindow &window) {
    std::lock_guard<std::mutex> lock(window.pendingImagesMutex);
    return window.pendingImages;
}

// FBX time: 46186158000 ticks a second.
constexpr std::int64_t kTicksPerSecond = 46186158000;

double globalSetting(const FbxFileView &file, const char *name) {
    if (const fbx::Record *global = file.section("GlobalSettings")) {
        for (const FbxFileView::Property &p : FbxFileView::properties(*global)) {
            if (p.name == name && !p.values.empty())
                return FbxFileView::number(p.values[0]).value_or(NAN);
        }
    }
    return NAN;
}

// The key times of the camera node's X translation curve.
std::vector<std::int64_t> translationKeyTimes(const FbxFileView &file) {
    std::vector<std::int64_t> times;
    const std::optional<FbxFileView::Object> node = file.object("Model", "ValdCameraNode");
    const std::optional<FbxFileView::Object> curveNode =
        node ? file.curveNodeOf(*node, "Lcl Translation") : std::nullopt;
    const std::optional<FbxFileView::Object> curve =
        curveNode ? file.curveOf(*curveNode, "d|X") : std::nullopt;
    if (curve) {
        for (const FbxFileView::Key &key : FbxFileView::readCurve(*curve).keys)
            times.push_back(key.time);
    }
    return times;
}

} // namespace

class WindowEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<MainWindow> window;
    UdpSender sender;
    std::uint16_t port = 0;
    QString boardFifo;

private slots:
    void init();
    void cleanup();

    void takeThenStills();
    void stillDuringTakeRaisesTheTakesNumber();
    void emptyTake();
    void stillByTheBoard();
    void timeModeOfEachRate_data();
    void timeModeOfEachRate();
    void exportOptionsByClicks_data();
    void exportOptionsByClicks();
};

void WindowEndToEndTest::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    // A board of its own for each window: a board stays open until the process ends, and an
    // earlier window's board would read lines meant for this one.
    boardFifo = dir->filePath("board");
    qputenv("RECORDER_BOARD", "virtual:" + QFile::encodeName(boardFifo));
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    port = moveToFreePort(*window, sender);
    QVERIFY(port);
    window->outputFolderEdit->setText(dir->path());
    window->imageFolderEdit->setText(dir->path() + "/");
}

void WindowEndToEndTest::cleanup() {
    window.reset();
    dir.reset();
}

void WindowEndToEndTest::takeThenStills() {
    QVERIFY(sender.send(port, binaryDatagram(sensorConstants(24.89, 14.0))));
    QTRY_COMPARE_WITH_TIMEOUT(window->latestConstants.imageWidth, 1920u, 10000);

    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    for (std::uint32_t count = 1000; count < 1010; ++count)
        QVERIFY(sendSample(*window, sender, port, count));
    QTest::mouseClick(window->stopButton, Qt::LeftButton);

    // 1000 and 1009 frames at 50 Hz; the take number rises after the write.
    const QString takePath = dir->filePath("00.00.20.00_00.00.20.09_Take_0.fbx");
    QCOMPARE(filesIn(*dir), QStringList{QFileInfo(takePath).fileName()});
    QCOMPARE(window->takeIdSpin->value(), 1);
    QCOMPARE(window->resultingFilenameLabel->text(),
             dir->path() + QStringLiteral("/TCBegin_TCEnd_Take_1.fbx"));

    AssimpReadback take;
    QVERIFY2(take.load(takePath), qPrintable(take.errorText()));
    const aiCamera *camera = take.findCamera("ValdCameraNode");
    QVERIFY(camera);
    QCOMPARE(camera->mAspect, 1920.0f / 1080.0f);
    const aiAnimation *animation = take.findAnimation("ValdAnimationStack");
    QVERIFY(animation);
    const aiNodeAnim *channel = take.findChannel(animation, "ValdCameraNode");
    QVERIFY(channel);
    QCOMPARE(channel->mNumPositionKeys, 10u);
    QCOMPARE(window->takeSamples.size(), 10);
    for (unsigned i = 0; i < 10; ++i) {
        const aiVectorKey &key = channel->mPositionKeys[i];
        const double seconds =
            (key.mTime - channel->mPositionKeys[0].mTime) / animation->mTicksPerSecond;
        QVERIFY2(std::abs(seconds - i / 50.0) < 1e-6, qPrintable(QString::number(seconds)));
        QCOMPARE(key.mValue.x, float(window->takeSamples[int(i)].x));
        QCOMPARE(key.mValue.z, float(window->takeSamples[int(i)].z));
    }
    QVERIFY(window->takeSamples[0].x != window->takeSamples[9].x); // each key its own sample

    // A still with image grabbing on: the FBX at once, the JPEG queued with its delay and name.
    window->imageDelaySpin->setValue(5);
    QTest::mouseClick(window->stillButton, Qt::LeftButton);
    const QString stillPath = dir->filePath("00.00.20.09_Take_1.fbx");
    QVERIFY(QFileInfo::exists(stillPath));
    QCOMPARE(window->takeIdSpin->value(), 2);
    const QVector<PendingImage> pending = pendingOf(*window);
    QCOMPARE(pending.size(), 1);
    QCOMPARE(pending[0].framesToWait, 5);
    QCOMPARE(pending[0].imageFileName, dir->filePath("00.00.20.09_Take_1.jpg"));

    AssimpReadback still;
    QVERIFY2(still.load(stillPath), qPrintable(still.errorText()));
    QCOMPARE(still.scene()->mNumAnimations, 0u);
    const aiNode *node = still.findNode("ValdCameraNode");
    QVERIFY(node);
    const std::optional<double> focus =
        AssimpReadback::metadataNumber(node, "focus_distance_input");
    QVERIFY(focus);
    QCOMPARE(float(*focus), float(window->latestSample.focusDistance));

    // Image grabbing off: only the FBX, nothing queued, and the number still rises.
    clickCheckBox(window->grabImagesCheck);
    QVERIFY(!window->grabImages);
    QVERIFY(!window->imageSettingsGroup->isVisible());
    QTest::mouseClick(window->stillButton, Qt::LeftButton);
    QVERIFY(QFileInfo::exists(dir->filePath("00.00.20.09_Take_2.fbx")));
    QCOMPARE(pendingOf(*window).size(), 1);
    QCOMPARE(window->takeIdSpin->value(), 3);
    QCOMPARE(filesIn(*dir).size(), 3);
}

void WindowEndToEndTest::stillDuringTakeRaisesTheTakesNumber() {
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QVERIFY(sendSample(*window, sender, port, 50));
    QTest::mouseClick(window->stillButton, Qt::LeftButton);
    QVERIFY(window->recording);
    QVERIFY(sendSample(*window, sender, port, 51));
    QTest::mouseClick(window->stopButton, Qt::LeftButton);

    QCOMPARE(filesIn(*dir),
             (QStringList{"00.00.01.00_00.00.01.01_Take_1.fbx", "00.00.01.00_Take_0.fbx"}));
    AssimpReadback take;
    QVERIFY2(take.load(dir->filePath("00.00.01.00_00.00.01.01_Take_1.fbx")),
             qPrintable(take.errorText()));
    const aiNodeAnim *channel =
        take.findChannel(take.findAnimation("ValdAnimationStack"), "ValdCameraNode");
    QVERIFY(channel);
    QCOMPARE(channel->mNumPositionKeys, 2u);
    QCOMPARE(window->takeIdSpin->value(), 2);
}

// No sample while recording: no time codes in the name, a camera without keys, a raised number.
void WindowEndToEndTest::emptyTake() {
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QTest::mouseClick(window->stopButton, Qt::LeftButton);
    QCOMPARE(filesIn(*dir), QStringList{"Take_0.fbx"});
    AssimpReadback take;
    QVERIFY2(take.load(dir->filePath("Take_0.fbx")), qPrintable(take.errorText()));
    QVERIFY(take.findNode("ValdCameraNode"));
    QCOMPARE(window->takeIdSpin->value(), 1);
}

// Input 1 going to state 1 on the virtual board takes a still, as the still button does; other
// inputs and states take none.
void WindowEndToEndTest::stillByTheBoard() {
    const int fd = ::open(QFile::encodeName(boardFifo).constData(), O_WRONLY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    auto write = [fd](const char *line) {
        return ::write(fd, line, std::strlen(line)) == ssize_t(std::strlen(line));
    };

    QVERIFY(sendSample(*window, sender, port, 250)); // 00:00:05:00 at 50 Hz
    StdoutCapture console;
    QVERIFY(write("2 1\n1 0\n1 1\n"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir->filePath("00.00.05.00_Take_0.fbx")), 10000);
    QCOMPARE(window->takeIdSpin->value(), 1);
    QCOMPARE(pendingOf(*window).size(), 1);
    QCOMPARE(pendingOf(*window).first().imageFileName, dir->filePath("00.00.05.00_Take_0.jpg"));

    // Once the board has reported a later change, the earlier ones have been handled.
    QVERIFY(write("3 1\n"));
    QTRY_VERIFY_WITH_TIMEOUT(console.peek().contains("Digital Input: 3 > State: 1\n"), 10000);
    QCoreApplication::processEvents();
    // Only the board's lines: the test library may print its own warnings meanwhile.
    QByteArrayList boardLines;
    for (const QByteArray &line : console.finish().split('\n')) {
        if (line.startsWith("Digital Input: "))
            boardLines << line;
    }
    QCOMPARE(boardLines,
             (QByteArrayList{"Digital Input: 2 > State: 1", "Digital Input: 1 > State: 0",
                             "Digital Input: 1 > State: 1", "Digital Input: 3 > State: 1"}));
    QCOMPARE(filesIn(*dir), QStringList{"00.00.05.00_Take_0.fbx"});
    QCOMPARE(window->takeIdSpin->value(), 1);
    ::close(fd);
}

void WindowEndToEndTest::timeModeOfEachRate_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("timeMode");

    QTest::newRow("24 Hz: Frames24") << 24 << 11;
    QTest::newRow("25 Hz: PAL") << 25 << 10;
    QTest::newRow("30 Hz: NTSC drop frame") << 30 << 8;
    QTest::newRow("50 Hz: Frames50") << 50 << 4;
    QTest::newRow("60 Hz: Frames60") << 60 << 3;
}

// The rate chosen in the box reaches the take file as its time mode; the name's time codes count
// whole frames at the same rate, so one hour in reads the same at every rate.
void WindowEndToEndTest::timeModeOfEachRate() {
    QFETCH(int, rate);
    QFETCH(int, timeMode);

    window->rateCombo->setCurrentIndex(window->rateCombo->findData(rate));
    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    const std::uint32_t oneHour = std::uint32_t(rate) * 3600;
    QVERIFY(sendSample(*window, sender, port, oneHour));
    QVERIFY(sendSample(*window, sender, port, oneHour + 1));
    QTest::mouseClick(window->stopButton, Qt::LeftButton);

    const QString path = dir->filePath("01.00.00.00_01.00.00.01_Take_0.fbx");
    QCOMPARE(filesIn(*dir), QStringList{QFileInfo(path).fileName()});
    std::string error;
    const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(file, error.c_str());
    QCOMPARE(globalSetting(*file, "TimeMode"), double(timeMode));
}

void WindowEndToEndTest::exportOptionsByClicks_data() {
    QTest::addColumn<bool>("binary");
    QTest::addColumn<bool>("startAtZero");

    QTest::newRow("text, keys at the time code") << false << false;
    QTest::newRow("binary, keys at the time code") << true << false;
    QTest::newRow("text, keys from zero") << false << true;
    QTest::newRow("binary, keys from zero") << true << true;
}

// "Export Binary" decides the file's encoding and the start-at-zero box where its keys begin; each
// reaches the writer in its own place, as clicked before the stop.
void WindowEndToEndTest::exportOptionsByClicks() {
    QFETCH(bool, binary);
    QFETCH(bool, startAtZero);

    if (binary)
        clickCheckBox(window->exportBinaryCheck);
    if (startAtZero)
        clickCheckBox(window->startAtZeroCheck);
    QCOMPARE(window->exportBinaryCheck->isChecked(), binary);
    QCOMPARE(window->startAtZeroCheck->isChecked(), startAtZero);

    QTest::mouseClick(window->recordButton, Qt::LeftButton);
    QVERIFY(sendSample(*window, sender, port, 1000)); // 20 s at 50 Hz
    QVERIFY(sendSample(*window, sender, port, 1001));
    QTest::mouseClick(window->stopButton, Qt::LeftButton);

    const QString path = dir->filePath("00.00.20.00_00.00.20.01_Take_0.fbx");
    std::string error;
    const std::optional<FbxFileView> file = FbxFileView::read(path.toStdString(), &error);
    QVERIFY2(file, error.c_str());
    QCOMPARE(file->binary(), binary);
    QFile bytes(path);
    QVERIFY(bytes.open(QIODevice::ReadOnly));
    QCOMPARE(bytes.read(18) == "Kaydara FBX Binary", binary);

    const std::int64_t frame = kTicksPerSecond / 50;
    const std::int64_t first = startAtZero ? 0 : 20 * kTicksPerSecond;
    QCOMPARE(translationKeyTimes(*file), (std::vector<std::int64_t>{first, first + frame}));
}

QTEST_MAIN(WindowEndToEndTest)
#include "WindowEndToEndTest.moc"
