// A console line leaves in one write. Standard output is turned into an unbuffered stream over a
// datagram socket, so every write the stream makes arrives as a datagram of its own.

#include "ConsoleLine.h"

#include <QtTest>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Redirects standard output into one end of a datagram socket pair for its lifetime and collects
// what reaches the other end. With the stream made unbuffered, each write the stream makes becomes
// one datagram, so the list finish() returns has one entry per write.
class WritesToStdout {
public:
    WritesToStdout() {
        // Pushes out anything already buffered, so output from before the redirection does not
        // land in the socket.
        std::fflush(stdout);
        ends[0] = ends[1] = -1;
        // If the pair cannot be made, savedFd stays -1, standard output is left as it was, and
        // ready() reports false.
        if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0)
            return;
        savedFd = ::dup(STDOUT_FILENO);
        ::dup2(ends[0], STDOUT_FILENO);
        // Without buffering, every stdio call reaches the descriptor as writes of its own, so a
        // line assembled over several calls would arrive as several datagrams.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    ~WritesToStdout() { finish(); }
    WritesToStdout(const WritesToStdout &) = delete;
    WritesToStdout &operator=(const WritesToStdout &) = delete;

    bool ready() const { return savedFd >= 0; }

    // Puts standard output back (line-buffered, as for a terminal) and answers each write made.
    QList<QByteArray> finish() {
        QList<QByteArray> writes;
        if (savedFd < 0)
            return writes;
        std::fflush(stdout);
        ::dup2(savedFd, STDOUT_FILENO);
        ::close(savedFd);
        savedFd = -1;
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        ::close(ends[0]);
        // A datagram longer than this buffer would be cut to its size.
        char buffer[4096];
        for (;;) {
            // The loop stops at the first recv that fails, which with MSG_DONTWAIT includes
            // finding the queue empty.
            const auto length = ::recv(ends[1], buffer, sizeof buffer, MSG_DONTWAIT);
            if (length < 0)
                break;
            writes << QByteArray(buffer, int(length));
        }
        ::close(ends[1]);
        return writes;
    }

private:
    int ends[2];
    // -1 both before a successful redirection and after finish(), which keeps the destructor's
    // call to finish() from restoring twice.
    int savedFd = -1;
};

} // namespace

class ConsoleLineTest : public QObject {
    Q_OBJECT

private slots:
    void oneWritePerLine_data();
    void oneWritePerLine();
};

void ConsoleLineTest::oneWritePerLine_data() {
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<quint64>("times");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("a line once") << QByteArray("vkxNetOpen: ") << QByteArray("Operation failed !")
                                 << quint64(1) << QByteArray("vkxNetOpen: Operation failed !\n");
    // The largest quint64, so the count must be printed in full, all twenty digits.
    QTest::newRow("a line standing for many")
        << QByteArray("vkxNetReadParams: ") << QByteArray("Invalid version !")
        << quint64(18446744073709551615u)
        << QByteArray("vkxNetReadParams: Invalid version ! (repeated 18446744073709551615 "
                      "times)\n");
}

void ConsoleLineTest::oneWritePerLine() {
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, text);
    QFETCH(quint64, times);
    QFETCH(QByteArray, line);
    WritesToStdout console;
    QVERIFY(console.ready());
    // Printed twice: the comparison expects exactly two datagrams, so a line split across writes,
    // or two lines merged into one write, fails it.
    printConsoleLine(prefix.constData(), text.constData(), times);
    printConsoleLine(prefix.constData(), text.constData(), times);
    QCOMPARE(console.finish(), (QList<QByteArray>{line, line}));
}

QTEST_GUILESS_MAIN(ConsoleLineTest)
#include "ConsoleLineTest.moc"
