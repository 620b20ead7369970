/*
 * Builds a small camera take with fbx::buildDocument and checks the records it yields: the order
 * of the top-level sections, object counts against Definitions, the OO and OP connections that tie
 * curves to curve nodes and curve nodes to properties, property flags, the take's time span, and
 * that key arrays point at the curves' own storage. The helpers in the anonymous namespace find
 * records by name, read P records under Properties70 and turn the Connections section into
 * Connection values. Each slot builds its own TakeScene and its own document, so no state carries
 * from one test to the next.
 */
#include "FbxWriting.h"
#include "document/FbxDocumentBuilder.h"

#include <QtTest>

#include <cstring>
#include <map>
#include <set>

namespace {

// Returns only the first child of that name, or nullptr when there is none; childrenNamed reaches
// the rest.
const fbx::Record *child(const fbx::Record &record, const std::string &name) {
    for (const fbx::Record &c : record.children) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// The pointers point into record.children, so they stay valid only while the document they came
// from is alive and unchanged.
std::vector<const fbx::Record *> childrenNamed(const fbx::Record &record, const std::string &name) {
    std::vector<const fbx::Record *> out;
    for (const fbx::Record &c : record.children) {
        if (c.name == name)
            out.push_back(&c);
    }
    return out;
}

const fbx::Record *section(const std::vector<fbx::Record> &document, const std::string &name) {
    for (const fbx::Record &s : document) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

// Yields the text of a std::string or ObjectName value and an empty string for any other
// alternative, so a result of "" cannot tell a wrong type from empty text.
std::string text(const fbx::Value &value) {
    if (auto s = std::get_if<std::string>(&value))
        return *s;
    if (auto n = std::get_if<fbx::ObjectName>(&value))
        return n->name;
    return {};
}

// std::get throws std::bad_variant_access when the value does not hold an int64.
std::int64_t id(const fbx::Value &value) {
    return std::get<std::int64_t>(value);
}

// The P record of a property under an object's Properties70.
const fbx::Record *propertyOf(const fbx::Record &object, const std::string &name) {
    // A P record's first value is the property name; an object without Properties70 yields
    // nullptr, the same as an object without that property.
    const fbx::Record *properties = child(object, "Properties70");
    if (!properties)
        return nullptr;
    for (const fbx::Record &p : properties->children) {
        if (text(p.values.at(0)) == name)
            return &p;
    }
    return nullptr;
}

// One record of the Connections section; property is empty for records with only three values, as
// the OO links have.
struct Connection {
    std::string type;
    std::int64_t source;
    std::int64_t destination;
    std::string property;
};

std::vector<Connection> connections(const std::vector<fbx::Record> &document) {
    std::vector<Connection> out;
    // Dereferences the section without a check, so the document must hold a Connections section.
    for (const fbx::Record &c : section(document, "Connections")->children) {
        out.push_back({text(c.values.at(0)), id(c.values.at(1)), id(c.values.at(2)),
                       c.values.size() > 3 ? text(c.values.at(3)) : std::string()});
    }
    return out;
}

fbx::Time frame(int f) {
    // PAL matches the time mode TakeScene sets, so ticks built here agree with the scene's own.
    return fbx::Time::fromFrame(f, fbx::TimeMode::PAL);
}

void addKeys(fbx::AnimCurve &curve, std::initializer_list<int> frames) {
    auto times = std::make_shared<std::vector<std::int64_t>>();
    std::vector<float> values;
    for (int f : frames) {
        times->push_back(frame(f).ticks());
        // Each value is half its frame, e.g. frame 250 gives 125.0f, which
        // keyArraysAreReferredToNotCopied expects.
        values.push_back(float(f) / 2);
    }
    fbx::KeyAttributes linear;
    linear.interpolation = fbx::Interpolation::Linear;
    curve.addKeys(times, values, linear);
}

// A camera take in small: translation on three channels, a user Vector on
// two, the focal length, and one curve that never gets a key.
struct TakeScene {
    fbx::Manager manager;
    // Members initialise in declaration order, so the manager exists before the scene is created
    // in it, and the scene before every object created in it.
    fbx::Scene *scene = fbx::Scene::create(manager, "Scene");
    fbx::Node *node = fbx::Node::create(*scene, "ValdCameraNode");
    fbx::Camera *camera = fbx::Camera::create(*scene, "ValdCamera");
    fbx::AnimStack *stack = fbx::AnimStack::create(*scene, "Vald Stack");
    fbx::AnimLayer *layer = fbx::AnimLayer::create(*scene, "Layer0");
    // Set by the constructor to the FilmOffsetX curve, which never gets a key.
    fbx::AnimCurve *keyless = nullptr;

    TakeScene() {
        // The metre unit and PAL mode are what sectionsInFileOrder reads back from GlobalSettings.
        scene->globalSettings().setSystemUnit(fbx::SystemUnit::metre());
        scene->globalSettings().setTimeMode(fbx::TimeMode::PAL);
        stack->addMember(*layer);
        fbx::connectSrcObject(scene->rootNode().rootProperty(), *node);
        node->setNodeAttribute(camera);
        // The user Vector property gets a curve node typed from it, joins the layer and is
        // connected to it before being marked Animated.
        fbx::Property &distortion =
            *node->createUserProperty(fbx::DataType::Vector, "distortion_input", "", true);
        distortion.setFlag(fbx::PropertyFlag::Animatable);
        fbx::AnimCurveNode &curveNode = *fbx::AnimCurveNode::createTypedFrom(distortion, *scene);
        layer->addMember(curveNode);
        fbx::connectSrcObject(distortion, curveNode);
        distortion.setFlag(fbx::PropertyFlag::Animated);

        // Three translation channels with keys at 250 to 252; frame 252 is the latest key
        // anywhere, so it becomes the stack's LocalStop.
        for (const char *channel : {"X", "Y", "Z"})
            addKeys(*fbx::curveOf(node->lclTranslation(), *layer, "Lcl Translation", channel, true),
                    {250, 251, 252});
        // These keys are given in falling order; the curve orders them by time, as the
        // single-curve tests show.
        for (const char *channel : {"X", "Y"})
            addKeys(*fbx::curveOf(distortion, *layer, "distortion_input", channel, true),
                    {251, 250});
        // The only key at 249, the earliest in the scene, so it sets LocalStart.
        addKeys(*fbx::curveOf(camera->focalLength(), *layer, "FocalLength", nullptr, true), {249});
        // No keys are added, so the writer drops this curve from Objects while its FilmOffsetX
        // curve node stays: four curve nodes against six curves.
        keyless = fbx::curveOf(camera->filmOffsetX(), *layer, "FilmOffsetX", nullptr, true);
    }
};

} // namespace

class FbxDocumentRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void sectionsInFileOrder();
    void definitionsCountTheObjects();
    void everyCurveHangsOnItsChannel();
    void everyCurveNodeAnimatesItsProperty();
    void hierarchyAndAnimationConnections();
    void userPropertyFlags();
    void takeSpansItsKeys();
    void keyArraysAreReferredToNotCopied();
    void optionsLeaveThingsOut_data();
    void optionsLeaveThingsOut();
};

void FbxDocumentRecordsTest::sectionsInFileOrder() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    QStringList names;
    for (const fbx::Record &s : document)
        names << QString::fromStdString(s.name);
    // QStringList comparison is order-sensitive, so this pins the section order and not just their
    // presence.
    QCOMPARE(names, (QStringList{"GlobalSettings", "Documents", "References", "Definitions",
                                 "Objects", "Connections", "Takes"}));
    const fbx::Record &unit = *propertyOf(*section(document, "GlobalSettings"), "UnitScaleFactor");
    // Index 4 is the first value after name, type, subtype and flags, the layout userPropertyFlags
    // lists.
    QCOMPARE(std::get<double>(unit.values.at(4)), 100.0);
    const fbx::Record &mode = *propertyOf(*section(document, "GlobalSettings"), "TimeMode");
    QCOMPARE(std::get<std::int32_t>(mode.values.at(4)), 10);
}

void FbxDocumentRecordsTest::definitionsCountTheObjects() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    const fbx::Record &objects = *section(document, "Objects");
    std::map<std::string, int> perType;
    std::set<std::int64_t> ids;
    for (const fbx::Record &object : objects.children) {
        ++perType[object.name];
        // Id 0 is the root node's id in Connections and in RootNode, so no written object may use
        // it.
        const std::int64_t objectId = id(object.values.at(0));
        QVERIFY(objectId != 0);
        QVERIFY2(ids.insert(objectId).second, "object ids are unique");
    }
    // Six curves with keys; the keyless one is left out, its curve node stays.
    const std::map<std::string, int> expected{{"NodeAttribute", 1},      {"Model", 1},
                                              {"AnimationStack", 1},     {"AnimationLayer", 1},
                                              {"AnimationCurveNode", 4}, {"AnimationCurve", 6}};
    // 1 + 1 + 1 + 1 + 4 + 6 gives 14 objects, the figure optionsLeaveThingsOut expects with
    // animation on.
    QCOMPARE(perType, expected);
    QVERIFY(!ids.count(take.keyless->id()));

    const fbx::Record &definitions = *section(document, "Definitions");
    // The extra one is the GlobalSettings type, which withSettings adds below: 14 objects give a
    // count of 15.
    QCOMPARE(std::get<std::int32_t>(child(definitions, "Count")->values.at(0)),
             std::int32_t(objects.children.size() + 1));
    std::map<std::string, int> defined;
    for (const fbx::Record *type : childrenNamed(definitions, "ObjectType"))
        defined[text(type->values.at(0))] =
            std::get<std::int32_t>(child(*type, "Count")->values.at(0));
    std::map<std::string, int> withSettings = expected;
    withSettings["GlobalSettings"] = 1;
    QCOMPARE(defined, withSettings);
}

void FbxDocumentRecordsTest::everyCurveHangsOnItsChannel() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    std::map<std::int64_t, const fbx::Record *> byId;
    for (const fbx::Record &object : section(document, "Objects")->children)
        byId[id(object.values.at(0))] = &object;
    const std::vector<Connection> all = connections(document);
    for (const fbx::Record *curve :
         childrenNamed(*section(document, "Objects"), "AnimationCurve")) {
        std::vector<Connection> up;
        for (const Connection &c : all) {
            if (c.source == id(curve->values.at(0)))
                up.push_back(c);
        }
        // Exactly one link per curve: none dangling, none doubled.
        QCOMPARE(up.size(), std::size_t(1));
        QCOMPARE(up[0].type, std::string("OP"));
        // operator[] inserts nullptr for an id missing from Objects, so the QVERIFY below catches
        // a link to an object that was never written.
        const fbx::Record *curveNode = byId[up[0].destination];
        QVERIFY(curveNode);
        QCOMPARE(curveNode->name, std::string("AnimationCurveNode"));
        // "d|X" for a Vector channel, "d|FocalLength" for a Number: a channel the node has.
        QVERIFY2(propertyOf(*curveNode, up[0].property), up[0].property.c_str());
        QCOMPARE(up[0].property.substr(0, 2), std::string("d|"));
    }
}

void FbxDocumentRecordsTest::everyCurveNodeAnimatesItsProperty() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    std::map<std::int64_t, const fbx::Record *> byId;
    for (const fbx::Record &object : section(document, "Objects")->children)
        byId[id(object.values.at(0))] = &object;
    std::map<std::string, std::string> animated; // curve node name -> property
    for (const Connection &c : connections(document)) {
        // Connections to the root id 0 or to other types land here as null or as other names and
        // are skipped.
        const fbx::Record *source = byId[c.source];
        if (!source || source->name != "AnimationCurveNode" || c.type != "OP")
            continue;
        const fbx::Record *owner = byId[c.destination];
        QVERIFY(owner);
        const fbx::Record *p = propertyOf(*owner, c.property);
        QVERIFY2(p, c.property.c_str());
        // The layer switched flag 4 on, or the writer did; flag 2 is there in any case.
        QVERIFY(text(p->values.at(3)).find('A') != std::string::npos);
        // Keyed by the curve node's name; the translation node is named "T", unlike its property,
        // and a later link under the same name would overwrite an earlier one.
        animated[text(source->values.at(1))] = c.property;
    }
    const std::map<std::string, std::string> expected{{"T", "Lcl Translation"},
                                                      {"distortion_input", "distortion_input"},
                                                      {"FocalLength", "FocalLength"},
                                                      {"FilmOffsetX", "FilmOffsetX"}};
    QCOMPARE(animated, expected);
    const fbx::Record &model = *childrenNamed(*section(document, "Objects"), "Model").front();
    // The model's translation carries exactly "A+", with no user flag, unlike the user property
    // checked in userPropertyFlags.
    QCOMPARE(text(propertyOf(model, "Lcl Translation")->values.at(3)), std::string("A+"));
}

void FbxDocumentRecordsTest::hierarchyAndAnimationConnections() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    std::set<std::tuple<std::int64_t, std::int64_t>> oo;
    for (const Connection &c : connections(document)) {
        if (c.type == "OO")
            oo.insert({c.source, c.destination});
    }
    // The node hangs on the root by id 0, the camera attribute on the node, the layer on the
    // stack.
    QVERIFY(oo.count({take.node->id(), 0}));
    QVERIFY(oo.count({take.camera->id(), take.node->id()}));
    QVERIFY(oo.count({take.layer->id(), take.stack->id()}));
    // Covers every curve node the layer holds, whether added explicitly or through curveOf.
    for (const fbx::AnimCurveNode *curveNode : take.layer->members())
        QVERIFY(oo.count({curveNode->id(), take.layer->id()}));
    const fbx::Record &documents = *section(document, "Documents");
    const fbx::Record &doc = *child(documents, "Document");
    QCOMPARE(std::get<std::int64_t>(child(doc, "RootNode")->values.at(0)), std::int64_t(0));
    QCOMPARE(text(propertyOf(doc, "ActiveAnimStackName")->values.at(4)), std::string("Vald Stack"));
}

void FbxDocumentRecordsTest::userPropertyFlags() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    const fbx::Record &model = *childrenNamed(*section(document, "Objects"), "Model").front();
    const fbx::Record &p = *propertyOf(model, "distortion_input");
    QCOMPARE(text(p.values.at(1)), std::string("Vector"));
    QCOMPARE(text(p.values.at(3)), std::string("A+U"));
    // Seven values: the four leading fields plus the three Vector components.
    QCOMPARE(p.values.size(), std::size_t(7)); // name, type, subtype, flags, x, y, z
}

void FbxDocumentRecordsTest::takeSpansItsKeys() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    const fbx::Record &stack =
        *childrenNamed(*section(document, "Objects"), "AnimationStack").front();
    // The span runs from the earliest key (249, focal length) to the latest (252, translation),
    // across all curves of the stack.
    QCOMPARE(std::get<std::int64_t>(propertyOf(stack, "LocalStart")->values.at(4)),
             frame(249).ticks());
    QCOMPARE(std::get<std::int64_t>(propertyOf(stack, "LocalStop")->values.at(4)),
             frame(252).ticks());
    const fbx::Record &takes = *section(document, "Takes");
    QCOMPARE(text(child(takes, "Current")->values.at(0)), std::string("Vald Stack"));
    const fbx::Record &t = *child(takes, "Take");
    // The take file name is the stack name "Vald Stack" with its space turned into an underscore,
    // plus ".tak".
    QCOMPARE(text(child(t, "FileName")->values.at(0)), std::string("Vald_Stack.tak"));
    QCOMPARE(std::get<std::int64_t>(child(t, "LocalTime")->values.at(0)), frame(249).ticks());
    QCOMPARE(std::get<std::int64_t>(child(t, "LocalTime")->values.at(1)), frame(252).ticks());
    QCOMPARE(std::get<std::int64_t>(child(t, "ReferenceTime")->values.at(1)), frame(252).ticks());
}

void FbxDocumentRecordsTest::keyArraysAreReferredToNotCopied() {
    TakeScene take;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, {});
    // With false the call finds the existing X curve instead of creating one, so the name argument
    // can be nullptr.
    const fbx::AnimCurve &curve =
        *fbx::curveOf(take.node->lclTranslation(), *take.layer, nullptr, "X", false);
    const fbx::Record *record = nullptr;
    for (const fbx::Record *r : childrenNamed(*section(document, "Objects"), "AnimationCurve")) {
        if (id(r->values.at(0)) == curve.id())
            record = r;
    }
    QVERIFY(record);
    const auto &times =
        std::get<fbx::ArrayView<std::int64_t>>(child(*record, "KeyTime")->values.at(0));
    const auto &values =
        std::get<fbx::ArrayView<float>>(child(*record, "KeyValueFloat")->values.at(0));
    // The curve's own arrays, not copies of them.
    QCOMPARE(times.data, curve.keyTimes().data());
    QCOMPARE(values.data, curve.keyValues().data());
    QCOMPARE(
        std::vector<std::int64_t>(times.begin(), times.end()),
        (std::vector<std::int64_t>{frame(250).ticks(), frame(251).ticks(), frame(252).ticks()}));
    QCOMPARE(std::vector<float>(values.begin(), values.end()),
             (std::vector<float>{125.0f, 125.5f, 126.0f}));
    QCOMPARE(curve.keyCount(), 3);
    QCOMPARE(curve.keyValue(2), 126.0f);
    // One attribute for all three keys: linear, auto tangent, weights of one third.
    QCOMPARE(std::get<std::vector<std::int32_t>>(child(*record, "KeyAttrFlags")->values.at(0)),
             std::vector<std::int32_t>{0x104});
    QCOMPARE(std::get<std::vector<std::int32_t>>(child(*record, "KeyAttrRefCount")->values.at(0)),
             std::vector<std::int32_t>{3});
    const auto &data =
        std::get<fbx::FloatBitsArray>(child(*record, "KeyAttrDataFloat")->values.at(0)).values;
    QCOMPARE(data.size(), std::size_t(4));
    std::uint32_t weights;
    // The float is copied as raw bits and compared as an integer, so the check is bit-exact rather
    // than a floating-point comparison.
    std::memcpy(&weights, &data[2], sizeof weights);
    QCOMPARE(weights, 0x0D050D05u);
}

void FbxDocumentRecordsTest::optionsLeaveThingsOut_data() {
    QTest::addColumn<bool>("animation");
    QTest::addColumn<bool>("globalSettings");
    // Each row turns one option off and keeps the other on.
    QTest::newRow("no animation") << false << true;
    QTest::newRow("no global settings") << true << false;
}

void FbxDocumentRecordsTest::optionsLeaveThingsOut() {
    QFETCH(bool, animation);
    QFETCH(bool, globalSettings);
    TakeScene take;
    fbx::ExportOptions options;
    options.animation = animation;
    options.globalSettings = globalSettings;
    const std::vector<fbx::Record> document = fbx::buildDocument(*take.scene, options);
    const fbx::Record &objects = *section(document, "Objects");
    // Seeded with 0 so links to the root node count as pointing at a known object.
    std::set<std::int64_t> ids{0};
    for (const fbx::Record &object : objects.children) {
        ids.insert(id(object.values.at(0)));
        // rfind at position 0 tests the prefix: without animation no object name may begin with
        // "Animation".
        QVERIFY(animation || object.name.rfind("Animation", 0) != 0);
    }
    // 14 objects with animation; without it only the NodeAttribute and the Model remain.
    QCOMPARE(objects.children.size(), std::size_t(animation ? 14 : 2));
    for (const Connection &c : connections(document))
        QVERIFY(ids.count(c.source) && ids.count(c.destination));
    const fbx::Record &takes = *section(document, "Takes");
    // Takes holds Current and one Take with animation, only Current without it.
    QCOMPARE(takes.children.size(), std::size_t(animation ? 2 : 1));
    QCOMPARE(text(child(takes, "Current")->values.at(0)),
             std::string(animation ? "Vald Stack" : ""));
    const fbx::Record &unit = *propertyOf(*section(document, "GlobalSettings"), "UnitScaleFactor");
    // The section is still written when global settings are off, but carries 1.0 instead of the
    // metre scene's 100.
    QCOMPARE(std::get<double>(unit.values.at(4)), globalSettings ? 100.0 : 1.0);
}

QTEST_GUILESS_MAIN(FbxDocumentRecordsTest)
#include "FbxDocumentRecordsTest.moc"
