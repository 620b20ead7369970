// Shutdown as a user brings it about: the window closed by a close event while datagrams stream
// in, a take records and a still waits for its video frame. The program (its own main, driven by
// a scripted operator) must show its window under the program's title, end its event loop with
// 0, write neither the take nor the JPEG, and end without a crash or a sanitizer report; twenty
// times in a row.

#include "LinkTestSupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

#ifndef SCRIPTED_CLOSE_PROGRAM
#error "SCRIPTED_CLOSE_PROGRAM must name the child program"
#endif

namespace {

// Streams parameter datagrams to whichever port the child announced last, until stopped.
class DatagramStream : public QObject {
public:
    DatagramStream() {
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (port)
                sender.send(port, binaryDatagram(numberedParams(count++)));
        });
        timer.start();
    }
    std::uint16_t port = 0;

private:
    QTimer timer;
    UdpSender sender;
    std::uint32_t count = 1000;
};

bool sanitizerReport(const QByteArray &errors) {
    return errors.contains("Sanitizer") || errors.contains("runtime error:");
}

} // namespace

class RecorderShutdownTest : public QObject {
    Q_OBJECT

private slots:
    void closeWhileStreamingRecordingAndWaiting();
};

void RecorderShutdownTest::closeWhileStreamingRecordingAndWaiting() {
    for (int run = 1; run <= 20; ++run) {
        const QByteArray where = "run " + QByteArray::number(run) + ": ";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString fifo = dir.filePath("board");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString files = dir.filePath("files");
        QVERIFY(QDir().mkpath(files));

        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TMPDIR", files); // both folder boxes start here
        environment.insert("RECORDER_CAPTURE", "virtual");
        environment.insert("RECORDER_BOARD", "virtual:" + fifo);
        program.setProcessEnvironment(environment);

        DatagramStream stream;
        QByteArray output;
        connect(&program, &QProcess::readyReadStandardOutput, &stream, [&] {
            output += program.readAllStandardOutput();
            const int at = output.lastIndexOf("port ");
            const int end = output.indexOf('\n', at);
            if (at >= 0 && end > at)
                stream.port = std::uint16_t(output.mid(at + 5, end - at - 5).toUInt());
        });
        QSignalSpy finished(&program, SIGNAL(finished(int, QProcess::ExitStatus)));
        program.start(SCRIPTED_CLOSE_PROGRAM, QStringList());
        QVERIFY2(program.waitForStarted(), where + "did not start");
        QVERIFY2(finished.wait(120000), where + "did not end");
        output += program.readAllStandardOutput();
        const QByteArray errors = program.readAllStandardError();

        QVERIFY2(program.exitStatus() == QProcess::NormalExit, where + errors);
        QVERIFY2(program.exitCode() == 0, where + errors);
        QVERIFY2(output.contains("title Skelvor2FBX by Quarnell Ltd.\n"), where + output);
        QVERIFY2(output.contains("closing\n"), where + output);
        QVERIFY2(!sanitizerReport(errors), where + errors);

        // The still pressed before the take (number 0) is the only file: no take (number 1),
        // no JPEG, no temporary file.
        const QStringList left = QDir(files).entryList(QDir::Files);
        QVERIFY2(left.size() == 1 && left.first().endsWith("_Take_0.fbx"),
                 where + left.join(' ').toUtf8());
    }
}

QTEST_GUILESS_MAIN(RecorderShutdownTest)
#include "RecorderShutdownTest.moc"
