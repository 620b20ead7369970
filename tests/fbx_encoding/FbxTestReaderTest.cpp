// Our test reader must refuse damaged files, or the encoder tests that lean on
// it would pass on broken output.

#include "FbxTestReader.h"
#include "format/FbxEncoder.h"

#include <QtTest>

#include <sstream>

// Lets std::string be a test data column and be read back with QFETCH.
Q_DECLARE_METATYPE(std::string)

namespace {

// Builds a small document in the given encoding. It holds an Objects section with one
// AnimationCurve carrying an int64 key-time array and a float array, then an empty References
// section, so there are nested and empty records to check.
std::string sampleDocument(fbx::Encoding encoding) {
    std::vector<fbx::Record> sections;
    fbx::Record &objects = sections.emplace_back("Objects", std::vector<fbx::Value>{}, true);
    fbx::Record &curve = objects.add(
        fbx::Record("AnimationCurve",
                    {std::int64_t(5), fbx::ObjectName{"", "AnimCurve"}, std::string()}, true));
    curve.add(fbx::Record("KeyTime", {std::vector<std::int64_t>{0, 769769300}}));
    curve.add(fbx::Record("KeyValueFloat", {std::vector<float>{1.5f, 2.5f}}));
    sections.emplace_back("References", std::vector<fbx::Value>{}, true);
    std::ostringstream out;
    fbx::encodeDocument(sections, fbx::DocumentInfo{}, encoding, out);
    return out.str();
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        qFatal("sample lacks '%s'", from.c_str());
    return text.replace(at, from.size(), to);
}

// The binary sample with the u32 at the record named `name`'s EndOffset moved by one.
std::string withEndOffsetMoved(std::string bytes, const std::string &name) {
    // Searches for the name's one-byte length followed by the name, the way a binary record header
    // ends.
    const std::size_t nameAt = bytes.find(char(name.size()) + name);
    // The 12 bytes before the length byte hold EndOffset, NumProperties and PropertyListLen as one
    // u32 each, so EndOffset starts 12 bytes back.
    const std::size_t endOffsetAt = nameAt - 12;
    // Changes the least significant byte, since the binary format is little-endian; for example,
    // an EndOffset of 300 becomes 301.
    bytes[endOffsetAt] = static_cast<char>(bytes[endOffsetAt] + 1);
    return bytes;
}

} // namespace

class FbxTestReaderTest : public QObject {
    Q_OBJECT
private slots:
    void samplesAreAccepted();
    void everyBinaryPrefixIsRefused();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
};

void FbxTestReaderTest::samplesAreAccepted() {
    for (const auto encoding : {fbx::Encoding::Binary, fbx::Encoding::Ascii}) {
        std::string error;
        QVERIFY2(fbxtest::parseFbx(sampleDocument(encoding), &error), error.c_str());
    }
}

void FbxTestReaderTest::everyBinaryPrefixIsRefused() {
    const std::string bytes = sampleDocument(fbx::Encoding::Binary);
    // Tries every size from 0 up to one byte short of the whole document, so every possible
    // truncation point is covered.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // An exact-size copy, so that the sanitizer sees any read past the end.
        const std::string prefix = bytes.substr(0, size);
        std::string error;
        // On failure, the message gives the length of the prefix that was accepted.
        QVERIFY2(!fbxtest::parseFbx(prefix, &error), qPrintable(QString::number(size)));
    }
}

void FbxTestReaderTest::damagedFilesAreRefused_data() {
    QTest::addColumn<std::string>("bytes");
    const std::string binary = sampleDocument(fbx::Encoding::Binary);
    const std::string ascii = sampleDocument(fbx::Encoding::Ascii);

    QTest::newRow("block's EndOffset one too far") << withEndOffsetMoved(binary, "AnimationCurve");
    QTest::newRow("value record's EndOffset one too far") << withEndOffsetMoved(binary, "KeyTime");
    std::string badMagic = binary;
    // Flips the lowest bit of the footer's last byte.
    badMagic[badMagic.size() - 1] ^= 0x01;
    QTest::newRow("footer magic changed") << badMagic;
    std::string badPadding = binary;
    badPadding[badPadding.size() - 160 + 8] = 'x'; // inside the zeros after the footer id
    QTest::newRow("footer padding not zero") << badPadding;
    // A single extra zero byte after a complete file must also be refused.
    QTest::newRow("byte after the footer") << binary + '\0';

    // Cutting at the last '}' drops the final closing brace and everything after it.
    QTest::newRow("text: block never closed") << ascii.substr(0, ascii.rfind('}'));
    QTest::newRow("text: array count differs from its items")
        << replaced(ascii, "KeyTime: *2", "KeyTime: *3");
    QTest::newRow("text: string never closed")
        << replaced(ascii, "\"AnimCurve::\"", "\"AnimCurve::");
}

void FbxTestReaderTest::damagedFilesAreRefused() {
    QFETCH(std::string, bytes);
    std::string error;
    QVERIFY(!fbxtest::parseFbx(bytes, &error));
    // A refusal must also say why.
    QVERIFY(!error.empty());
}

QTEST_GUILESS_MAIN(FbxTestReaderTest)
#include "FbxTestReaderTest.moc"
