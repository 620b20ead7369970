// The binary encoding byte for byte: header, record headers with absolute
// EndOffsets, null records, footer and its alignment.

#include "FbxTestReader.h"
#include "format/FbxBinaryEncoder.h"
#include "format/FbxFileId.h"

#include <QtTest>

#include <sstream>

Q_DECLARE_METATYPE(fbx::Record)

namespace {

// Four bytes, least significant first: u32(7400) gives E8 1C 00 00.
QByteArray u32(quint32 value) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray zeros(int count) {
    return QByteArray(count, '\0');
}

// Encodes the records as a whole binary file with the given footer id and returns its bytes.
QByteArray encode(const std::vector<fbx::Record> &records, const std::string &footerId) {
    std::vector<const fbx::Record *> pointers;
    for (const fbx::Record &record : records)
        pointers.push_back(&record);
    std::ostringstream out;
    fbx::writeBinaryFile(pointers, footerId, out);
    const std::string bytes = out.str();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

// Sixteen readable bytes, so the footer id is easy to spot in a hex comparison.
const std::string kFooterId = "0123456789ABCDEF";

} // namespace

class FbxBinaryLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void wholeFileWithOneEmptyBlock();
    void recordLayout_data();
    void recordLayout();
    void footerAlignment_data();
    void footerAlignment();
    void fileIdsFollowTheCreationTime_data();
    void fileIdsFollowTheCreationTime();
};

// Checks every byte of a file that holds one empty block; the bracketed ranges are absolute
// offsets.
void FbxBinaryLayoutTest::wholeFileWithOneEmptyBlock() {
    const QByteArray file = encode({fbx::Record("Empty", {}, true)}, kFooterId);

    QByteArray expected;
    expected += QByteArray("Kaydara FBX Binary  ", 20); // [0:20) magic
    expected += QByteArray("\x00\x1A\x00", 3);          // [20:23) NUL, 0x1A, little-endian
    expected += u32(7400);                              // [23:27) version
    // 58 = 27 for the file header + 12 for the three counts + 6 for the length-prefixed name + 13
    // for the null record that closes the block.
    expected += u32(58);                                // [27:31) EndOffset, absolute
    expected += u32(0);                                 // [31:35) NumProperties
    expected += u32(0);                                 // [35:39) PropertyListLen
    expected += QByteArray("\x05"
                           "Empty",
                           6);                        // [39:45) name
    expected += zeros(13);                            // [45:58) the block's null record
    expected += zeros(13);                            // [58:71) end of the top level
    expected += QByteArray::fromStdString(kFooterId); // [71:87) footer id
    // The footer id ends at 87, and 9 zeros reach 96, the next multiple of 16.
    expected += zeros(9);                             // [87:96) padding to 16
    expected += zeros(4);                             // [96:100)
    expected += u32(7400);                            // [100:104) version again
    expected += zeros(120);                           // [104:224)
    expected += QByteArray::fromHex("F85A8C6ADEF5D97EECE90CE3758F290B"); // [224:240) magic
    QCOMPARE(file.toHex(' '), expected.toHex(' '));

    std::string error;
    // The test reader must parse the same bytes back, with one top-level block and the version and
    // footer id intact.
    const auto read = fbxtest::parseFbx(file.toStdString(), &error);
    QVERIFY2(read, error.c_str());
    QCOMPARE(read->version, 7400);
    QCOMPARE(read->footerId, kFooterId);
    QCOMPARE(read->records.size(), std::size_t(1));
    QVERIFY(read->records[0].block);
}

// Each row gives the bytes that a lone record occupies right after the 27-byte file header.
void FbxBinaryLayoutTest::recordLayout_data() {
    QTest::addColumn<fbx::Record>("record");
    QTest::addColumn<QByteArray>("expected"); // the record's bytes, written at offset 27

    // 63 = 27 + 12 + 11 for the name + 13 for the closing null record.
    QTest::newRow("empty block gets a null record") << fbx::Record("References", {}, true)
                                                    << u32(63) + u32(0) + u32(0) +
                                                           QByteArray("\x0A"
                                                                      "References",
                                                                      11) +
                                                           zeros(13);
    // 50 = 27 + 12 + 6 + 5, the property being the type code plus a four-byte integer; a record
    // that is not a block gets no null record.
    QTest::newRow("value record has no nested list") << fbx::Record("Count", {std::int32_t(1)})
                                                     << u32(50) + u32(1) + u32(5) +
                                                            QByteArray("\x05"
                                                                       "Count",
                                                                       6) +
                                                            QByteArray("I", 1) + u32(1);
    // PropertyListLen 29 = 1 for the type code + 4 each for count, encoding and byte length + 16
    // for two int64 values, and 27 + 12 + 8 + 29 = 76.
    QTest::newRow("array record has no nested list")
        << fbx::Record("KeyTime", {std::vector<std::int64_t>{0, 46186158000}})
        << u32(76) + u32(1) + u32(29) +
               QByteArray("\x07"
                          "KeyTime",
                          8) +
               QByteArray("l", 1) + u32(2) + u32(0) + u32(16) + // count, raw, byte length
               QByteArray::fromHex("0000000000000000") + QByteArray::fromHex("B0D7E8C00A000000");
    // The child starts at 45 and ends at 45 + 12 + 8 + 6 = 71; the block's null record then runs
    // to 84, the parent's EndOffset.
    fbx::Record takes("Takes", {}, true);
    takes.add(fbx::Record("Current", {std::string("T")}));
    QTest::newRow("nested block ends at absolute offsets")
        << takes
        << u32(84) + u32(0) + u32(0) +
               QByteArray("\x05"
                          "Takes",
                          6) + // [27:45)
               u32(71) +
               u32(1) + u32(6) +
               QByteArray("\x07"
                          "Current",
                          8) + // [45:65)
               QByteArray("S", 1) +
               u32(1) + QByteArray("T") + zeros(13); // [65:84)
    // Binary puts the name first and the class second, joined by the two separator bytes shown,
    // ten bytes in all.
    QTest::newRow("object name joins name and class")
        << fbx::Record("Model", {fbx::ObjectName{"Cam", "Model"}})
        << u32(27 + 13 + 5 + 15) + u32(1) + u32(15) +
               QByteArray("\x05"
                          "Model",
                          6) +
               QByteArray("S", 1) + u32(10) + QByteArray("Cam\x00\x01Model", 10);
}

// Beyond matching the bytes, binaryRecordSize must predict the same length and the file must still
// parse.
void FbxBinaryLayoutTest::recordLayout() {
    QFETCH(fbx::Record, record);
    QFETCH(QByteArray, expected);

    const QByteArray file = encode({record}, kFooterId);
    QCOMPARE(file.mid(27, expected.size()).toHex(' '), expected.toHex(' '));
    // The top level's null record follows at once.
    QCOMPARE(file.mid(27 + expected.size(), 13), zeros(13));
    QCOMPARE(fbx::binaryRecordSize(record), std::uint64_t(expected.size()));

    std::string error;
    QVERIFY2(fbxtest::parseFbx(file.toStdString(), &error), error.c_str());
}

void FbxBinaryLayoutTest::footerAlignment_data() {
    // A record "A" holding one string of `length` bytes ends the top level at
    // 27 + 19 + length + 13; the footer id takes 16 more.
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("padding");
    // With length 0 the footer id spans 59 to 75, and five zeros reach 80. With length 5 it
    // already ends at 80 and takes a full 16, so the padding runs from 1 to 16 and is never 0.
    QTest::newRow("empty string") << 0 << 5;
    QTest::newRow("one byte short of a multiple of 16") << 4 << 1;
    QTest::newRow("already aligned gets a full 16") << 5 << 16;
    QTest::newRow("one byte past a multiple of 16") << 6 << 15;
    QTest::newRow("long string") << 1000 << 13;
}

void FbxBinaryLayoutTest::footerAlignment() {
    QFETCH(int, length);
    QFETCH(int, padding);

    const QByteArray file =
        encode({fbx::Record("A", {std::string(static_cast<std::size_t>(length), 'x')})}, kFooterId);
    const int footerStart = 27 + 19 + length + 13;
    QCOMPARE(file.mid(footerStart, 16), QByteArray::fromStdString(kFooterId));
    // 144 = four zeros + the repeated version + 120 zeros + the 16-byte closing magic.
    QCOMPARE(file.size(), footerStart + 16 + padding + 144);
    QCOMPARE(file.size() % 16, 0);
    // The padding and the four zeros after it form one run of zero bytes.
    QCOMPARE(file.mid(footerStart + 16, padding + 4), zeros(padding + 4));
    QCOMPARE(file.mid(footerStart + 16 + padding + 4, 4), u32(7400));

    std::string error;
    QVERIFY2(fbxtest::parseFbx(file.toStdString(), &error), error.c_str());
}

// Both ids depend only on the creation time text; each row pairs a stamp with the bytes expected
// for it.
void FbxBinaryLayoutTest::fileIdsFollowTheCreationTime_data() {
    QTest::addColumn<QString>("creationTime");
    QTest::addColumn<QByteArray>("fileId");
    QTest::addColumn<QByteArray>("footerId");
    QTest::newRow("fixed stamp of other exporters")
        << "1970-01-01 10:00:00:000" << QByteArray::fromHex("28B32AEBB624CCC2BFC8B02AA92BFCF1")
        << QByteArray::fromHex("FABCAB09D0C8D466B176FB831CF7267E");
    // This stamp is the one sampleInfo uses in FbxDocumentFramingTest, and these ids match the
    // ones that test expects.
    QTest::newRow("modelling package file")
        << "2020-03-31 21:36:23:473" << QByteArray::fromHex("2AB22BE8B625CEC0B9C9B221A725F1FA")
        << QByteArray::fromHex("FABCA908D3CAD765B077FC8319FC2D7B");
    QTest::newRow("building design package file")
        << "2022-05-21 15:02:06:128" << QByteArray::fromHex("28B52CE9B423C9C7BBCEB526A020F7F8")
        << QByteArray::fromHex("FABCAB0FD6CCD065B070FE831CFB2F79");
}

void FbxBinaryLayoutTest::fileIdsFollowTheCreationTime() {
    QFETCH(QString, creationTime);
    QFETCH(QByteArray, fileId);
    QFETCH(QByteArray, footerId);

    const std::string text = creationTime.toStdString();
    // Compared as spaced hex, so a mismatch shows which byte differs.
    QCOMPARE(QByteArray::fromStdString(fbx::fileIdFor(text)).toHex(' '), fileId.toHex(' '));
    QCOMPARE(QByteArray::fromStdString(fbx::footerIdFor(text)).toHex(' '), footerId.toHex(' '));
}

QTEST_GUILESS_MAIN(FbxBinaryLayoutTest)
#include "FbxBinaryLayoutTest.moc"
