/*
 * Tests fbx properties through a fresh scene per test: typed value conversion in set, user
 * property creation and its duplicate check, curve nodes and curves made on demand per animation
 * layer, connections made through a root property, and the camera's clamping of sizes. Each test
 * builds a SceneFixture, acts through the property or free functions such as curveNodeOf, curveOf
 * and connectSrcObject, then checks both the returned pointer and the side effects. Side effects
 * checked include flags, layer membership, bound property and object or property counts.
 */
#include "FbxWriting.h"

#include <QtTest>

// These declarations let QTest::addColumn and QFETCH carry these types in data rows.
Q_DECLARE_METATYPE(fbx::DataType)
Q_DECLARE_METATYPE(fbx::PropertyValue)

namespace {

// Members are initialised in declaration order, so the manager exists before the scene and the
// scene before every object created in it.
struct SceneFixture {
    fbx::Manager manager;
    fbx::Scene *scene = fbx::Scene::create(manager, "Scene");
    fbx::Node *node = fbx::Node::create(*scene, "Node");
    fbx::Camera *camera = fbx::Camera::create(*scene, "Camera");
    fbx::AnimStack *stack = fbx::AnimStack::create(*scene, "Stack");
    fbx::AnimLayer *layer = fbx::AnimLayer::create(*scene, "Layer");

    // Lets a test show that a refused call added no object to the scene.
    int objectCount() const { return int(scene->objects().size()); }
};

} // namespace

class FbxPropertyTest : public QObject {
    Q_OBJECT

private slots:
    void setConvertsToThePropertysType_data();
    void setConvertsToThePropertysType();
    void userPropertyDuplicateCheck();
    void layerCreatesCurveNodeOnlyForAnimatableProperty();
    void typedCurveNodeChannels_data();
    void typedCurveNodeChannels();
    void curveOfChannel_data();
    void curveOfChannel();
    void rootPropertyConnectsChildAndAttribute();
    void cameraKeepsItsBounds_data();
    void cameraKeepsItsBounds();
};

// Each row gives the property's type, a value, the type the value is claimed to have, whether set
// accepts it, and what value() holds afterwards. Refused rows expect 0.0 or an all-zero Double3,
// so a refusal leaves the value as it was.
void FbxPropertyTest::setConvertsToThePropertysType_data() {
    QTest::addColumn<fbx::DataType>("propertyType");
    QTest::addColumn<fbx::PropertyValue>("value");
    QTest::addColumn<fbx::DataType>("valueType");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<fbx::PropertyValue>("stored");

    using fbx::DataType;
    QTest::newRow("number from double") << DataType::Number << fbx::PropertyValue(20.5)
                                        << DataType::Number << true << fbx::PropertyValue(20.5);
    // An integer value given as Number is stored as the double 3.0.
    QTest::newRow("number from int literal") << DataType::Number << fbx::PropertyValue(3)
                                             << DataType::Number << true << fbx::PropertyValue(3.0);
    QTest::newRow("enum set as integer") << DataType::Enum << fbx::PropertyValue(8)
                                         << DataType::Integer << true << fbx::PropertyValue(8);
    // Truncation goes toward zero: -2.7 becomes -2, not -3.
    QTest::newRow("integer from double truncates")
        << DataType::Integer << fbx::PropertyValue(-2.7) << DataType::Number << true
        << fbx::PropertyValue(-2);
    // A double beyond the 32-bit range clamps to 2147483647 instead of overflowing.
    QTest::newRow("integer from huge double saturates")
        << DataType::Integer << fbx::PropertyValue(1e300) << DataType::Number << true
        << fbx::PropertyValue(2147483647);
    QTest::newRow("integer from NaN is zero")
        << DataType::Integer << fbx::PropertyValue(std::nan("")) << DataType::Number << true
        << fbx::PropertyValue(0);
    // Any nonzero number converts to true.
    QTest::newRow("bool from number") << DataType::Bool << fbx::PropertyValue(2.0)
                                      << DataType::Number << true << fbx::PropertyValue(true);
    QTest::newRow("vector from vector")
        << DataType::Vector << fbx::PropertyValue(fbx::Double3{1, 2, 3}) << DataType::Vector << true
        << fbx::PropertyValue(fbx::Double3{1, 2, 3});
    QTest::newRow("vector refuses a single number")
        << DataType::Vector << fbx::PropertyValue(1.0) << DataType::Number << false
        << fbx::PropertyValue(fbx::Double3{});
    QTest::newRow("number refuses text") << DataType::Number << fbx::PropertyValue("12")
                                         << DataType::String << false << fbx::PropertyValue(0.0);
    // The claimed type Number does not match the Double3 the value holds, so set refuses it.
    QTest::newRow("value that does not fit its stated type")
        << DataType::Number << fbx::PropertyValue(fbx::Double3{1, 2, 3}) << DataType::Number
        << false << fbx::PropertyValue(0.0);
}

void FbxPropertyTest::setConvertsToThePropertysType() {
    QFETCH(fbx::DataType, propertyType);
    QFETCH(fbx::PropertyValue, value);
    QFETCH(fbx::DataType, valueType);
    QFETCH(bool, accepted);
    QFETCH(fbx::PropertyValue, stored);
    SceneFixture f;
    // The final true is the duplicate check that userPropertyDuplicateCheck exercises.
    fbx::Property *p = f.node->createUserProperty(propertyType, "p", "", true);
    QVERIFY(p);
    QCOMPARE(p->set(value, valueType, true), accepted);
    QVERIFY(p->value() == stored);
}

void FbxPropertyTest::userPropertyDuplicateCheck() {
    SceneFixture f;
    fbx::Property *first =
        f.node->createUserProperty(fbx::DataType::Vector, "distortion_input", "", true);
    QVERIFY(first);
    QVERIFY(first->hasFlag(fbx::PropertyFlag::UserDefined));
    first->set(fbx::Double3{1, 2, 0}, fbx::DataType::Vector);
    // Counted after the first property exists, so the final comparison shows no later call added
    // one.
    const std::size_t count = f.node->properties().size();

    // Asking again returns the existing property, value and all, even for another type.
    QCOMPARE(f.node->createUserProperty(fbx::DataType::Vector, "distortion_input", "", true),
             first);
    QCOMPARE(f.node->createUserProperty(fbx::DataType::Number, "distortion_input", "", true),
             first);
    QVERIFY(first->value() == fbx::PropertyValue(fbx::Double3{1, 2, 0}));
    // Without the check a second property of that name is refused, never made.
    QCOMPARE(f.node->createUserProperty(fbx::DataType::Vector, "distortion_input", "", false),
             nullptr);
    // A class property's name counts as taken too.
    QCOMPARE(f.node->createUserProperty(fbx::DataType::Vector, "Lcl Translation", "", true),
             &f.node->lclTranslation());
    // An empty name is refused outright.
    QCOMPARE(f.node->createUserProperty(fbx::DataType::Number, "", "", true), nullptr);
    QCOMPARE(f.node->properties().size(), count);
}

// curveNodeOf creates nothing for a property lacking Animatable. Once flagged, it creates only
// when its last argument is true. The created node is bound to the property, joins the layer, sets
// Animated on the property and takes the property's name.
void FbxPropertyTest::layerCreatesCurveNodeOnlyForAnimatableProperty() {
    SceneFixture f;
    fbx::Property &focus = f.camera->focusDistance(); // not animatable until told
    const int before = f.objectCount();
    QCOMPARE(fbx::curveNodeOf(focus, *f.layer, true), nullptr);
    QCOMPARE(f.objectCount(), before);
    QVERIFY(!focus.hasFlag(fbx::PropertyFlag::Animated));

    focus.setFlag(fbx::PropertyFlag::Animatable);
    QCOMPARE(fbx::curveNodeOf(focus, *f.layer, false), nullptr);
    fbx::AnimCurveNode *node = fbx::curveNodeOf(focus, *f.layer, true);
    QVERIFY(node);
    QVERIFY(f.layer->isMember(*node));
    QCOMPARE(node->boundProperty(), &focus);
    QVERIFY(focus.hasFlag(fbx::PropertyFlag::Animated));
    QCOMPARE(node->name(), std::string("FocusDistance"));
    // Asked again, the same curve node; in another layer, none yet.
    QCOMPARE(fbx::curveNodeOf(focus, *f.layer, true), node);
    fbx::AnimLayer *other = fbx::AnimLayer::create(*f.scene, "Other");
    // Curve nodes belong to a layer, so the new layer has none for this property.
    QCOMPARE(fbx::curveNodeOf(focus, *other, false), nullptr);
}

// Class properties get short node names (T, R), while user properties keep their own. A vector
// gets channels X, Y and Z, and a number gets one channel named after the property. A string gets
// no node.
void FbxPropertyTest::typedCurveNodeChannels_data() {
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<QStringList>("channels");
    QTest::newRow("translation") << "Lcl Translation"
                                 << "T" << QStringList{"X", "Y", "Z"};
    QTest::newRow("rotation") << "Lcl Rotation"
                              << "R" << QStringList{"X", "Y", "Z"};
    QTest::newRow("user vector") << "distortion_input"
                                 << "distortion_input" << QStringList{"X", "Y", "Z"};
    QTest::newRow("user number") << "focus_distance_input"
                                 << "focus_distance_input" << QStringList{"focus_distance_input"};
    QTest::newRow("text cannot be animated") << "text"
                                             << "" << QStringList{};
}

void FbxPropertyTest::typedCurveNodeChannels() {
    QFETCH(QString, property);
    QFETCH(QString, nodeName);
    QFETCH(QStringList, channels);
    SceneFixture f;
    // The distinct values let the loop check that each channel starts at its own component.
    f.node->createUserProperty(fbx::DataType::Vector, "distortion_input", "", true)
        ->set(fbx::Double3{4, 5, 6}, fbx::DataType::Vector);
    f.node->createUserProperty(fbx::DataType::Number, "focus_distance_input", "", true)
        ->set(7.0, fbx::DataType::Number);
    f.node->createUserProperty(fbx::DataType::String, "text", "", true);
    fbx::Property *p = f.node->findProperty(property.toStdString());
    QVERIFY(p);

    fbx::AnimCurveNode *node = fbx::AnimCurveNode::createTypedFrom(*p, *f.scene);
    if (channels.isEmpty()) {
        QCOMPARE(node, nullptr);
        return;
    }
    QVERIFY(node);
    QCOMPARE(QString::fromStdString(node->name()), nodeName);
    QCOMPARE(node->channelCount(), int(channels.size()));
    for (int i = 0; i < channels.size(); ++i) {
        QCOMPARE(QString::fromStdString(node->channelName(i)), channels[i]);
        // Channels start at the property's value.
        const double expected = p->dataType() == fbx::DataType::Vector
                                    ? (i == 0   ? p->value().toDouble3().x
                                       : i == 1 ? p->value().toDouble3().y
                                                : p->value().toDouble3().z)
                                    : p->value().toDouble();
        QCOMPARE(node->channelProperty(i).value().toDouble(), expected);
    }
    // Typed, not yet bound nor in a layer.
    QCOMPARE(node->boundProperty(), nullptr);
    QVERIFY(!f.layer->isMember(*node));
}

// A null property name means the property itself, and a null channel means its first channel. An
// index of -1 marks a request that must yield no curve.
void FbxPropertyTest::curveOfChannel_data() {
    QTest::addColumn<QString>("propertyName"); // "" stands for none
    QTest::addColumn<QString>("channel");      // "" stands for none
    QTest::addColumn<int>("channelIndex");     // -1: no curve
    QTest::newRow("vector channel Y") << "Lcl Translation"
                                      << "Y" << 1;
    QTest::newRow("no channel is the first") << "Lcl Translation"
                                             << "" << 0;
    QTest::newRow("no property name is this property") << ""
                                                       << "Z" << 2;
    QTest::newRow("unknown channel") << "Lcl Translation"
                                     << "W" << -1;
    QTest::newRow("unknown property") << "Lcl Nothing"
                                      << "X" << -1;
}

void FbxPropertyTest::curveOfChannel() {
    QFETCH(QString, propertyName);
    QFETCH(QString, channel);
    QFETCH(int, channelIndex);
    SceneFixture f;
    const std::string name = propertyName.toStdString();
    const std::string ch = channel.toStdString();
    fbx::Property &translation = f.node->lclTranslation();
    // The table's "" becomes a null pointer, the form curveOf reads as none.
    fbx::AnimCurve *curve =
        fbx::curveOf(translation, *f.layer, name.empty() ? nullptr : name.c_str(),
                     ch.empty() ? nullptr : ch.c_str(), true);
    if (channelIndex < 0) {
        QCOMPARE(curve, nullptr);
        return;
    }
    QVERIFY(curve);
    // Asking curveOf for a curve also created the layer's curve node for the property. The new
    // curve is the only one on the chosen channel.
    fbx::AnimCurveNode *node = fbx::curveNodeOf(translation, *f.layer, false);
    QVERIFY(node);
    QCOMPARE(node->curves(channelIndex).size(), std::size_t(1));
    QCOMPARE(node->curves(channelIndex).front(), curve);
    // The same curve on the next request, with or without creation.
    QCOMPARE(fbx::curveOf(translation, *f.layer, name.empty() ? nullptr : name.c_str(),
                          ch.empty() ? nullptr : ch.c_str(), false),
             curve);
    QCOMPARE(curve->keyCount(), 0);
}

// A scene root's root property adopts a node as a child. A node's root property takes an object as
// its attribute, links both ways and sets DefaultAttributeIndex to 0.
void FbxPropertyTest::rootPropertyConnectsChildAndAttribute() {
    SceneFixture f;
    QVERIFY(fbx::connectSrcObject(f.scene->rootNode().rootProperty(), *f.node));
    QCOMPARE(f.node->parent(), &f.scene->rootNode());
    QVERIFY(fbx::connectSrcObject(f.node->rootProperty(), *f.camera));
    QCOMPARE(f.node->nodeAttribute(), f.camera);
    QCOMPARE(f.camera->node(), f.node);
    QCOMPARE(f.node->findProperty("DefaultAttributeIndex")->value().toInt(), 0);

    // No cycles, no root below anything, nothing from another scene.
    fbx::Node *child = fbx::Node::create(*f.scene, "Child");
    QVERIFY(f.node->addChild(*child));
    // Each refusal would otherwise create a cycle, a self-parent, a root under another node, or a
    // link across scenes.
    QVERIFY(!child->addChild(*f.node));
    QVERIFY(!child->addChild(*child));
    QVERIFY(!f.node->addChild(f.scene->rootNode()));
    fbx::Scene *other = fbx::Scene::create(f.manager, "Other");
    QVERIFY(!fbx::connectSrcObject(other->rootNode().rootProperty(), *f.node));
    // A refused connection leaves the node's parent unchanged.
    QCOMPARE(f.node->parent(), &f.scene->rootNode());
    // A curve node only animates an animatable property.
    fbx::AnimCurveNode *curveNode =
        fbx::AnimCurveNode::createTypedFrom(f.camera->focusDistance(), *f.scene);
    // Focus distance is never flagged Animatable in this fixture, so binding to it is refused.
    // Focal length accepts the node and becomes its bound property.
    QVERIFY(!fbx::connectSrcObject(f.camera->focusDistance(), *curveNode));
    QVERIFY(fbx::connectSrcObject(f.camera->focalLength(), *curveNode));
    QCOMPARE(curveNode->boundProperty(), &f.camera->focalLength());
}

// Zero, negative and NaN sizes are all replaced by the camera's minimum constants. Ordinary
// positive values are kept as given.
void FbxPropertyTest::cameraKeepsItsBounds_data() {
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<double>("film");
    QTest::newRow("zero constants")
        << 0.0 << fbx::Camera::kMinAspectSize << fbx::Camera::kMinFilmSize;
    QTest::newRow("negative") << -5.0 << fbx::Camera::kMinAspectSize << fbx::Camera::kMinFilmSize;
    QTest::newRow("NaN") << std::nan("") << fbx::Camera::kMinAspectSize
                         << fbx::Camera::kMinFilmSize;
    QTest::newRow("ordinary values pass") << 2.0 << 2.0 << 2.0;
}

void FbxPropertyTest::cameraKeepsItsBounds() {
    QFETCH(double, given);
    QFETCH(double, aspect);
    QFETCH(double, film);
    SceneFixture f;
    // The same value is used for width and height, so the film aspect ratio checked below is
    // always 1.0.
    f.camera->setAspect(fbx::AspectRatioMode::FixedResolution, given, given);
    f.camera->setApertureWidth(given);
    f.camera->setApertureHeight(given);
    QCOMPARE(f.camera->aspectWidth().value().toDouble(), aspect);
    QCOMPARE(f.camera->aspectHeight().value().toDouble(), aspect);
    QCOMPARE(f.camera->filmWidth().value().toDouble(), film);
    QCOMPARE(f.camera->filmHeight().value().toDouble(), film);
    QCOMPARE(f.camera->filmAspectRatio().value().toDouble(), 1.0);
    // FixedResolution is read back as the stored integer 2.
    QCOMPARE(f.camera->aspectRatioMode().value().toInt(), 2);
}

// The moc include is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(FbxPropertyTest)
#include "FbxPropertyTest.moc"
