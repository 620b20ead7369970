/*
 * Tests the export layer: reading and setting bool options by path in IOSettings,
 * Exporter::initialize accepting or refusing a path and writer format, and exportScene writing a
 * file that Assimp can read back with the camera and animation keys intact. formatDescribedAs
 * picks writer formats by their description text, and smallScene builds a one-camera scene with
 * three translation keys. An export succeeds only after a successful initialize, and only once per
 * initialisation.
 */
#include "FbxWriting.h"

#include <QtTest>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

namespace {

// The writer format with exactly this description, -1 when there is none.
int formatDescribedAs(const fbx::IOPluginRegistry &registry, const std::string &description) {
    // Linear scan; the first format with that exact description wins.
    for (int format = 0; format < registry.writerFormatCount(); ++format) {
        if (registry.writerFormatDescription(format) == description)
            return format;
    }
    return -1;
}

// A node with a camera and one animated translation channel.
fbx::Scene &smallScene(fbx::Manager &manager) {
    // The scene belongs to the manager, so the returned reference is valid only while the manager
    // lives.
    fbx::Scene &scene = *fbx::Scene::create(manager, "Scene");
    fbx::Node &node = *fbx::Node::create(scene, "CameraNode");
    // Unlike TakeScene, the node is added as a child of the root, which
    // exportWritesAFileReadersOpen relies on when it takes the root's first child.
    scene.rootNode().addChild(node);
    fbx::Camera &camera = *fbx::Camera::create(scene, "Camera");
    node.setNodeAttribute(&camera);
    fbx::AnimStack &stack = *fbx::AnimStack::create(scene, "Stack");
    fbx::AnimLayer &layer = *fbx::AnimLayer::create(scene, "Layer0");
    stack.addMember(layer);
    fbx::AnimCurve &curve =
        *fbx::curveOf(node.lclTranslation(), layer, "Lcl Translation", "X", true);
    auto times = std::make_shared<std::vector<std::int64_t>>();
    std::vector<float> values;
    for (int frame = 0; frame < 3; ++frame) {
        times->push_back(fbx::Time::fromFrame(frame, fbx::TimeMode::Frames24).ticks());
        values.push_back(float(frame));
    }
    fbx::KeyAttributes linear;
    linear.interpolation = fbx::Interpolation::Linear;
    curve.addKeys(times, values, linear);
    return scene;
}

} // namespace

// The temporary folder is a member, so it is shared by all slots; each row of
// exportWritesAFileReadersOpen builds its own file name so that rows do not overwrite each other.
class FbxIOTest : public QObject {
    Q_OBJECT

private slots:
    void optionsByPath_data();
    void optionsByPath();
    void initializeRefuses_data();
    void initializeRefuses();
    void exportWritesAFileReadersOpen_data();
    void exportWritesAFileReadersOpen();
    void exportNeedsInitialize();

private:
    QTemporaryDir dir;
};

void FbxIOTest::optionsByPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("initial");
    // Only the text option starts false; animation and global settings start true.
    QTest::newRow("text") << fbx::option::kAsciiFbx << true << false;
    QTest::newRow("animation") << fbx::option::kAnimation << true << true;
    QTest::newRow("global settings") << fbx::option::kGlobalSettings << true << true;
    // Neither an unknown leaf nor a group path counts as a held option.
    QTest::newRow("unknown path") << "Export|AdvOptGrp|Fbx|Nothing" << false << false;
    QTest::newRow("path of a group") << "Export|AdvOptGrp|Fbx" << false << false;
}

void FbxIOTest::optionsByPath() {
    QFETCH(QString, path);
    QFETCH(bool, held);
    QFETCH(bool, initial);
    fbx::Manager manager;
    fbx::IOSettings *settings = fbx::IOSettings::create(manager, "IOSRoot");
    manager.setIOSettings(settings);
    QCOMPARE(manager.ioSettings(), settings);
    const std::string p = path.toStdString();
    QCOMPARE(settings->hasOption(p), held);
    QCOMPARE(settings->boolOption(p, false), initial);
    settings->setBoolOption(p, !initial);
    // A path the settings do not hold changes nothing: the fallback still answers.
    QCOMPARE(settings->boolOption(p, false), held ? !initial : false);
    QCOMPARE(settings->boolOption(p, true), held ? !initial : true);
    QCOMPARE(settings->hasOption(p), held);
}

void FbxIOTest::initializeRefuses_data() {
    QTest::addColumn<QString>("fileName"); // relative to the temporary folder
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("missing folder") << "no/such/folder/take.fbx"
                                    << "FBX ascii (*.fbx)" << false;
    QTest::newRow("FBX format the layer does not write") << "take.fbx"
                                                         << "FBX encrypted (*.fbx)" << false;
    QTest::newRow("format of another writer") << "take.fbx"
                                              << "STL binary (*.stl)" << false;
    QTest::newRow("writable format") << "take.fbx"
                                     << "FBX ascii (*.fbx)" << true;
}

void FbxIOTest::initializeRefuses() {
    QFETCH(QString, fileName);
    QFETCH(QString, description);
    QFETCH(bool, accepted);
    fbx::Manager manager;
    const fbx::IOPluginRegistry &registry = manager.ioPluginRegistry();
    const int format = formatDescribedAs(registry, description.toStdString());
    // Even refused formats must be registered; the refusal has to come from initialize, not from
    // the lookup.
    QVERIFY(format >= 0);
    // A fresh folder per row keeps the file count below specific to that row.
    QTemporaryDir folder;
    const std::string path = folder.filePath(fileName).toStdString();
    fbx::Exporter &exporter = *fbx::Exporter::create(manager, "Exporter");
    QCOMPARE(exporter.initialize(path, format, nullptr), accepted);
    // Error text is empty exactly when initialize succeeds.
    QCOMPARE(exporter.lastErrorText().empty(), accepted);
    // The target name stays free until an export completes.
    QVERIFY(!QFileInfo::exists(QString::fromStdString(path)));
    QCOMPARE(exporter.exportScene(fbx::Scene::create(manager, "Scene")), accepted);
    QCOMPARE(QFileInfo::exists(QString::fromStdString(path)), accepted);
    // At most the target file: a refused or completed export leaves nothing else in the folder.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), accepted ? 1 : 0);
}

void FbxIOTest::exportWritesAFileReadersOpen_data() {
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("asciiOption");
    QTest::addColumn<bool>("binaryFile");
    QTest::newRow("binary format") << "binary" << false << true;
    QTest::newRow("ascii format") << "ascii" << false << false;
    // The binary description with the text option on still yields a text file, so the option
    // outranks the chosen format.
    QTest::newRow("text option turns the binary format to text") << "binary" << true << false;
}

void FbxIOTest::exportWritesAFileReadersOpen() {
    QFETCH(QString, needle);
    QFETCH(bool, asciiOption);
    QFETCH(bool, binaryFile);
    fbx::Manager manager;
    manager.setIOSettings(fbx::IOSettings::create(manager, "IOSRoot"));
    // Set before initialize, which then receives these settings through manager.ioSettings().
    manager.ioSettings()->setBoolOption(fbx::option::kAsciiFbx, asciiOption);
    fbx::Scene &scene = smallScene(manager);
    const std::string path =
        dir.filePath(QString("small_%1_%2.fbx").arg(needle).arg(asciiOption)).toStdString();
    fbx::Exporter &exporter = *fbx::Exporter::create(manager, "Exporter");
    const int format =
        formatDescribedAs(manager.ioPluginRegistry(), "FBX " + needle.toStdString() + " (*.fbx)");
    QVERIFY(exporter.initialize(path, format, manager.ioSettings()));
    QVERIFY2(exporter.exportScene(&scene), exporter.lastErrorText().c_str());

    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Only a binary file starts with this 18-byte header; a text file must not.
    QCOMPARE(file.read(18) == "Kaydara FBX Binary", binaryFile);

    Assimp::Importer importer;
    // Flags 0 ask Assimp for no post-processing, so it reads the file as written.
    const aiScene *read = importer.ReadFile(path, 0);
    QVERIFY2(read, importer.GetErrorString());
    QVERIFY(read->mRootNode->FindNode("CameraNode"));
    QCOMPARE(read->mNumCameras, 1u);
    QCOMPARE(read->mNumAnimations, 1u);
    // The single X channel's three keys come back as three position keys.
    QCOMPARE(read->mAnimations[0]->mChannels[0]->mNumPositionKeys, 3u);
    // The export leaves the curve's keys in place.
    fbx::AnimLayer *layer = nullptr;
    // Finds the layer by its kind; if there were several, the last one would be kept.
    for (fbx::Object *object : scene.objects()) {
        if (object->kind() == fbx::ObjectKind::AnimLayer)
            layer = static_cast<fbx::AnimLayer *>(object);
    }
    QVERIFY(layer);
    fbx::Node *node = scene.rootNode().children().front();
    // Looks the curve up with false so nothing new is created; three keys show the export did not
    // consume them.
    QCOMPARE(fbx::curveOf(node->lclTranslation(), *layer, nullptr, "X", false)->keyCount(), 3);
}

void FbxIOTest::exportNeedsInitialize() {
    fbx::Manager manager;
    fbx::Exporter &exporter = *fbx::Exporter::create(manager, "Exporter");
    // Without initialize, the export fails and sets error text.
    QVERIFY(!exporter.exportScene(fbx::Scene::create(manager, "Scene")));
    QVERIFY(!exporter.lastErrorText().empty());
    // One export per initialisation.
    const std::string path = dir.filePath("once.fbx").toStdString();
    // Only the path is given; the format and settings take their defaults.
    QVERIFY(exporter.initialize(path));
    QVERIFY(exporter.exportScene(fbx::Scene::create(manager, "Scene")));
    // The second export fails without a new initialize.
    QVERIFY(!exporter.exportScene(fbx::Scene::create(manager, "Scene")));
}

QTEST_GUILESS_MAIN(FbxIOTest)
#include "FbxIOTest.moc"
