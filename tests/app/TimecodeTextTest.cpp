// The time-code text and the file-name rule as free functions, whatever the locale.

#include "TimecodeText.h"
#include "FileNameRule.h"

#include <QLocale>
#include <QtTest>

// Two data-driven tests, each row fed by its _data method through QFETCH; the German default
// locale set in initTestCase stays in force for every row, so any locale-aware number formatting
// would show up as a wrong digit or separator.
class TimecodeTextTest : public QObject {
    Q_OBJECT

private slots:
    // A comma locale must not reach the digits.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    void formatTimecodeText_data();
    void formatTimecodeText();
    void fileNamePieces_data();
    void fileNamePieces();
};

// The frame field is two digits up to a rate of 100 and three at 120, and a count needing more
// digits than that is written in full rather than cut, as the 1001 row shows.
void TimecodeTextTest::formatTimecodeText_data() {
    QTest::addColumn<quint32>("rate");
    QTest::addColumn<quint32>("count");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 50u << 0u << ":"
                          << "00:00:00:00";
    // 24 * 3600 * 50 = 4,320,000 frames is one whole day at 50 fps, so one less is the day's last
    // frame and the full count shows hours taken modulo 24.
    QTest::newRow("last frame of a day") << 50u << 24u * 3600 * 50 - 1 << ":"
                                         << "23:59:59:49";
    QTest::newRow("hours wrap at 24") << 50u << 24u * 3600 * 50 << ":"
                                      << "00:00:00:00";
    QTest::newRow("last frame of a day at 60") << 60u << 24u * 3600 * 60 - 1 << ":"
                                               << "23:59:59:59";
    // Worked: 90061 frames at 25 fps are 3602 s and 11 frames, and 3602 s are 1 h, 0 min, 2 s.
    QTest::newRow("every field") << 25u << 90061u << ":"
                                 << "01:00:02:11";
    QTest::newRow("file-name separator") << 25u << 90061u << "."
                                         << "01.00.02.11";
    QTest::newRow("last frame of a second at 30") << 30u << 29u << ":"
                                                  << "00:00:00:29";
    // At 30 the count runs plainly, so frame 30 is exactly one second with no frame numbers
    // skipped.
    QTest::newRow("no drop-frame numbering at 30") << 30u << 30u << ":"
                                                   << "00:00:01:00";
    QTest::newRow("two frame digits at exactly 100") << 100u << 99u << ":"
                                                     << "00:00:00:99";
    QTest::newRow("three frame digits above 100") << 120u << 125u << ":"
                                                  << "00:00:01:005";
    QTest::newRow("wider frames written whole") << 1001u << 1000u << ":"
                                                << "00:00:00:1000";
    // 0xFFFFFFFF is 4294967295 frames: 171798691 s and 20 frames, which is 47721 h 51 min 31 s,
    // and 47721 mod 24 leaves 9.
    QTest::newRow("stored -1 reads unsigned") << 25u << 0xFFFFFFFFu << ":"
                                              << "09:51:31:20";
    QTest::newRow("separator inserted unchanged") << 25u << 90061u << " - "
                                                  << "01 - 00 - 02 - 11";
}

void TimecodeTextTest::formatTimecodeText() {
    QFETCH(quint32, rate);
    QFETCH(quint32, count);
    QFETCH(QString, separator);
    QFETCH(QString, text);
    // Arguments go count first, then rate, the reverse of the column order.
    QCOMPARE(formatTimecode(count, rate, separator), text);
}

// Columns follow ruledFileName's arguments; the time-code piece carries its own trailing
// underscore, while the function adds the underscore before the take id.
void TimecodeTextTest::fileNamePieces_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("timecodes");
    QTest::addColumn<QString>("takeName");
    QTest::addColumn<QString>("takeId");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");

    // The name is the folder, then a slash only when the folder is non-empty and does not already
    // end in '/', then time codes, take name, '_', id and extension.
    QTest::newRow("folder gets its slash") << "C:/temp"
                                           << ""
                                           << "Take"
                                           << "0"
                                           << ".fbx"
                                           << "C:/temp/Take_0.fbx";
    QTest::newRow("folder with its slash") << "C:/temp/"
                                           << ""
                                           << "Take"
                                           << "0"
                                           << ".fbx"
                                           << "C:/temp/Take_0.fbx";
    QTest::newRow("lone slash") << "/"
                                << ""
                                << "Take"
                                << "0"
                                << ".fbx"
                                << "/Take_0.fbx";
    // An empty folder gets no slash, so the result is a bare relative name.
    QTest::newRow("empty folder is relative") << ""
                                              << "00.00.04.49_"
                                              << "Take"
                                              << "3"
                                              << ".fbx"
                                              << "00.00.04.49_Take_3.fbx";
    // Only '/' counts as a separator: a trailing backslash or blank is neither stripped nor
    // accepted, so a slash is still appended after it.
    QTest::newRow("backslash kept, slash added") << "C:\\temp\\"
                                                 << ""
                                                 << "Take"
                                                 << "0"
                                                 << ".fbx"
                                                 << "C:\\temp\\/Take_0.fbx";
    QTest::newRow("trailing blank kept") << "C:/temp/ "
                                         << ""
                                         << "Take"
                                         << "0"
                                         << ".fbx"
                                         << "C:/temp/ /Take_0.fbx";
    // An empty take name still leaves the underscore before the id.
    QTest::newRow("empty take name") << "C:/temp/"
                                     << ""
                                     << ""
                                     << "0"
                                     << ".fbx"
                                     << "C:/temp/_0.fbx";
    QTest::newRow("two time codes, still image") << "/data"
                                                 << "10.00.00.00_10.00.05.12_"
                                                 << "Take"
                                                 << "100000"
                                                 << ".jpg"
                                                 << "/data/10.00.00.00_10.00.05.12_Take_100000.jpg";
}

void TimecodeTextTest::fileNamePieces() {
    QFETCH(QString, folder);
    QFETCH(QString, timecodes);
    QFETCH(QString, takeName);
    QFETCH(QString, takeId);
    QFETCH(QString, extension);
    QFETCH(QString, name);
    QCOMPARE(ruledFileName(folder, timecodes, takeName, takeId, extension), name);
}

// The tested functions are called directly, so no application object is created.
QTEST_APPLESS_MAIN(TimecodeTextTest)
#include "TimecodeTextTest.moc"
