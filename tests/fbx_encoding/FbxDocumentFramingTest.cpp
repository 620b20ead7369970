// What encodeDocument adds around the caller's sections, in both encodings:
// the header extension, the binary-only FileId/CreationTime/Creator triple
// consistent with the footer, the caller's sections in order, and the
// binary size limit that 32-bit offsets set, checked before anything is written.

#include "FbxTestReader.h"
#include "format/FbxEncoder.h"
#include "format/FbxFileSeams.h"

#include <QtTest>

#include <sstream>

// Both types become data columns: the encoding and the expected list of top-level names.
Q_DECLARE_METATYPE(fbx::Encoding)
Q_DECLARE_METATYPE(std::vector<std::string>)

namespace {

// A fixed creation time, creator and path, so the header fields, ids and dates checked below are
// known in advance.
fbx::DocumentInfo sampleInfo() {
    fbx::DocumentInfo info;
    info.created = {2020, 3, 31, 21, 36, 23, 473};
    info.creator = "Recorder 1.0";
    info.fileName = "/takes/Take 7.fbx";
    return info;
}

// Three caller sections; References stays an empty block so that its framing can be checked.
std::vector<fbx::Record> sampleSections() {
    std::vector<fbx::Record> sections;
    sections.emplace_back("GlobalSettings", std::vector<fbx::Value>{}, true)
        .add(fbx::Record("Version", {std::int32_t(1000)}));
    sections.emplace_back("References", std::vector<fbx::Value>{}, true);
    sections.emplace_back("Takes", std::vector<fbx::Value>{}, true)
        .add(fbx::Record("Current", {std::string("")}));
    return sections;
}

// Encodes the sample document and parses it back. A parse failure aborts the run through qFatal,
// because QVERIFY cannot be used in a function that returns a value.
fbxtest::FbxFile encodeAndRead(fbx::Encoding encoding) {
    std::ostringstream out;
    fbx::encodeDocument(sampleSections(), sampleInfo(), encoding, out);
    std::string error;
    auto file = fbxtest::parseFbx(out.str(), &error);
    if (!file)
        qFatal("unreadable document: %s", error.c_str());
    return std::move(*file);
}

// Top-level record names in file order, for comparison with the expected list.
std::vector<std::string> namesOf(const std::vector<fbx::Record> &records) {
    std::vector<std::string> names;
    for (const fbx::Record &record : records)
        names.push_back(record.name);
    return names;
}

// Returns -1 when the record is missing, holds anything other than one value, or that value is not
// a number; every number expected here is non-negative, so -1 never passes.
double numberAt(const fbx::Record *record) {
    if (!record || record->values.size() != 1)
        return -1;
    return fbxtest::numberOf(record->values[0]).value_or(-1);
}

} // namespace

class FbxDocumentFramingTest : public QObject {
    Q_OBJECT
private slots:
    void headerExtension_data();
    void headerExtension();
    void topLevelOrder_data();
    void topLevelOrder();
    void binaryIdsAgreeWithCreationTime();
    void binarySizeLimit_data();
    void binarySizeLimit();
};

void FbxDocumentFramingTest::headerExtension_data() {
    QTest::addColumn<fbx::Encoding>("encoding");
    QTest::newRow("binary") << fbx::Encoding::Binary;
    QTest::newRow("ascii") << fbx::Encoding::Ascii;
}

// The header extension's versions, timestamp fields, creator and scene info must match sampleInfo
// in both encodings.
void FbxDocumentFramingTest::headerExtension() {
    QFETCH(fbx::Encoding, encoding);
    const fbxtest::FbxFile file = encodeAndRead(encoding);
    QCOMPARE(file.version, 7400);

    const fbx::Record *header = fbxtest::findRecord(file.records, "FBXHeaderExtension");
    QVERIFY(header);
    QCOMPARE(numberAt(fbxtest::findChild(*header, "FBXHeaderVersion")), 1003.0);
    QCOMPARE(numberAt(fbxtest::findChild(*header, "FBXVersion")), 7400.0);
    // The text encoding has no encryption field.
    QCOMPARE(fbxtest::findChild(*header, "EncryptionType") != nullptr,
             encoding == fbx::Encoding::Binary);

    const fbx::Record *stamp = fbxtest::findChild(*header, "CreationTimeStamp");
    QVERIFY(stamp && stamp->block);
    // One child for each field of the stamp, fed from sampleInfo's {2020, 3, 31, 21, 36, 23, 473}
    // in that order.
    const std::vector<std::pair<const char *, double>> fields = {
        {"Version", 1000}, {"Year", 2020}, {"Month", 3},   {"Day", 31},
        {"Hour", 21},      {"Minute", 36}, {"Second", 23}, {"Millisecond", 473}};
    for (const auto &[name, value] : fields)
        QCOMPARE(numberAt(fbxtest::findChild(*stamp, name)), value);

    const fbx::Record *creator = fbxtest::findChild(*header, "Creator");
    QVERIFY(creator);
    QCOMPARE(fbxtest::textOf(creator->values.at(0)), std::optional<std::string>("Recorder 1.0"));

    const fbx::Record *sceneInfo = fbxtest::findChild(*header, "SceneInfo");
    QVERIFY(sceneInfo && sceneInfo->values.size() == 2);
    QCOMPARE(fbxtest::textOf(sceneInfo->values[0]),
             std::optional<std::string>("SceneInfo::GlobalInfo"));
    QVERIFY(fbxtest::findChild(*sceneInfo, "MetaData"));
    // Scene info properties are P records of five values with the text in the fifth; anything else
    // reads as "?" and fails.
    const auto textProperty = [&](const char *name) -> std::string {
        const fbx::Record *p = fbxtest::findProperty(*sceneInfo, name);
        return p && p->values.size() == 5 ? fbxtest::textOf(p->values[4]).value_or("?") : "?";
    };
    QCOMPARE(textProperty("DocumentUrl"), std::string("/takes/Take 7.fbx"));
    QCOMPARE(textProperty("Original|FileName"), std::string("/takes/Take 7.fbx"));
    QCOMPARE(textProperty("Original|ApplicationName"), std::string("Recorder 1.0"));
    // The stamp is local time, two hours east of GMT in this test.
    QCOMPARE(textProperty("Original|DateTime_GMT"), std::string("31/03/2020 19:36:23.473"));
    QCOMPARE(textProperty("LastSaved|DateTime_GMT"), std::string("31/03/2020 19:36:23.473"));
}

// Binary adds FileId, CreationTime and Creator between the header and the caller's sections, while
// text adds only the header; the caller's three sections keep their order in both.
void FbxDocumentFramingTest::topLevelOrder_data() {
    QTest::addColumn<fbx::Encoding>("encoding");
    QTest::addColumn<std::vector<std::string>>("names");
    QTest::newRow("binary") << fbx::Encoding::Binary
                            << std::vector<std::string>{
                                   "FBXHeaderExtension", "FileId",     "CreationTime", "Creator",
                                   "GlobalSettings",     "References", "Takes"};
    QTest::newRow("ascii") << fbx::Encoding::Ascii
                           << std::vector<std::string>{"FBXHeaderExtension", "GlobalSettings",
                                                       "References", "Takes"};
}

void FbxDocumentFramingTest::topLevelOrder() {
    QFETCH(fbx::Encoding, encoding);
    QFETCH(std::vector<std::string>, names);
    const fbxtest::FbxFile file = encodeAndRead(encoding);
    QCOMPARE(namesOf(file.records), names);
    // The caller's empty block keeps its braces / nested list.
    QVERIFY(fbxtest::findRecord(file.records, "References")->block);
}

// Binary only: the CreationTime text, the FileId and footer id derived from it, and the top-level
// Creator.
void FbxDocumentFramingTest::binaryIdsAgreeWithCreationTime() {
    const fbxtest::FbxFile file = encodeAndRead(fbx::Encoding::Binary);

    const fbx::Record *created = fbxtest::findRecord(file.records, "CreationTime");
    QVERIFY(created);
    // The stamp's text form joins the date with dashes and the time with colons, milliseconds
    // last.
    QCOMPARE(fbxtest::textOf(created->values.at(0)),
             std::optional<std::string>("2020-03-31 21:36:23:473"));

    const fbx::Record *fileId = fbxtest::findRecord(file.records, "FileId");
    QVERIFY(fileId);
    // FileId holds raw bytes, not a string.
    const auto *raw = std::get_if<fbx::RawBytes>(&fileId->values.at(0));
    QVERIFY(raw);
    // The values another writer's file of this creation time carries.
    QCOMPARE(QByteArray::fromStdString(raw->bytes).toHex(),
             QByteArray("2ab22be8b625cec0b9c9b221a725f1fa"));
    QCOMPARE(QByteArray::fromStdString(file.footerId).toHex(),
             QByteArray("fabca908d3cad765b077fc8319fc2d7b"));

    const fbx::Record *creator = fbxtest::findRecord(file.records, "Creator");
    QVERIFY(creator);
    QCOMPARE(fbxtest::textOf(creator->values.at(0)), std::optional<std::string>("Recorder 1.0"));
}

void FbxDocumentFramingTest::binarySizeLimit_data() {
    QTest::addColumn<int>("padding"); // length of a string that shifts the footer's alignment
    // Pad strings of 0, 1, 7 and 15 bytes move the end of the sections, so the limit is tested
    // against different footer paddings.
    for (int padding : {0, 1, 7, 15})
        QTest::addRow("sections padded by %d", padding) << padding;
}

// A file exactly as large as the limit is written; one byte more is refused
// before a single byte reaches the stream.
void FbxDocumentFramingTest::binarySizeLimit() {
    QFETCH(int, padding);
    std::vector<fbx::Record> sections = sampleSections();
    // A last top-level record whose string length sets the padding.
    sections.emplace_back("Pad", std::vector<fbx::Value>{std::string(std::size_t(padding), 'p')});

    std::ostringstream unlimited;
    QVERIFY(fbx::encodeDocument(sections, sampleInfo(), fbx::Encoding::Binary, unlimited));
    // Size of the file with no limit set; both limits below are taken from it.
    const std::uint64_t size = unlimited.str().size();

    {
        // A limit equal to the size: the output must be byte for byte the same as without a limit.
        const fbx::ScopedLargestBinaryFileSize limit(size);
        std::ostringstream out;
        QVERIFY(fbx::encodeDocument(sections, sampleInfo(), fbx::Encoding::Binary, out));
        QCOMPARE(out.str(), unlimited.str());
    }
    {
        // One byte under the size: encodeDocument must return false and leave the stream
        // untouched.
        const fbx::ScopedLargestBinaryFileSize limit(size - 1);
        std::ostringstream out;
        QVERIFY(!fbx::encodeDocument(sections, sampleInfo(), fbx::Encoding::Binary, out));
        QVERIFY(out.str().empty());
        // Text has no offsets: the limit does not apply.
        QVERIFY(fbx::encodeDocument(sections, sampleInfo(), fbx::Encoding::Ascii, out));
        QVERIFY(out.str().size() > 0);
    }
}

QTEST_GUILESS_MAIN(FbxDocumentFramingTest)
#include "FbxDocumentFramingTest.moc"
