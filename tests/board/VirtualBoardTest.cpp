// The virtual board as a user meets it: RECORDER_BOARD=virtual:<path>, a real FIFO in a temporary
// folder, and lines written to it the way a shell's `echo "1 1" > path` writes them.

#include "PhidgetInterface.h"
#include "StderrCapture.h"
#include "StdoutCapture.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The board's start-up text on standard output; it ends without a line end, so the refused case
// expects its timeout complaint on the same line.
const QByteArray startUpLines = "Opening...\nWaiting for Phidget Board to be attached....";
// The complaint for one rejected line; tests compare standard error against exactly one copy, so a
// second complaint or none fails them.
const QByteArray ignoredLine = "Virtual board: ignored a line that is not \"index state\".\n";

// Opens the FIFO for writing, writes everything and closes it again, as a shell's redirection does.
bool writeAsShellDoes(const QString &path, const QByteArray &bytes) {
    // Opening a FIFO write-only without O_NONBLOCK blocks until some process has it open for
    // reading, so this returns only once the board is listening.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        // A zero or failed write ends the loop early, and the short count then makes the function
        // report false.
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
    // Runs before every test function and every data row: each gets a new empty folder, and
    // replacing the old QTemporaryDir removes the previous one with its FIFO.
    void init() {
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        fifoPath = folder->filePath("board");
        // Set here so it is in place before each test constructs its PhidgetInterface.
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
        // Exactly the start-up text with no timeout complaint after it, so the board attached
        // without waiting.
        QCOMPARE(console.peek(), startUpLines);
        QVERIFY(isFifo(fifoPath));
    }

    // Only the user's own FIFO, that nobody else may write to, drives the board: anything else at
    // the path is refused with one line, left as it was, and the board never attaches.
    void refusedPath_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("a symbolic link to a FIFO of the user")
            << "link" << QByteArray("it is a symbolic link");
        QTest::newRow("a FIFO others may write to (0622)")
            << "fifo 0622" << QByteArray("group or others may write to it");
        QTest::newRow("a FIFO the group may write to (0660)")
            << "fifo 0660" << QByteArray("group or others may write to it");
        QTest::newRow("a regular file") << "file" << QByteArray("it is not a FIFO");
        QTest::newRow("a FIFO of another user")
            << "foreign fifo" << QByteArray("it belongs to another user");
    }

    void refusedPath() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, reason);
        const QByteArray path = QFile::encodeName(fifoPath);
        // The FIFO that another writer could reach: the link's target, or the path itself.
        QByteArray fifo = path;
        if (kind == "link") {
            fifo = QFile::encodeName(folder->filePath("target"));
            // The target itself is an acceptable FIFO of the user, so only the link can cause the
            // refusal.
            QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
            QCOMPARE(::symlink(fifo.constData(), path.constData()), 0);
        } else if (kind == "file") {
            QFile file(fifoPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1 1\n");
        } else {
            // chmod follows mkfifo because mkfifo's mode passes through the umask, which commonly
            // clears the group and other write bits these rows need.
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            if (kind == "fifo 0622")
                QCOMPARE(::chmod(path.constData(), 0622), 0);
            if (kind == "fifo 0660")
                QCOMPARE(::chmod(path.constData(), 0660), 0);
            if (kind == "foreign fifo") {
                if (::geteuid() != 0)
                    QSKIP("only the superuser can give a FIFO to another user");
                // Changing the owner needs superuser rights, hence the skip above for other users.
                QCOMPARE(::chown(path.constData(), 65534, 65534), 0);
            }
        }

        // Declared before the board so they are destroyed after it, keeping anything the board
        // writes while shutting down inside the captures.
        StderrCapture errors;
        StdoutCapture console;
        PhidgetInterface board;
        QCOMPARE(console.peek(), startUpLines +
                                     "Problem waiting for attachment: Timed out: no input board "
                                     "attached.\n");
        QCOMPARE(errors.peek(), "Virtual board: refused \"" + path + "\": " + reason +
                                    "; going on without a board.\n");
        if (kind == "file") {
            QFile file(fifoPath);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The refused regular file still holds what the test wrote into it.
            QCOMPARE(file.readAll(), QByteArray("1 1\n"));
        } else {
            // Nothing holds the FIFO open for reading: a writer finds no reader at all.
            QCOMPARE(::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), -1);
            QCOMPARE(errno, ENXIO);
        }
    }

    // A writer that closes with its line unfinished: the line is refused, not completed by the
    // next writer's bytes into a change nobody wrote.
    void cutOffLineStaysApart_data() {
        QTest::addColumn<QByteArray>("cutOff");
        QTest::newRow("a number that would make input 21 of the next line") << QByteArray("2");
        QTest::newRow("a whole change without its line end") << QByteArray("1 0");
        QTest::newRow("a line beyond the length kept") << QByteArray(300, '7');
    }

    void cutOffLineStaysApart() {
        QFETCH(QByteArray, cutOff);
        StderrCapture errors;
        StdoutCapture console;
        PhidgetInterface board;
        const QByteArray startUp = console.peek();

        QVERIFY(writeAsShellDoes(fifoPath, cutOff));
        // Waiting for the complaint before the next writer opens keeps the two writes from
        // reaching the board as one stream; if they joined, "2" and "1 1" would read as "21 1".
        QTRY_COMPARE_WITH_TIMEOUT(errors.peek(), ignoredLine, 30000);
        QVERIFY(writeAsShellDoes(fifoPath, "1 1\n"));
        QTRY_COMPARE_WITH_TIMEOUT(console.peek(), startUp + "Digital Input: 1 > State: 1\n", 30000);
        // Still one complaint: the valid line after the cut-off one was taken.
        QCOMPARE(errors.peek(), ignoredLine);
    }

    // Each writeAsShellDoes opens and closes the FIFO anew, so every round checks that a writer
    // coming after an earlier one has gone is still read.
    void everyWriterIsHeard() {
        StdoutCapture console;
        PhidgetInterface board;
        // Connecting through a receiver on the test thread runs the lambda on this thread, so
        // triggers needs no lock; the QTRY macros process events while they wait.
        QObject guiThreadReceiver;
        int triggers = 0;
        connect(&board, &PhidgetInterface::triggered, &guiThreadReceiver, [&] { ++triggers; });

        QByteArray expected = console.peek();
        for (int writer = 1; writer <= 3; ++writer) {
            QVERIFY(writeAsShellDoes(fifoPath, "1 1\n"));
            // Waiting for each trigger before the next writer keeps the rounds apart.
            QTRY_COMPARE_WITH_TIMEOUT(triggers, writer, 30000);
            expected += "Digital Input: 1 > State: 1\n";
        }
        QVERIFY(writeAsShellDoes(fifoPath, "1 0\n2 1\n"));
        // Neither of these two changes may emit triggered: the count below must stay at three.
        expected += "Digital Input: 1 > State: 0\nDigital Input: 2 > State: 1\n";
        QTRY_COMPARE_WITH_TIMEOUT(console.peek(), expected, 30000);
        // Delivers any queued triggered call still pending, so a late emission would show in the
        // count.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(triggers, 3);
    }

    void badLineIsIgnored_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("a word") << QByteArray("one one\n");
        QTest::newRow("one number") << QByteArray("1\n");
        QTest::newRow("three numbers") << QByteArray("1 1 1\n");
        // 4294967297 is 2^32 + 1: cut to 32 bits it would read as the valid state 1.
        QTest::newRow("a state beyond int") << QByteArray("1 4294967297\n");
        QTest::newRow("a decimal comma") << QByteArray("1 1,0\n");
        QTest::newRow("an empty line") << QByteArray("\n");
        // The explicit length keeps the leading zero byte, which would otherwise end the literal
        // at once.
        QTest::newRow("bytes that are no text") << QByteArray("\x00\xff 1\n", 5);
        QTest::newRow("a valid line padded beyond the length kept")
            << QByteArray(300, ' ') + "1 1\n";
        // The write can finish only while the board keeps draining the FIFO, even as it discards
        // the line.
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

        // The bad line and the valid one come from two separate writers.
        QVERIFY(writeAsShellDoes(fifoPath, line));
        QVERIFY(writeAsShellDoes(fifoPath, "1 1\n"));
        QTRY_COMPARE_WITH_TIMEOUT(console.peek(), startUp + "Digital Input: 1 > State: 1\n", 30000);
        // Exactly one complaint, for the bad line; the valid line after it is printed.
        QCOMPARE(errors.peek(), ignoredLine);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(triggers, 1);
    }
};

QTEST_GUILESS_MAIN(VirtualBoardTest)
#include "VirtualBoardTest.moc"
