// A minimal scene, one empty node, written in both encodings through the file
// sink and opened by assimp: proof that another reader accepts the framing.

#include "format/FbxEncoder.h"
#include "format/FbxFileSink.h"

#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

// Lets fbx::Encoding be a data column.
Q_DECLARE_METATYPE(fbx::Encoding)

namespace {

// Marks the record as a block, so even an empty one keeps its braces in text and its closing null
// record in binary.
fbx::Record block(const char *name, std::vector<fbx::Value> values = {}) {
    return fbx::Record(name, std::move(values), true);
}

// Builds the sections a reader needs to resolve one node: settings, a document rooted at 0,
// definitions counting two object types, the Model itself, its connection and the takes.
std::vector<fbx::Record> sceneWithOneNode() {
    // The same id links the Model record to its OO connection to the root 0.
    const std::int64_t nodeId = 1001;
    std::vector<fbx::Record> sections;

    fbx::Record &settings = sections.emplace_back(block("GlobalSettings"));
    settings.add(fbx::Record("Version", {std::int32_t(1000)}));
    fbx::Record &settingsProperties = settings.add(block("Properties70"));
    // Both scale factors are set to 1.0.
    for (const char *name : {"UnitScaleFactor", "OriginalUnitScaleFactor"})
        settingsProperties.add(fbx::Record("P", {std::string(name), std::string("double"),
                                                 std::string("Number"), std::string(), 1.0}));

    fbx::Record &documents = sections.emplace_back(block("Documents"));
    documents.add(fbx::Record("Count", {std::int32_t(1)}));
    fbx::Record &document =
        documents.add(block("Document", {std::int64_t(9), std::string(), std::string("Scene")}));
    document.add(block("Properties70"));
    document.add(fbx::Record("RootNode", {std::int64_t(0)}));

    sections.push_back(block("References"));

    fbx::Record &definitions = sections.emplace_back(block("Definitions"));
    definitions.add(fbx::Record("Version", {std::int32_t(100)}));
    // The count matches the two ObjectType blocks added below, each declaring one object.
    definitions.add(fbx::Record("Count", {std::int32_t(2)}));
    for (const char *type : {"GlobalSettings", "Model"})
        definitions.add(block("ObjectType", {std::string(type)}))
            .add(fbx::Record("Count", {std::int32_t(1)}));

    // emplace_back can move earlier sections, so each reference taken from sections is used only
    // before the next section is added.
    fbx::Record &model =
        sections.emplace_back(block("Objects"))
            .add(block("Model", {nodeId, fbx::ObjectName{"Probe", "Model"}, std::string("Null")}));
    model.add(fbx::Record("Version", {std::int32_t(232)}));
    // A translation of (1, 2.5, -3) that the test later finds in the imported node's matrix.
    model.add(block("Properties70"))
        .add(fbx::Record("P", {std::string("Lcl Translation"), std::string("Lcl Translation"),
                               std::string(), std::string("A"), 1.0, 2.5, -3.0}));

    sections.emplace_back(block("Connections"))
        .add(fbx::Record("C", {std::string("OO"), nodeId, std::int64_t(0)}));
    sections.emplace_back(block("Takes")).add(fbx::Record("Current", {std::string()}));
    return sections;
}

} // namespace

class FbxAssimpFramingTest : public QObject {
    Q_OBJECT
private slots:
    void assimpOpensTheFile_data();
    void assimpOpensTheFile();
};

void FbxAssimpFramingTest::assimpOpensTheFile_data() {
    QTest::addColumn<fbx::Encoding>("encoding");
    QTest::newRow("binary") << fbx::Encoding::Binary;
    QTest::newRow("ascii") << fbx::Encoding::Ascii;
}

void FbxAssimpFramingTest::assimpOpensTheFile() {
    QFETCH(fbx::Encoding, encoding);

    QTemporaryDir dir;
    const std::string path = dir.filePath("probe.fbx").toStdString();
    fbx::DocumentInfo info;
    // A real stamp, because the binary encoding derives its FileId and footer id from the creation
    // time.
    info.created = fbx::currentFileStamp();
    info.creator = "Recorder test";
    info.fileName = path;

    fbx::FileSink sink;
    QVERIFY(sink.open(path));
    fbx::encodeDocument(sceneWithOneNode(), info, encoding, sink.stream());
    // Assimp reads the file only after commit succeeds; errorText explains a failed write.
    QVERIFY2(sink.commit(), sink.errorText().c_str());

    Assimp::Importer importer;
    // No post-processing flags are passed, so the node's transform is checked as read.
    const aiScene *scene = importer.ReadFile(path, 0);
    QVERIFY2(scene, importer.GetErrorString());
    // Found by the name part of the Model's ObjectName.
    const aiNode *node = scene->mRootNode->FindNode("Probe");
    QVERIFY(node);
    // The fourth column of assimp's row-major matrix holds the translation, which must match the
    // Lcl Translation written above.
    QCOMPARE(node->mTransformation.a4, 1.0f);
    QCOMPARE(node->mTransformation.b4, 2.5f);
    QCOMPARE(node->mTransformation.c4, -3.0f);
}

QTEST_GUILESS_MAIN(FbxAssimpFramingTest)
#include "FbxAssimpFramingTest.moc"
