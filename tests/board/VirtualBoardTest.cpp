// The virtual board as a user meets it: RECORDER_BOARD=virtual:<path>, a real FIFO in a temporary
// folder, and lines written to it the way a shell's `echo "1 1" > path` writes them.

#include "BoardTestHook.h"
#include "PhidgetInterface.h"
#include "StderrCapture.h"
#include "StdoutCapture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray startUpLines = "Opening...\nWaiting for Phidget Board to be attached....";
const QByteArray ignoredLine = "Virtual board: ignored a line that is not \"index state\".\n";

// Opens the FIFO for writing, writes everything and closes it again, as a shell's redirection does.
bool writeAsShellDoes(const QString &path, const QByteArray &bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            break;
        done += written;
    }
    ::close(fd);
    return done == bytes.size();
}

bool isFifo(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

} // namespace

class VirtualBoardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    QString fifoPath;

private slots:
    void init() {
        boardtest::resetBoardLibrary();
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        fifoPath = folder->filePath("board");
        qputenv("RECORDER_BOARD", "virtual:" + QFile::encodeName(fifoPath));
    }
    void cleanupTestCase() { qunsetenv("RECORDER_BOARD"); }

    void attachesAtOnce_data() {
        QTest::addColumn<bool>("fifoMadeBeforehand");
        QTest::newRow("no FIFO at the path yet: one is made") << false;
        QTest::newRow("a FIFO made beforehand is used") << true;
    }

    void attachesAtOnce() {
        QFETCH(bool, fifoMadeBeforehand);
        if (fifoMadeBeforehand)
            QCOMPARE(::mkfifo(QFile::encodeName(fifoPath).constData(), 0600), 0);
        StdoutCapture console;
        PhidgetInterface board;
        QCOMPARE(console.finish(), startUpLines);
        QVERIFY(isFifo(fifoPath));
    }

    void somethingElseAtThePathIsLeftAlone() {
        QFile file(fifoPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1 1\n");
        file.close();

        StdoutCapture console;
        PhidgetInterface board;
        QCOMPARE(console.finish(),
                 startUpLines + "Problem waiting for attachment: The virtual board's FIFO could "
                                "not be made or opened.\n");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("1 1\n"));
    }

    void everyWriterIsHeard() {
        StdoutCapture console;
        PhidgetInterface board;
        QObject guiThreadReceiver;
        int triggers = 0;
        connect(&board, &PhidgetInterface::triggered, &guiThreadReceiver, [&] { ++triggers; });

        QByteArray expected = console.peek();
        for (int writer = 1; writer <= 3; ++writer) {
            QVERIFY(writeAsShellDoes(fifoPath, "1 1\n"));
            QTRY_COMPARE_WITH_TIMEOUT(triggers, writer, 30000);
            expected += "Digital Input: 1 > State: 1\n";
        }
        QVERIFY(writeAsShellDoes(fifoPath, "1 0\n2 1\n"));
        expected += "Digital Input: 1 > State: 0\nDigital Input: 2 > State: 1\n";
        QTRY_COMPARE_WITH_TIMEOUT(console.peek(), expected, 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(triggers, 3);
    }

    void badLineIsIgnored_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("a word") << QByteArray("one one\n");
        QTest::newRow("one number") << QByteArray("1\n");
        QTest::newRow("three numbers") << QByteArray("1 1 1\n");
        QTest::newRow("a state beyond int") << QByteArray("1 4294967297\n");
        QTest::newRow("a decimal comma") << QByteArray("1 1,0\n");
        QTest::newRow("an empty line") << QByteArray("\n");
        QTest::newRow("bytes that are no text") << QByteArray("\x00\xff 1\n", 5);
        QTest::newRow("a valid line padded beyond the length kept")
            << QByteArray(300, ' ') + "1 1\n";
        QTest::newRow("a line longer than the FIFO holds at once")
            << QByteArray(200000, '7') + " 1\n";
    }

    void badLineIsIgnored() {
        QFETCH(QByteArray, line);
        StderrCapture errors;
        StdoutCapture console;
        PhidgetInterface board;
        QObject guiThreadReceiver;
        int triggers = 0;
        connect(&board, &PhidgetInterface::triggered, &guiThreadReceiver, [&] { ++triggers; });
        const QByteArray startUp = console.peek();

        QVERIFY(writeAsShellDoes(fifoPath, line));
        QVERIFY(writeAsShellDoes(fifoPath, "1 1\n"));
        QTRY_COMPARE_WITH_TIMEOUT(console.peek(), startUp + "Digital Input: 1 > State: 1\n", 30000);
        QCOMPARE(errors.peek(), ignoredLine);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(triggers, 1);
    }
};

QTEST_GUILESS_MAIN(VirtualBoardTest)
#include "VirtualBoardTest.moc"
