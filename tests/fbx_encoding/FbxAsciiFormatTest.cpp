// The text encoding character for character: indentation, separators, number
// forms, string escapes and arrays, as other readers' tokenizers expect them.

#include "format/FbxAsciiEncoder.h"
#include "format/FbxEncoder.h"

#include <QtTest>

#include <sstream>

// Lets fbx::Record be a data column of records_data.
Q_DECLARE_METATYPE(fbx::Record)

namespace {

// The two comment lines that open every text document; documentNamesItsVersion checks that
// encodeDocument starts with them too.
const QString kFileHeader = "; FBX 7.4.0 project file\n"
                            "; ----------------------------------------------------\n";

// Writes the single record as a whole text file, header included.
QString encode(const fbx::Record &record) {
    std::ostringstream out;
    fbx::writeAsciiFile({&record}, out);
    return QString::fromStdString(out.str());
}

fbx::Record propertyRecord(std::vector<fbx::Value> values) {
    return fbx::Record("P", std::move(values));
}

} // namespace

class FbxAsciiFormatTest : public QObject {
    Q_OBJECT
private slots:
    void records_data();
    void records();
    void documentNamesItsVersion();
};

void FbxAsciiFormatTest::records_data() {
    QTest::addColumn<fbx::Record>("record");
    QTest::addColumn<QString>("text");

    // The ObjectName {"Cam", "Model"} is written class first, as "Model::Cam", and the id stays an
    // unquoted integer.
    fbx::Record model("Model",
                      {std::int64_t(1001), fbx::ObjectName{"Cam", "Model"}, std::string("Camera")});
    model.add(fbx::Record("Version", {std::int32_t(232)}));
    model.add(fbx::Record("Shading", {fbx::Char{'T'}}));
    // The true argument makes a block, printed with two spaces after the colon and with braces
    // around its children.
    model.add(fbx::Record("Properties70", {}, true))
        .add(propertyRecord({std::string("Lcl Translation"), std::string("Lcl Translation"),
                             std::string(), std::string("A"), 1.5, -0.0, 2.92039619154139e-08}));
    // Strings follow ", " but numbers follow a bare comma; -0.0 keeps its sign as "-0", and the
    // tiny value takes exponent form.
    QTest::newRow("object with values, children and a property")
        << model
        << "Model: 1001, \"Model::Cam\", \"Camera\" {\n"
           "\tVersion: 232\n"
           "\tShading: T\n"
           "\tProperties70:  {\n"
           "\t\tP: \"Lcl Translation\", \"Lcl Translation\", \"\", "
           "\"A\",1.5,-0,2.92039619154139e-08\n"
           "\t}\n"
           "}\n";

    QTest::newRow("empty block keeps its braces")
        << fbx::Record("References", {}, true) << "References:  {\n}\n";

    QTest::newRow("connection: strings after a comma and a space, numbers after a comma")
        << fbx::Record("C", {std::string("OP"), std::int64_t(123), std::int64_t(456),
                             std::string("Lcl Translation")})
        << "C: \"OP\",123,456, \"Lcl Translation\"\n";

    // Doubles get fifteen significant digits, so 0.4000000059604645 becomes 0.400000005960464. The
    // integral 100 loses its point, and 1e21 switches to exponent form.
    QTest::newRow("doubles as fifteen significant digits")
        << propertyRecord({std::string("D"), 0.4000000059604645, 1.0 / 3.0, 100.0, 1e21, -0.0})
        << "P: \"D\",0.400000005960464,0.333333333333333,100,1.0e+21,-0\n";

    // A reader that takes a number without a point for an integer must still see reals.
    QTest::newRow("doubles in exponent form carry a point in the mantissa")
        << propertyRecord({std::string("D"), 1e-08, -2.5e-05, 1e+15, 1.25e+300, 5e-324})
        << "P: \"D\",1.0e-08,-2.5e-05,1.0e+15,1.25e+300,4.94065645841247e-324\n";

    // An array prints as "*N {", then one tab-indented "a: " line, then "} " with a trailing
    // space.
    QTest::newRow("int64 array on one line")
        << fbx::Record("KeyTime", {std::vector<std::int64_t>{0, 46186158000}})
        << "KeyTime: *2 {\n\ta: 0,46186158000\n} \n";

    // Floats use the shortest digits that read back to the same float: 0.1f prints as 0.1, not its
    // full expansion.
    QTest::newRow("float array in shortest exact form")
        << fbx::Record("KeyValueFloat", {std::vector<float>{0.1f, -2.5f, 16777216.0f, 1e10f}})
        << "KeyValueFloat: *4 {\n\ta: 0.1,-2.5,16777216,1.0e+10\n} \n";

    // 0.0001 is the lowest plain value, and 999999936 is still below 1e9 and stays plain.
    QTest::newRow("floats in plain decimals from 1e-4 to below 1e9")
        << fbx::Record("KeyValueFloat",
                       {std::vector<float>{-0.0005f, 0.0001f, 0.00012345679f, 1.0f / 3.0f,
                                           100000.0f, 123456792.0f, 999999936.0f, 0.0f, -0.0f}})
        << "KeyValueFloat: *9 {\n\ta: "
           "-0.0005,0.0001,0.00012345679,0.33333334,100000,123456792,999999936,0,-0\n} \n";

    // Just outside that range, 5e-05 and 1e9 take exponent form.
    QTest::newRow("floats beyond in exponent form with a point in the mantissa")
        << fbx::Record("KeyValueFloat",
                       {std::vector<float>{5e-05f, -1e-08f, 1.5e-07f, 1e9f, 3.4028235e38f, 1e-45f}})
        << "KeyValueFloat: *6 {\n\ta: 5.0e-05,-1.0e-08,1.5e-07,1.0e+09,3.4028235e+38,1.0e-45\n} "
           "\n";

    // A float among a record's values follows the float array rule, not the double one.
    QTest::newRow("single float value as a plain decimal")
        << propertyRecord({std::string("F"), -0.0005f, 2.5e-06f}) << "P: \"F\",-0.0005,2.5e-06\n";

    QTest::newRow("float bits as signed 32-bit patterns")
        << fbx::Record("KeyAttrDataFloat", {fbx::FloatBitsArray{{0.0f, 6.0f, -8.0f}}})
        << "KeyAttrDataFloat: *3 {\n\ta: 0,1086324736,-1056964608\n} \n";

    // An empty array still writes its "a: " line, with nothing after it.
    QTest::newRow("empty array") << fbx::Record("KeyTime", {std::vector<std::int64_t>{}})
                                 << "KeyTime: *0 {\n\ta: \n} \n";

    // Quote, carriage return and line feed become entities; a lone ampersand is left as it is.
    QTest::newRow("string escapes") << fbx::Record("Comment", {std::string("say \"hi\"\r\n&")})
                                    << "Comment: \"say &quot;hi&quot;&cr;&lf;&\"\n";

    // The child sits one tab deeper and its empty block closes at its own depth; the empty object
    // name prints as "AnimLayer::".
    fbx::Record nested("Objects", {}, true);
    nested.add(fbx::Record("AnimationLayer",
                           {std::int64_t(7), fbx::ObjectName{"", "AnimLayer"}, std::string()},
                           true));
    QTest::newRow("one tab per level, unnamed object")
        << nested << "Objects:  {\n\tAnimationLayer: 7, \"AnimLayer::\", \"\" {\n\t}\n}\n";
}

// The expected text in each row omits the header, so it is added back here together with the blank
// line that follows it.
void FbxAsciiFormatTest::records() {
    QFETCH(fbx::Record, record);
    QFETCH(QString, text);
    QCOMPARE(encode(record), kFileHeader + "\n" + text);
}

// No sections and a default DocumentInfo, so the header record alone must carry the version.
void FbxAsciiFormatTest::documentNamesItsVersion() {
    std::ostringstream out;
    fbx::encodeDocument({}, fbx::DocumentInfo{}, fbx::Encoding::Ascii, out);
    const QString text = QString::fromStdString(out.str());
    QVERIFY(text.startsWith(kFileHeader));
    // A text reader finds the version by this exact line.
    QVERIFY(text.contains("\n\tFBXVersion: 7400\n"));
    // Binary-only records stay out of the text encoding.
    for (const char *name : {"FileId:", "CreationTime:", "EncryptionType:"})
        QVERIFY2(!text.contains(name), name);
}

QTEST_GUILESS_MAIN(FbxAsciiFormatTest)
#include "FbxAsciiFormatTest.moc"
