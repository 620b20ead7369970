// The virtual board's line reader on its own: which lines are input changes, and how bytes that
// arrive in pieces become lines.

#include "InputLineReader.h"

#include <QtTest>
#include <limits>

namespace {

// A piece that stands for the writer's close instead of bytes.
const QByteArray writerCloses;

// Each line the reader finished: "index state" for a change, "ignored" for anything else.
QStringList linesRead(InputLineReader &reader, const QList<QByteArray> &pieces) {
    QStringList lines;
    // Runs once for each finished line, with nullopt for a line that is not an input change, so
    // the list follows the order in which the reader finished lines.
    const auto onLine = [&](const std::optional<InputChange> &change) {
        lines << (change ? QString("%1 %2").arg(change->index).arg(change->state)
                         : QString("ignored"));
    };
    for (const QByteArray &piece : pieces) {
        // Only the default-constructed writerCloses is null. A literal "" is empty but not null,
        // so it is fed as zero bytes rather than taken as a close.
        if (piece.isNull())
            reader.endOfInput(onLine);
        else
            reader.feed(std::string_view(piece.constData(), std::size_t(piece.size())), onLine);
    }
    return lines;
}

} // namespace

class InputLineReaderTest : public QObject {
    Q_OBJECT

private slots:
    // Invalid rows carry 0 0 only to fill the columns; parse fetches index and state only for
    // valid rows.
    void parse_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("state");
        const int most = std::numeric_limits<int>::max();
        const int least = std::numeric_limits<int>::min();

        QTest::newRow("two integers") << QByteArray("1 1") << true << 1 << 1;
        QTest::newRow("blanks and tabs around and between")
            << QByteArray(" \t3 \t 0\t ") << true << 3 << 0;
        // A carriage return is accepted only as the last byte; the row "carriage return inside"
        // refuses one between the numbers.
        QTest::newRow("carriage return before the line end")
            << QByteArray("2 1\r") << true << 2 << 1;
        QTest::newRow("negative numbers") << QByteArray("-1 -5") << true << -1 << -5;
        // Both int limits parse exactly, while the two rows one step beyond them are refused, so
        // overflow makes the line invalid instead of wrapping.
        QTest::newRow("the limits of int")
            << QByteArray("2147483647 -2147483648") << true << most << least;
        QTest::newRow("leading zeros") << QByteArray("007 01") << true << 7 << 1;

        QTest::newRow("empty") << QByteArray("") << false << 0 << 0;
        QTest::newRow("blanks only") << QByteArray("  \t") << false << 0 << 0;
        QTest::newRow("one integer") << QByteArray("1") << false << 0 << 0;
        QTest::newRow("one integer and a blank") << QByteArray("1 ") << false << 0 << 0;
        QTest::newRow("three integers") << QByteArray("1 1 1") << false << 0 << 0;
        QTest::newRow("no separator") << QByteArray("11") << false << 0 << 0;
        QTest::newRow("comma separator") << QByteArray("1,1") << false << 0 << 0;
        QTest::newRow("word") << QByteArray("on off") << false << 0 << 0;
        // A minus sign is accepted but a plus sign is not.
        QTest::newRow("plus sign") << QByteArray("+1 1") << false << 0 << 0;
        QTest::newRow("decimal point") << QByteArray("1 1.0") << false << 0 << 0;
        QTest::newRow("hexadecimal") << QByteArray("0x1 1") << false << 0 << 0;
        QTest::newRow("one beyond the largest int")
            << QByteArray("2147483648 1") << false << 0 << 0;
        QTest::newRow("one below the smallest int")
            << QByteArray("1 -2147483649") << false << 0 << 0;
        // The explicit length of 4 keeps the zero byte; without it the array would end at the
        // zero, leaving just "1".
        QTest::newRow("zero byte inside") << QByteArray("1\0 1", 4) << false << 0 << 0;
        QTest::newRow("carriage return inside") << QByteArray("1\r1") << false << 0 << 0;
        QTest::newRow("trailing text") << QByteArray("1 1x") << false << 0 << 0;
    }

    void parse() {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const std::optional<InputChange> change =
            parseInputLine(std::string_view(line.constData(), std::size_t(line.size())));
        QCOMPARE(change.has_value(), valid);
        if (valid) {
            QFETCH(int, index);
            QFETCH(int, state);
            QCOMPARE(change->index, index);
            QCOMPARE(change->state, state);
        }
    }

    void pieces_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("lines");
        // Adding "1 1" to these blanks gives exactly maxLineLength bytes before the newline, the
        // longest line kept; one more leading blank makes the line overlong.
        const QByteArray longest(InputLineReader::maxLineLength - 3, ' ');

        QTest::newRow("several lines at once")
            << QList<QByteArray>{"1 1\n2 0\nx\n"} << QStringList{"1 1", "2 0", "ignored"};
        // The pieces join to "12 1": bytes carry over between feeds, and an empty piece changes
        // nothing.
        QTest::newRow("a line in pieces")
            << QList<QByteArray>{"1", "2 ", "", "1", "\n"} << QStringList{"12 1"};
        // "3 1" has no newline, so it produces no call.
        QTest::newRow("an unfinished line waits")
            << QList<QByteArray>{"1 1\n3 1"} << QStringList{"1 1"};
        QTest::newRow("the longest line kept")
            << QList<QByteArray>{longest + "1 1\n"} << QStringList{"1 1"};
        QTest::newRow("one byte longer is refused, the next line read")
            << QList<QByteArray>{" " + longest + "1 1\n1 0\n"} << QStringList{"ignored", "1 0"};
        // 5400 bytes split over three pieces still yield a single refusal, and the line after the
        // newline is read normally.
        QTest::newRow("an overlong line refused once however many pieces")
            << QList<QByteArray>{QByteArray(200, '1'), QByteArray(200, '1'), QByteArray(5000, ' '),
                                 "\n4 1\n"}
            << QStringList{"ignored", "4 1"};
        // The close reports the unfinished "2" as refused and discards it, so the next "1 1" is
        // not appended to it.
        QTest::newRow("a writer's close refuses its unfinished line, the next writer's line alone")
            << QList<QByteArray>{"1 1\n2", writerCloses, "1 1\n"}
            << QStringList{"1 1", "ignored", "1 1"};
        // With nothing buffered, a close reports nothing, and a second close reports nothing too.
        QTest::newRow("a close after a finished line reports nothing")
            << QList<QByteArray>{"1 1\n", writerCloses, writerCloses} << QStringList{"1 1"};
        QTest::newRow("a close refuses an overlong unfinished line once")
            << QList<QByteArray>{QByteArray(300, '1'), writerCloses, "3 0\n"}
            << QStringList{"ignored", "3 0"};
    }

    void pieces() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, lines);
        // A fresh reader per row keeps buffered bytes from leaking between rows.
        InputLineReader reader;
        QCOMPARE(linesRead(reader, pieces), lines);
    }
};

QTEST_GUILESS_MAIN(InputLineReaderTest)
#include "InputLineReaderTest.moc"
