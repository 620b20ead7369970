/*
 * Builds the seven top-level records of an FBX document from a scene. collect() sorts the scene's
 * objects by kind. It drops the root node, the scene and the global settings, and also drops every
 * animation object when animation is off. Each section builder then reads that one collection, so
 * the Definitions counts, the Objects records and the Connections all cover the same set. A
 * connection is written only when its far end was collected or is the root, id 0.
 */
#include "document/FbxDocumentBuilder.h"

#include "document/FbxFileRules.h"
#include "document/FbxObjectRecords.h"
#include "document/FbxPropertyRecords.h"
#include "scene/FbxAnimCurve.h"
#include "scene/FbxAnimCurveNode.h"
#include "scene/FbxAnimStack.h"
#include "scene/FbxCamera.h"
#include "scene/FbxClassProperties.h"
#include "scene/FbxScene.h"

#include <unordered_set>

namespace fbx {

namespace {

constexpr std::int32_t kGlobalSettingsVersion = 1000;
constexpr std::int32_t kDefinitionsVersion = 100;
constexpr std::int64_t kSceneRootId = 0; // the root node's id in every file

// The objects a file holds, by kind, each kind in creation order.
struct ExportedObjects {
    std::vector<const Camera *> cameras;
    std::vector<const Node *> nodes;
    std::vector<const AnimStack *> stacks;
    std::vector<const AnimLayer *> layers;
    std::vector<const AnimCurveNode *> curveNodes;
    std::vector<const AnimCurve *> curves;
    // Every collected object, used to check whether a connection's far end was written; its size
    // is the object count in Definitions.
    std::unordered_set<const Object *> all;

    std::size_t count() const { return all.size(); }
};

// Each object goes into at most one kind list. `continue` also skips the insert into `all` below,
// so a skipped object leaves no trace. Keyless curves are dropped here through isCurveWritten,
// which keeps their connections out as well.
ExportedObjects collect(const Scene &scene, const ExportOptions &options) {
    ExportedObjects out;
    for (Object *object : scene.objects()) {
        switch (object->kind()) {
        case ObjectKind::Camera:
            out.cameras.push_back(static_cast<const Camera *>(object));
            break;
        case ObjectKind::Node:
            // The root node gets no Model record; nodes under it connect to id 0 instead.
            if (object == &scene.rootNode())
                continue;
            out.nodes.push_back(static_cast<const Node *>(object));
            break;
        case ObjectKind::AnimStack:
            if (!options.animation)
                continue;
            out.stacks.push_back(static_cast<const AnimStack *>(object));
            break;
        case ObjectKind::AnimLayer:
            if (!options.animation)
                continue;
            out.layers.push_back(static_cast<const AnimLayer *>(object));
            break;
        case ObjectKind::AnimCurveNode:
            if (!options.animation)
                continue;
            out.curveNodes.push_back(static_cast<const AnimCurveNode *>(object));
            break;
        case ObjectKind::AnimCurve:
            if (!options.animation || !isCurveWritten(*static_cast<const AnimCurve *>(object)))
                continue;
            out.curves.push_back(static_cast<const AnimCurve *>(object));
            break;
        // The scene and its global settings are written as sections of their own, not as Object
        // records.
        case ObjectKind::Scene:
        case ObjectKind::GlobalSettings:
            continue;
        }
        out.all.insert(object);
    }
    return out;
}

// With globalSettings off, the class table's default values are written instead of the scene's.
Record globalSettingsSection(const Scene &scene, const ExportOptions &options) {
    Record section("GlobalSettings", {}, true);
    section.add(Record("Version", {kGlobalSettingsVersion}));
    section.add(options.globalSettings ? properties70(scene.globalSettings())
                                       : properties70(globalSettingsProperties()));
    return section;
}

// The stack a reader opens first: the first one.
std::string activeStackName(const ExportedObjects &objects) {
    // Empty when animation is off or the scene has no stacks.
    return objects.stacks.empty() ? std::string() : objects.stacks.front()->name();
}

// The Document record carries the scene's id and names the root node by id 0.
Record documentsSection(const Scene &scene, const ExportedObjects &objects) {
    Record section("Documents", {}, true);
    section.add(Record("Count", {std::int32_t{1}}));
    Record &document =
        section.add(Record("Document", {scene.id(), std::string(), std::string("Scene")}, true));
    Record &properties = document.add(Record("Properties70", {}, true));
    properties.add(Record(
        "P", {std::string("SourceObject"), std::string("object"), std::string(), std::string()}));
    properties.add(Record("P", {std::string("ActiveAnimStackName"), std::string("KString"),
                                std::string(), std::string(), activeStackName(objects)}));
    document.add(Record("RootNode", {kSceneRootId}));
    return section;
}

Record objectType(const char *type, std::size_t count) {
    Record record("ObjectType", {std::string(type)}, true);
    record.add(Record("Count", {static_cast<std::int32_t>(count)}));
    return record;
}

// Same as the plain ObjectType record, plus a PropertyTemplate named `templateName` that takes
// ownership of the `properties` record.
Record objectType(const char *type, std::size_t count, const char *templateName,
                  Record properties) {
    Record record = objectType(type, count);
    Record &propertyTemplate =
        record.add(Record("PropertyTemplate", {std::string(templateName)}, true));
    propertyTemplate.add(std::move(properties));
    return record;
}

// Count is the number of collected objects plus one. Each type record appears only when it has
// objects, except GlobalSettings, which always counts 1.
Record definitionsSection(const ExportedObjects &objects) {
    Record section("Definitions", {}, true);
    section.add(Record("Version", {kDefinitionsVersion}));
    // The global settings count as an object of their own.
    section.add(Record("Count", {static_cast<std::int32_t>(objects.count() + 1)}));
    section.add(objectType("GlobalSettings", 1));
    if (!objects.stacks.empty())
        section.add(objectType("AnimationStack", objects.stacks.size(), "FbxAnimStack",
                               properties70(animStackProperties())));
    if (!objects.layers.empty())
        section.add(objectType("AnimationLayer", objects.layers.size(), "FbxAnimLayer",
                               properties70(animLayerProperties())));
    if (!objects.cameras.empty())
        section.add(objectType("NodeAttribute", objects.cameras.size(), "FbxCamera",
                               properties70(cameraProperties())));
    if (!objects.nodes.empty())
        section.add(
            objectType("Model", objects.nodes.size(), "FbxNode", properties70(nodeProperties())));
    // The curve-node template holds a single compound property d with no value.
    if (!objects.curveNodes.empty()) {
        Record properties("Properties70", {}, true);
        properties.add(
            Record("P", {std::string("d"), std::string("Compound"), std::string(), std::string()}));
        section.add(objectType("AnimationCurveNode", objects.curveNodes.size(), "FbxAnimCurveNode",
                               std::move(properties)));
    }
    // Curves get a type record without a template.
    if (!objects.curves.empty())
        section.add(objectType("AnimationCurve", objects.curves.size()));
    return section;
}

// Records go kind by kind, each kind in creation order. Stack records take their spans from
// localSpanOf and referenceSpanOf.
Record objectsSection(const ExportedObjects &objects) {
    Record section("Objects", {}, true);
    for (const Camera *camera : objects.cameras)
        section.add(cameraRecord(*camera));
    for (const Node *node : objects.nodes)
        section.add(modelRecord(*node));
    for (const AnimStack *stack : objects.stacks)
        section.add(animStackRecord(*stack, localSpanOf(*stack), referenceSpanOf(*stack)));
    for (const AnimLayer *layer : objects.layers)
        section.add(animLayerRecord(*layer));
    for (const AnimCurveNode *curveNode : objects.curveNodes)
        section.add(animCurveNodeRecord(*curveNode));
    for (const AnimCurve *curve : objects.curves)
        section.add(animCurveRecord(*curve));
    return section;
}

// OO links an object to an object, with the source first, as in child to parent.
Record connection(std::int64_t source, std::int64_t destination) {
    return Record("C", {std::string("OO"), source, destination});
}

// OP links the source to the named property of the destination.
Record connection(std::int64_t source, std::int64_t destination, const std::string &property) {
    return Record("C", {std::string("OP"), source, destination, property});
}

// A node whose parent is neither the root nor a collected node gets no connection.
Record connectionsSection(const Scene &scene, const ExportedObjects &objects) {
    Record section("Connections", {}, true);
    for (const Node *node : objects.nodes) {
        const Node *parent = node->parent();
        if (parent == &scene.rootNode())
            section.add(connection(node->id(), kSceneRootId));
        else if (parent && objects.all.count(parent))
            section.add(connection(node->id(), parent->id()));
    }
    // A camera attribute connects to its node only when that node was collected.
    for (const Camera *camera : objects.cameras) {
        if (camera->node() && objects.all.count(camera->node()))
            section.add(connection(camera->id(), camera->node()->id()));
    }
    // Stacks and layers are collected together under the same animation option, so each stack's
    // member layers connect to it; in the same way, each layer's member curve nodes connect to
    // that layer.
    for (const AnimStack *stack : objects.stacks) {
        for (const AnimLayer *layer : stack->members())
            section.add(connection(layer->id(), stack->id()));
    }
    for (const AnimLayer *layer : objects.layers) {
        for (const AnimCurveNode *curveNode : layer->members())
            section.add(connection(curveNode->id(), layer->id()));
    }
    // A curve node connects to the property it drives, by that property's name, only when the
    // property's owner was written.
    for (const AnimCurveNode *curveNode : objects.curveNodes) {
        const Property *property = curveNode->boundProperty();
        if (property && objects.all.count(&property->owner()))
            section.add(connection(curveNode->id(), property->owner().id(), property->name()));
    }
    // Each written curve connects to its curve node's channel property; a channel named N gives
    // "d|N". Keyless curves are not in `all` and are skipped.
    for (const AnimCurveNode *curveNode : objects.curveNodes) {
        for (int channel = 0; channel < curveNode->channelCount(); ++channel) {
            for (const AnimCurve *curve : curveNode->curves(channel)) {
                if (!objects.all.count(curve))
                    continue;
                section.add(connection(curve->id(), curveNode->id(),
                                       "d|" + curveNode->channelName(channel)));
            }
        }
    }
    return section;
}

// Take files are named after the take, with blanks made underscores.
std::string takeFileName(std::string name) {
    // Only spaces change, so "Take 001" becomes "Take_001.tak".
    for (char &c : name) {
        if (c == ' ')
            c = '_';
    }
    return name + ".tak";
}

// Current names the first stack. Each take repeats its stack's spans in ticks, from the same
// functions the stack record uses, so the two always agree.
Record takesSection(const ExportedObjects &objects) {
    Record section("Takes", {}, true);
    section.add(Record("Current", {activeStackName(objects)}));
    for (const AnimStack *stack : objects.stacks) {
        const TimeSpan local = localSpanOf(*stack);
        const TimeSpan reference = referenceSpanOf(*stack);
        Record &take = section.add(Record("Take", {stack->name()}, true));
        take.add(Record("FileName", {takeFileName(stack->name())}));
        take.add(Record("LocalTime", {local.start.ticks(), local.stop.ticks()}));
        take.add(Record("ReferenceTime", {reference.start.ticks(), reference.stop.ticks()}));
    }
    return section;
}

} // namespace

// The sections go in a fixed order, and References is always empty; reserve(7) matches the seven
// sections pushed.
std::vector<Record> buildDocument(const Scene &scene, const ExportOptions &options) {
    const ExportedObjects objects = collect(scene, options);
    std::vector<Record> sections;
    sections.reserve(7);
    sections.push_back(globalSettingsSection(scene, options));
    sections.push_back(documentsSection(scene, objects));
    sections.push_back(Record("References", {}, true));
    sections.push_back(definitionsSection(objects));
    sections.push_back(objectsSection(objects));
    sections.push_back(connectionsSection(scene, objects));
    sections.push_back(takesSection(objects));
    return sections;
}

} // namespace fbx
