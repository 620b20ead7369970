// The text readers of tracking datagrams, run under a locale that writes "," as its decimal
// point: every case below must still read "." as the point.

#include "TrackingText.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Euler form (flags 0x11): x y z a b c, then lens, shifts, distortion, focus, spare, frames.
const QByteArray eulerText = "I7 11 1 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234";
// Matrix form (flags 0x10): three rows, column by column.
const QByteArray matrixText = "10 1 0 0 0 1 0 0 0 1 4.5 5 6 35 0 0 0 0 2 0 99";

bool parseParams(const QByteArray &text, vkxCameraParams &params) {
    return vkxParseParamsText(text.constData(), static_cast<std::size_t>(text.size()), &params);
}

bool parseConstants(const QByteArray &text, vkxCameraConstants &constants) {
    return vkxParseConstantsText(text.constData(), static_cast<std::size_t>(text.size()),
                                 &constants);
}

const double infinity = std::numeric_limits<double>::infinity();

} // namespace

class TrackingTextTest : public QObject {
    Q_OBJECT

    QTemporaryDir localeDir;

private slots:
    void initTestCase();
    void parameterText_data();
    void parameterText();
    void matrixFormFixesBottomRow();
    void failedReadLeavesRecordAlone();
    void constantsText_data();
    void constantsText();
    void skipTokensCounts_data();
    void skipTokensCounts();
    void neverReadsPastTheBody();
};

// Runs once before every other case, so the comma-point locale set here governs every test below.
// If the machine cannot switch to de_DE.UTF-8, a copy is compiled into localeDir. The last two
// checks confirm that both C formatting and Qt formatting really write "0,5"; without them the
// cases could pass under a "." locale and prove nothing.
void TrackingTextTest::initTestCase() {
    // Built here when the machine has no German locale compiled: needs only localedef and the
    // locale sources of the Debian package "locales".
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        // localeDir must exist before its path is handed to localedef as the output location.
        QVERIFY(localeDir.isValid());
        // The exit status of localedef is not checked here; the setlocale check below is what
        // shows whether the build worked.
        QProcess::execute("localedef",
                          {"-i", "de_DE", "-f", "UTF-8", "-c", localeDir.filePath("de_DE.UTF-8")});
        // glibc looks for compiled locales under LOCPATH, so this must be set before the second
        // setlocale call.
        qputenv("LOCPATH", QFile::encodeName(localeDir.path()));
        QVERIFY2(std::setlocale(LC_ALL, "de_DE.UTF-8"),
                 "cannot set de_DE.UTF-8 (install the package 'locales')");
    }
    // Sets Qt's default locale as well, so the C library and Qt both write a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    char written[16];
    std::snprintf(written, sizeof written, "%.1f", 0.5);
    QCOMPARE(QByteArray(written), QByteArray("0,5"));
    QCOMPARE(QLocale().toString(0.5), QString("0,5"));
}

// Failing rows stream only text and ok; parameterText returns before it fetches the other columns,
// so those rows need no values for them.
void TrackingTextTest::parameterText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("recordId");
    QTest::addColumn<uint>("flags");
    QTest::addColumn<double>("firstPose");
    QTest::addColumn<double>("lens");
    QTest::addColumn<uint>("frames");

    // Shared fields after the flags token, for rows that vary only the record number and flags
    // prefix.
    const QByteArray tail = " 1 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234";
    QTest::newRow("record number and flags")
        << eulerText << true << 7u << 0x11u << 1.0 << 50.5 << 1234u;
    // With a blank after "I", the token "I" no longer carries the number. Every later field shifts
    // by one token, and the read fails.
    QTest::newRow("blank after I shifts every field") << "I 7 11" + tail << false;
    QTest::newRow("whitespace before I") << " I7 11" + tail << false;
    // Without a leading "I" token, the first token is taken as flags and recordId stays 0. Leading
    // blanks and tabs are skipped.
    QTest::newRow("no record number, leading whitespace")
        << " \t11" + tail << true << 0u << 0x11u << 1.0 << 50.5 << 1234u;
    QTest::newRow("I without number") << "Ix 11" + tail << false;
    // Flags are read as hexadecimal whether or not they carry "0x", so "0x11" and "11" both give
    // 0x11.
    QTest::newRow("flags with 0x") << "0x11" + tail << true << 0u << 0x11u << 1.0 << 50.5 << 1234u;
    // Letters after the flags digits are accepted; contrast this with the lens row below, where
    // "50.5x" fails.
    QTest::newRow("flags followed by letters")
        << "11zz" + tail << true << 0u << 0x11u << 1.0 << 50.5 << 1234u;
    // The flags token "10" reads as 0x10, which selects the twelve-value matrix form. Lens then
    // comes from 35, the fourteenth token.
    QTest::newRow("flags are hexadecimal")
        << matrixText << true << 0u << 0x10u << 1.0 << 35.0 << 99u;
    QTest::newRow("frames with trailing letter")
        << eulerText + "x" << true << 7u << 0x11u << 1.0 << 50.5 << 1234u;
    QTest::newRow("lens with trailing letter")
        << QByteArray("I7 11 1 2 3 30 20 10 50.5x 0.25 -0.5 1e-3 2E+2 3.75 0 1234") << false;
    // The length passed in covers " junk 5", yet the zero byte ends the text, so the extra token
    // does not count as junk.
    QTest::newRow("text ends at zero byte")
        << eulerText + QByteArray("\0 junk 5", 8) << true << 7u << 0x11u << 1.0 << 50.5 << 1234u;
    // The zero byte lands inside "1234", so only "12" is read as the frame count.
    QTest::newRow("zero byte cuts the frames")
        << eulerText.left(eulerText.size() - 2) + QByteArray("\0"
                                                             "34",
                                                             3)
        << true << 7u << 0x11u << 1.0 << 50.5 << 12u;
    QTest::newRow("tab, CR and LF separate")
        << QByteArray("I7\t11\r\n1 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234\r\n") << true
        << 7u << 0x11u << 1.0 << 50.5 << 1234u;
    // Byte 0xA0 is not a separator, so "1\xA0" followed by "2" stays one malformed token.
    QTest::newRow("byte A0 does not separate")
        << QByteArray("I7 11 1\xA0"
                      "2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234")
        << false;
    // "1.5-2.5" is one token; a second number may not follow the first without whitespace between
    // them.
    QTest::newRow("numbers run together")
        << QByteArray("I7 11 1.5-2.5 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 "
                      "3.75 0 1234")
        << false;
    QTest::newRow("junk after frames") << eulerText + " 5" << false;
    QTest::newRow("frames missing") << eulerText.left(eulerText.size() - 5) << false;
    QTest::newRow("lone dot is no number")
        << QByteArray("I7 11 . 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 "
                      "0 1234")
        << false;
    // "1.", ".5", "-.5" and "+50.5" are all accepted; only the lone dot above is refused.
    QTest::newRow("dot forms") << QByteArray(
                                      "11 1. .5 -.5 30 20 10 +50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234")
                               << true << 0u << 0x11u << 1.0 << 50.5 << 1234u;
    // Only decimal digit forms count as numbers, so the words inf and nan and hexadecimal reals
    // all fail.
    QTest::newRow("infinity word is no number")
        << QByteArray("I7 11 inf 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234") << false;
    QTest::newRow("nan word is no number")
        << QByteArray("I7 11 1 2 3 30 20 10 nan 0.25 -0.5 1e-3 2E+2 3.75 0 1234") << false;
    QTest::newRow("hexadecimal real is no number")
        << QByteArray("I7 11 0x1p3 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234") << false;
    // Overflow is not an error: 1e999 gives +infinity, and -1e999 in the lens field gives
    // -infinity.
    QTest::newRow("real beyond double range is infinite")
        << QByteArray("I7 11 1e999 2 3 30 20 10 -1e999 0.25 -0.5 1e-3 2E+2 3.75 0 1234") << true
        << 7u << 0x11u << infinity << -infinity << 1234u;
    // Underflow reads as 0.0 rather than failing.
    QTest::newRow("real below double range is zero")
        << QByteArray("I7 11 0.001e-400 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234") << true
        << 7u << 0x11u << 0.0 << 50.5 << 1234u;
    // An exponent with more digits than any integer type holds still yields infinity and no
    // failure.
    QTest::newRow("huge exponent digits")
        << QByteArray(
               "I7 11 1e99999999999999999999 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1234")
        << true << 7u << 0x11u << infinity << 50.5 << 1234u;
    // A trailing "e" with no digits ends the number, so the frame field "1e" gives 1.
    QTest::newRow("bare exponent letter ends the number")
        << QByteArray("I7 11 1 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 1e") << true << 7u
        << 0x11u << 1.0 << 50.5 << 1u;
    // Unsigned fields clamp at 4294967295, both for the record number and for frames.
    QTest::newRow("frames beyond 32 bits saturate")
        << QByteArray("I99999999999 11 1 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 3.75 0 99999999999")
        << true << 4294967295u << 0x11u << 1.0 << 50.5 << 4294967295u;
    // Negative values wrap modulo 2^32: -1 gives 4294967295 and -2 gives 4294967294.
    QTest::newRow("negative frames wrap")
        << QByteArray("I-1 11 1 2 3 30 20 10 50.5 0.25 -0.5 1e-3 2E+2 "
                      "3.75 0 -2")
        << true << 4294967295u << 0x11u << 1.0 << 50.5 << 4294967294u;
    // 0x1FFFFFFFFF exceeds 32 bits and clamps to 0xFFFFFFFF.
    QTest::newRow("flags beyond 32 bits saturate")
        << "1FFFFFFFFF" + tail << true << 0u << 0xFFFFFFFFu << 1.0 << 50.5 << 1234u;
    QTest::newRow("empty text") << QByteArray() << false;
    QTest::newRow("only whitespace") << QByteArray(" \n ") << false;
}

// Checks a sample of fields on success: record number, flags, first pose value, lens and frames.
void TrackingTextTest::parameterText() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    vkxCameraParams params{};
    QCOMPARE(parseParams(text, params), ok);
    if (!ok)
        return;
    QFETCH(uint, recordId);
    QFETCH(uint, flags);
    QFETCH(double, firstPose);
    QFETCH(double, lens);
    QFETCH(uint, frames);
    QCOMPARE(params.recordId, recordId);
    QCOMPARE(params.modeFlags, flags);
    QCOMPARE(params.poseValues[0], firstPose);
    QCOMPARE(params.lensValue, lens);
    QCOMPARE(params.timecodeFrames, frames);
}

// Filling the record with 0xAB shows any byte the parser leaves unwritten. The twelve matrix
// values fill a 4x4 column by column, three per column, and each column gets a fourth element. For
// example, tokens 1 0 0 become elements 0 to 2, element 3 becomes 0, and the last column 4.5 5 6
// ends with 1.
void TrackingTextTest::matrixFormFixesBottomRow() {
    vkxCameraParams params;
    std::memset(&params, 0xAB, sizeof params);
    QVERIFY(parseParams(matrixText, params));
    const double expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4.5, 5, 6, 1};
    for (int k = 0; k < 16; ++k)
        QCOMPARE(params.poseValues[k], expected[k]);
    QCOMPARE(params.timecodeFrames, 99u);
    // The padding field is zeroed even though it started as 0xAB bytes.
    QCOMPARE(params.padding, 0u);

    // The six-value form leaves the ten other elements at zero.
    QVERIFY(parseParams(eulerText, params));
    const double euler[6] = {1, 2, 3, 30, 20, 10};
    for (int k = 0; k < 16; ++k)
        QCOMPARE(params.poseValues[k], k < 6 ? euler[k] : 0.0);
    QCOMPARE(params.centerShiftX, 0.25);
    QCOMPARE(params.centerShiftY, -0.5);
    QCOMPARE(params.distortionK1, 1e-3);
    // "2E+2" is read as 200, with a capital E and a sign in the exponent.
    QCOMPARE(params.distortionK2, 200.0);
    QCOMPARE(params.focusDistance, 3.75);
}

// A failed read must leave every byte of the record as it was. Both readers are checked from a
// 0x5A fill.
void TrackingTextTest::failedReadLeavesRecordAlone() {
    vkxCameraParams params;
    std::memset(&params, 0x5A, sizeof params);
    vkxCameraParams before = params;
    QVERIFY(!parseParams(eulerText + " junk", params));
    QCOMPARE(std::memcmp(&params, &before, sizeof params), 0);

    vkxCameraConstants constants;
    std::memset(&constants, 0x5A, sizeof constants);
    const vkxCameraConstants constantsBefore = constants;
    // Nine fields where ten are needed.
    QVERIFY(!parseConstants("1920 1080 0 0 0 0 36 24 0", constants));
    QCOMPARE(std::memcmp(&constants, &constantsBefore, sizeof constants), 0);
}

// Constants text holds ten fields after an optional "I" record number: width, height, four more
// values, sensor width, sensor height, then two more.
void TrackingTextTest::constantsText_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<uint>("recordId");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("sensorWidth");
    QTest::addColumn<double>("sensorHeight");

    QTest::newRow("plain") << QByteArray("1920 1080 0 0 0 0 36 24 0 0") << true << 0u << 1920
                           << 1080 << 36.0 << 24.0;
    QTest::newRow("record number") << QByteArray("I3 1920 1080 1 2 3 4 36.5 24.25 7 8\n") << true
                                   << 3u << 1920 << 1080 << 36.5 << 24.25;
    // Integer fields accept C prefixes: 0x780 is 1920, and 0640 is octal, so 416.
    QTest::newRow("octal and hexadecimal")
        << QByteArray("0x780 0640 0 0 0 0 36 24 0 0") << true << 0u << 1920 << 416 << 36.0 << 24.0;
    // Real fields are decimal only: "010" reads as 10 and not as octal, while "0x10" fails.
    QTest::newRow("reals stay decimal") << QByteArray("1 1 0 0 0 0 010 0x10 0 0") << false;
    QTest::newRow("reals with leading zero")
        << QByteArray("1 1 0 0 0 0 010 08 0 0") << true << 0u << 1 << 1 << 10.0 << 8.0;
    // "08" converts as two fields (0, then 8) but skips as one token: every field shifts.
    QTest::newRow("octal stops at 8 and shifts fields")
        << QByteArray("08 1080 0 0 0 0 36 24 0 0") << true << 0u << 0 << 8 << 0.0 << 36.0;
    // Signs combine with prefixes: -0x10 gives -16.
    QTest::newRow("negative") << QByteArray("-1920 -0x10 0 0 0 0 -36 24 0 0") << true << 0u << -1920
                              << -16 << -36.0 << 24.0;
    // Signed fields clamp to the 32-bit limits instead of failing.
    QTest::newRow("beyond 32 bits saturates")
        << QByteArray("99999999999 -99999999999 0 0 0 0 36 24 0 0") << true << 0u << 2147483647
        << int(-2147483648LL) << 36.0 << 24.0;
    QTest::newRow("limits exactly")
        << QByteArray("2147483647 -2147483648 0 0 0 0 36 24 0 0") << true << 0u << 2147483647
        << int(-2147483648LL) << 36.0 << 24.0;
    // Letters after the last real are tolerated, as the frame count is in the parameter text.
    QTest::newRow("trailing letters on last real") << QByteArray("1920 1080 0 0 0 0 36 24 0 0mm")
                                                   << true << 0u << 1920 << 1080 << 36.0 << 24.0;
    // "0x" with no hex digits is not a number.
    QTest::newRow("0x without digits") << QByteArray("0x 1080 0 0 0 0 36 24 0 0") << false;
    QTest::newRow("nine fields") << QByteArray("1920 1080 0 0 0 0 36 24 0") << false;
    QTest::newRow("eleven fields") << QByteArray("1920 1080 0 0 0 0 36 24 0 0 0") << false;
    // A comma is never a decimal point, even under this locale: "36,5" fails.
    QTest::newRow("comma as decimal point") << QByteArray("1920 1080 0 0 0 0 36,5 24 0 0") << false;
}

void TrackingTextTest::constantsText() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    vkxCameraConstants constants{};
    QCOMPARE(parseConstants(text, constants), ok);
    if (!ok)
        return;
    QFETCH(uint, recordId);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, sensorWidth);
    QFETCH(double, sensorHeight);
    QCOMPARE(constants.recordId, recordId);
    QCOMPARE(constants.imageWidth, width);
    QCOMPARE(constants.imageHeight, height);
    QCOMPARE(constants.sensorWidth, sensorWidth);
    QCOMPARE(constants.sensorHeight, sensorHeight);
}

// stopsAt is the cursor offset after the call.
void TrackingTextTest::skipTokensCounts_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("stopsAt");

    // The cursor stops right after the last token skipped (offset 6, just past "c"), not on the
    // whitespace that follows.
    QTest::newRow("two tokens") << QByteArray("  ab\tc  d") << 2 << true << 6;
    QTest::newRow("token ending at the end counts") << QByteArray(" ab cd") << 2 << true << 6;
    // When too few tokens exist, the result is false and the cursor is left at the end of the
    // text.
    QTest::newRow("too few") << QByteArray("ab  ") << 2 << false << 4;
    QTest::newRow("empty") << QByteArray() << 1 << false << 0;
    // A count of zero returns true and does not even skip leading whitespace.
    QTest::newRow("none asked") << QByteArray(" ab") << 0 << true << 0;
    // Bytes 0x80 and 0xA0 count as token characters, so the token ends at offset 2.
    QTest::newRow("high bytes are token characters") << QByteArray("\x80\xA0 x") << 1 << true << 2;
}

void TrackingTextTest::skipTokensCounts() {
    QFETCH(QByteArray, text);
    QFETCH(int, count);
    QFETCH(bool, found);
    QFETCH(int, stopsAt);
    TextCursor cursor{text.constData(), text.constData() + text.size()};
    QCOMPARE(skipTokens(cursor, count), found);
    QCOMPARE(int(cursor.next - text.constData()), stopsAt);
}

// Every prefix of a valid text is read within its own bytes (the sanitizer build sees any
// overrun, since each lies alone in a buffer of its size), and a prefix is well formed exactly
// when it still holds a digit of the frame count, the last field.
void TrackingTextTest::neverReadsPastTheBody() {
    // Offset of the first digit of "1234". A prefix of length framesAt+2 ends in "12" and must
    // give frames 12.
    const int framesAt = eulerText.lastIndexOf(' ') + 1;
    for (int length = 0; length <= eulerText.size(); ++length) {
        // Each prefix gets its own exact-size buffer, with no terminating zero after it.
        std::vector<char> body(eulerText.constData(), eulerText.constData() + length);
        vkxCameraParams params{};
        const bool ok = vkxParseParamsText(body.data(), body.size(), &params);
        QCOMPARE(ok, length > framesAt);
        if (ok)
            QCOMPARE(params.timecodeFrames, eulerText.mid(framesAt, length - framesAt).toUInt());
    }
    const QByteArray constantsText = "I3 0x780 0640 0 0 0 0 36 24 0 1.5";
    for (int length = 0; length <= constantsText.size(); ++length) {
        std::vector<char> body(constantsText.constData(), constantsText.constData() + length);
        vkxCameraConstants constants{};
        const bool ok = vkxParseConstantsText(body.data(), body.size(), &constants);
        // The full text is 33 bytes, so only prefixes of 31 bytes or more still hold the tenth
        // field; a prefix of 30 bytes ends in a blank and lacks it.
        QCOMPARE(ok, length >= constantsText.size() - 2); // "1" or "1." or "1.5"
    }
}

// Runs the tests without a GUI application. The moc include provides the Q_OBJECT code for a class
// declared in a .cpp file.
QTEST_GUILESS_MAIN(TrackingTextTest)
#include "TrackingTextTest.moc"
