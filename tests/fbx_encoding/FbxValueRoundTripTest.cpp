// Every value kind of the record tree, written in both encodings and read back
// with our own reader. Binary keeps the type codes; text keeps only what its
// syntax can carry (integers, reals, strings, bare letters).

#include "FbxTestReader.h"
#include "format/FbxEncoder.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

// Lets values and encodings be test data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(fbx::Value)
Q_DECLARE_METATYPE(fbx::Encoding)

namespace {

// memcpy copies the bit pattern into the float unchanged, where a cast would convert the value;
// for example, 0x3F800000 gives 1.0f.
float floatFromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Encodes the record as a whole document and parses it with the test reader. Output the reader
// can't parse ends the whole run through qFatal, since no value could be compared.
std::vector<fbx::Record> readBack(const fbx::Record &data, fbx::Encoding encoding) {
    std::ostringstream out;
    fbx::encodeDocument({data}, fbx::DocumentInfo{}, encoding, out);
    std::string error;
    auto records = fbxtest::parseFbx(out.str(), &error);
    if (!records)
        qFatal("unreadable: %s", error.c_str());
    return records->records;
}

const fbx::Value *valueAt(const std::vector<fbx::Record> &records, const char *path) {
    const fbx::Record *record = fbxtest::findPath(records, path);
    // Returns null unless the record exists with exactly one value, so a lost value and an extra
    // one both fail the QVERIFY that follows.
    return record && record->values.size() == 1 ? &record->values[0] : nullptr;
}

} // namespace

class FbxValueRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void everyValueKind_data();
    void everyValueKind();
    void floatArraysReadBackExactly_data();
    void floatArraysReadBackExactly();
};

void FbxValueRoundTripTest::everyValueKind_data() {
    // Each row gives the value written, what binary must read back, and what text must read back.
    QTest::addColumn<fbx::Value>("written");
    QTest::addColumn<fbx::Value>("binary");
    QTest::addColumn<fbx::Value>("ascii");

    const auto row = [](const char *name, fbx::Value written, fbx::Value binary, fbx::Value ascii) {
        QTest::newRow(name) << written << binary << ascii;
    };
    // For rows where binary reads back exactly what was written, so that only the text result
    // needs to be given.
    const auto same = [&row](const char *name, fbx::Value written, fbx::Value ascii) {
        row(name, written, written, ascii);
    };

    // Text has a single integer kind, so an int16 reads back as an int64.
    same("int16", std::int16_t(-12345), std::int64_t(-12345));
    same("char", fbx::Char{'T'}, fbx::Char{'T'});
    same("int32 lowest", std::numeric_limits<std::int32_t>::min(),
         std::int64_t(std::numeric_limits<std::int32_t>::min()));
    same("int64 object id", std::int64_t(1907292236800), std::int64_t(1907292236800));
    same("int64 highest", std::numeric_limits<std::int64_t>::max(),
         std::numeric_limits<std::int64_t>::max());
    same("float", 0.1f, 0.1);
    same("double with 15 digits", 1.33333333333333, 1.33333333333333);
    same("double with an exponent", 2.92039619154139e-08, 2.92039619154139e-08);
    // A double with no fractional part reads back from text as an integer, since text carries no
    // type code.
    same("integral double reads back as an integer", 100.0, std::int64_t(100));
    same("string", std::string("Producer Perspective"), std::string("Producer Perspective"));
    same("empty string", std::string(), std::string());
    same("string with quote and line breaks", std::string("a\"b\r\nc"), std::string("a\"b\r\nc"));
    same("utf-8 string", std::string("Kamera \xC3\xBC"), std::string("Kamera \xC3\xBC"));
    // In text an object name is written as "Class::Name"; with an empty name, the separator stays.
    same("object name", fbx::ObjectName{"Cam", "Model"}, std::string("Model::Cam"));
    same("object name without a name", fbx::ObjectName{"", "AnimCurve"},
         std::string("AnimCurve::"));
    // In text, raw bytes appear as Base64: 00 01 FF 7F becomes "AAH/fw==".
    same("raw bytes", fbx::RawBytes{std::string("\x00\x01\xFF\x7F", 4)}, std::string("AAH/fw=="));
    same("float array", std::vector<float>{0.1f, -2.5f, 3e-8f},
         std::vector<double>{0.1, -2.5, 3e-08});
    same("double array", std::vector<double>{1.5, -0.25}, std::vector<double>{1.5, -0.25});
    same("int32 array", std::vector<std::int32_t>{1, -2, 3}, std::vector<std::int64_t>{1, -2, 3});
    same("int64 array", std::vector<std::int64_t>{0, 46186158000},
         std::vector<std::int64_t>{0, 46186158000});
    same("empty int64 array", std::vector<std::int64_t>{}, std::vector<std::int64_t>{});
    // An empty array has no item to show that it held reals, so text reads it back as an empty
    // integer array.
    same("empty float array", std::vector<float>{}, std::vector<std::int64_t>{});
    // Binary keeps the floats. Text writes each float's bit pattern as a signed 32-bit integer, so
    // 6.0f becomes 1086324736 and -8.0f becomes -1056964608.
    row("float bits array", fbx::FloatBitsArray{{0.0f, floatFromBits(0x0D050D05), 6.0f, -8.0f}},
        std::vector<float>{0.0f, floatFromBits(0x0D050D05), 6.0f, -8.0f},
        std::vector<std::int64_t>{0, 218434821, 1086324736, -1056964608});
}

void FbxValueRoundTripTest::everyValueKind() {
    QFETCH(fbx::Value, written);
    QFETCH(fbx::Value, binary);
    QFETCH(fbx::Value, ascii);

    // Wraps the value in Data/Value so that valueAt can find it by path.
    fbx::Record data("Data", {}, true);
    data.add(fbx::Record("Value", {written}));

    const auto binaryRecords = readBack(data, fbx::Encoding::Binary);
    const fbx::Value *fromBinary = valueAt(binaryRecords, "Data/Value");
    QVERIFY(fromBinary);
    QVERIFY(fbxtest::sameValue(*fromBinary, binary));

    const auto asciiRecords = readBack(data, fbx::Encoding::Ascii);
    const fbx::Value *fromAscii = valueAt(asciiRecords, "Data/Value");
    QVERIFY(fromAscii);
    QVERIFY(fbxtest::sameValue(*fromAscii, ascii));
}

void FbxValueRoundTripTest::floatArraysReadBackExactly_data() {
    QTest::addColumn<fbx::Encoding>("encoding");
    QTest::newRow("binary") << fbx::Encoding::Binary;
    QTest::newRow("ascii") << fbx::Encoding::Ascii;
}

void FbxValueRoundTripTest::floatArraysReadBackExactly() {
    QFETCH(fbx::Encoding, encoding);

    // Key values must survive the text encoding unchanged: extremes, values
    // that need nine digits, and a spread of ordinary ones.
    std::vector<float> values = {std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(),
                                 16777217.0f,
                                 0.1f,
                                 1.0f / 3.0f,
                                 -0.0f};
    // Each decade written in plain decimals and its neighbours, with nine digits.
    for (float decade = 1e-5f; decade < 1e10f; decade *= 10.0f) {
        // For each decade from 1e-5 to 1e9, adds three values, and for each of them the value
        // itself, its neighbour one step toward zero, and the negated neighbour one step away from
        // zero.
        for (float f : {decade, decade * 1.23456789f, decade * 9.99999f})
            values.insert(values.end(), {f, std::nextafter(f, 0.0f), -std::nextafter(f, 1e30f)});
    }
    std::uint32_t bits = 0x3F800001;
    for (int i = 0; i < 2000; ++i) {
        // A linear congruential step, wrapping modulo 2^32 in unsigned arithmetic, yields 2000
        // spread-out bit patterns.
        bits = bits * 1664525u + 1013904223u;
        const float f = floatFromBits(bits);
        // Patterns that decode to an infinity or a NaN are skipped.
        if (std::isfinite(f))
            values.push_back(f);
    }
    fbx::Record data("Data", {}, true);
    data.add(fbx::Record("KeyValueFloat", {values}));

    const auto records = readBack(data, encoding);
    const fbx::Value *read = valueAt(records, "Data/KeyValueFloat");
    QVERIFY(read);
    // numbersOf gives the items as doubles; each is narrowed back to float for a bitwise check.
    const auto numbers = fbxtest::numbersOf(*read);
    QVERIFY(numbers);
    // A count that differs means items were lost or added, whatever their values.
    QCOMPARE(numbers->size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float back = static_cast<float>((*numbers)[i]);
        // memcmp demands the exact bits, so 0.0 and -0.0 differ; only text may lose the sign of a
        // zero, since both compare equal to 0.0f.
        QVERIFY2(std::memcmp(&back, &values[i], sizeof back) == 0 ||
                     (back == 0.0f && values[i] == 0.0f && encoding == fbx::Encoding::Ascii),
                 qPrintable(QString("item %1: %2 read as %3")
                                .arg(i)
                                .arg(double(values[i]), 0, 'g', 9)
                                .arg(double(back), 0, 'g', 9)));
    }
}

// Generates main for a test without a GUI application; the .moc include is needed for the Q_OBJECT
// class declared here.
QTEST_GUILESS_MAIN(FbxValueRoundTripTest)
#include "FbxValueRoundTripTest.moc"
