// The built program as a user runs it: a process of its own on the offscreen platform, with the
// virtual capture card and the virtual input board, fed datagrams on its start port and
// triggered through the board's FIFO. What it prints and what it leaves on disk are checked.
// The start port is fixed and may be held by another program on the machine: the program then
// runs without samples, and the test checks what it does without them.

#include "AssimpReadback.h"
#include "WindowTestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#ifndef RECORDER_PROGRAM
#error "RECORDER_PROGRAM must name the built program"
#endif

namespace {

constexpr std::uint16_t kStartPort = 60000;
constexpr std::uint32_t kCount = 123456; // 00:41:09:06 at 50 Hz

// The program with its board FIFO and its files folder (its temporary folder, where both folder
// boxes start), streaming one sample over and over to its start port.
class RunningRecorder : public QObject {
public:
    explicit RunningRecorder(const QString &shellPrefix = QString()) {
        fifo = dir.filePath("board");
        files = dir.filePath("files");
        QDir().mkpath(files);
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", files);
        environment.insert("RECORDER_CAPTURE", "virtual");
        environment.insert("RECORDER_BOARD", "virtual:" + fifo);
        program.setProcessEnvironment(environment);
        connect(&program, &QProcess::readyReadStandardOutput, this,
                [this] { output += program.readAllStandardOutput(); });
        connect(&program, &QProcess::readyReadStandardError, this,
                [this] { errors += program.readAllStandardError(); });
        if (shellPrefix.isEmpty())
            program.start(RECORDER_PROGRAM, QStringList());
        else
            program.start("/bin/sh", {"-c", shellPrefix + " && exec \"$0\"", RECORDER_PROGRAM});

        // Constants too, over and over: whatever is sent before the receiver opens is lost.
        stream.setInterval(2);
        connect(&stream, &QTimer::timeout, this, [this] {
            if (startPortTaken()) { // the datagrams would go to the port's holder
                stream.stop();
                return;
            }
            sender.send(kStartPort, binaryDatagram(sensorConstants(24.89, 14.0)));
            sender.send(kStartPort, binaryDatagram(paramsAt(kCount)));
        });
        stream.start();
    }

    ~RunningRecorder() override {
        if (fifoFd >= 0)
            ::close(fifoFd);
        program.kill();
        program.waitForFinished();
    }

    // The board reads the FIFO once the window is built.
    bool openBoard() {
        return QTest::qWaitFor(
            [this] {
                fifoFd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
                return fifoFd >= 0;
            },
            30000);
    }

    bool inputChange(int index, int state) {
        const QByteArray line = QByteArray::number(index) + ' ' + QByteArray::number(state) + '\n';
        return ::write(fifoFd, line.constData(), size_t(line.size())) == line.size();
    }

    // Takes stills by the board until one carries the streamed sample's time code (the first
    // may come before the first datagram has arrived) or, once the program has reported its start
    // port taken, the zero sample's. Returns the still's path without its extension, empty when
    // neither arrived.
    QString stillOfLatestSample() {
        for (int take = 0; take < 20; ++take) {
            const QString name = QString("_Take_%1").arg(take);
            if (!inputChange(1, 0) || !inputChange(1, 1))
                return QString();
            if (!QTest::qWaitFor(
                    [&] {
                        return !QDir(files).entryList({"*" + name + ".fbx"}, QDir::Files).isEmpty();
                    },
                    30000))
                return QString();
            const QString streamed = files + "/00.41.09.06" + name;
            const QString zero = files + "/00.00.00.00" + name;
            if (QFileInfo::exists(streamed + ".fbx"))
                return streamed;
            if (startPortTaken() && QFileInfo::exists(zero + ".fbx"))
                return zero;
        }
        return QString();
    }

    bool startPortTaken() const { return output.contains("vkxNetOpen: Operation failed !"); }

    QTemporaryDir dir;
    QString fifo;
    QString files;
    QProcess program;
    QByteArray output;
    QByteArray errors;
    int fifoFd = -1;

private:
    UdpSender sender;
    QTimer stream;
};

} // namespace

class RecorderProcessTest : public QObject {
    Q_OBJECT

    // The program of an earlier test may still be letting the start port go: it gets a while to
    // do so. Another program that holds it longer leaves the program without samples.
    std::unique_ptr<RunningRecorder> startRecorder(const QString &shellPrefix = QString()) {
        if (!QTest::qWaitFor([] { return PortHolder(kStartPort).tryHold(); }, 10000))
            qInfo("Port %u is held by another program", unsigned(kStartPort));
        auto recorder = std::make_unique<RunningRecorder>(shellPrefix);
        if (!recorder->openBoard())
            return nullptr;
        // The capture starts once the board's trigger is connected to the still action: input
        // changes before that take no still.
        if (!QTest::qWaitFor(
                [&] { return recorder->output.contains("Starting video streaming.\n"); }, 30000))
            return nullptr;
        return recorder;
    }

private slots:
    void stillByTheBoard();
    void writesFailingOnAFileSizeLimitAreReported();
};

void RecorderProcessTest::stillByTheBoard() {
    std::unique_ptr<RunningRecorder> recorder = startRecorder();
    QVERIFY2(recorder, "the program's board or capture did not come up");

    const QString stem = recorder->stillOfLatestSample();
    QVERIFY2(!stem.isEmpty(), recorder->output.constData());
    const bool streamed = QFileInfo(stem).fileName().startsWith("00.41.09.06");
    if (!streamed)
        qInfo("The start port is held by another program: a still of the zero sample");

    // The JPEG comes from the next frame of the virtual card.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stem + ".jpg"), 30000);
    QImage image;
    QTRY_VERIFY_WITH_TIMEOUT(image.load(stem + ".jpg", "JPG"), 30000);
    QCOMPARE(image.size(), QSize(1920, 1080));

    AssimpReadback still;
    QVERIFY2(still.load(stem + ".fbx"), qPrintable(still.errorText()));
    QCOMPARE(still.scene()->mNumAnimations, 0u);
    const aiCamera *camera = still.findCamera("ValdCameraNode");
    QVERIFY(camera);
    const std::optional<double> focus =
        AssimpReadback::metadataNumber(still.findNode("ValdCameraNode"), "focus_distance_input");
    QVERIFY(focus);
    if (streamed) {
        QVERIFY2(qFuzzyCompare(camera->mAspect, 1920.0f / 1080.0f), recorder->output.constData());
        QCOMPARE(float(*focus), float(2.0 + kCount * 0.001));
    } else {
        QCOMPARE(*focus, 0.0);
    }

    // The board's lines: the attachment line left open, the capture set-up continuing on it,
    // and each input change.
    const QByteArray &output = recorder->output;
    QVERIFY2(output.startsWith("Opening...\nWaiting for Phidget Board to be attached....DeckLink "
                               "devices:\n"),
             output.constData());
    QVERIFY2(output.contains("Enabling video input.\nStarting video streaming.\n"),
             output.constData());
    QVERIFY2(output.contains("Digital Input: 1 > State: 1\n"), output.constData());
    QVERIFY2(output.contains("Digital Input: 1 > State: 0\n"), output.constData());
    QVERIFY2(!recorder->errors.contains("Sanitizer"), recorder->errors.constData());
}

// Under a file-size limit the still's write fails: the writer reports it on the console, the
// program goes on, and no temporary file is left behind.
void RecorderProcessTest::writesFailingOnAFileSizeLimitAreReported() {
    // 4 blocks: 2 or 4 KiB, depending on the shell's block size; a still is larger.
    std::unique_ptr<RunningRecorder> recorder = startRecorder("ulimit -f 4");
    QVERIFY2(recorder, "the program's board or capture did not come up");

    QVERIFY(recorder->inputChange(1, 1));
    QTRY_VERIFY_WITH_TIMEOUT(recorder->output.contains("export failed: "), 30000);
    // Still running: a second still is reported too.
    QVERIFY(recorder->inputChange(1, 0));
    QVERIFY(recorder->inputChange(1, 1));
    QTRY_COMPARE_WITH_TIMEOUT(recorder->output.count("export failed: "), 2, 30000);
    QCOMPARE(recorder->program.state(), QProcess::Running);

    for (const QString &name : QDir(recorder->files).entryList(QDir::Files))
        QVERIFY2(!name.contains(".tmp"), qPrintable(name));
}

QTEST_MAIN(RecorderProcessTest)
#include "RecorderProcessTest.moc"
