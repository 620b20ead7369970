/*
 * Answers test queries about an FBX record tree that the test-side reader parsed. `read` loads the
 * top-level sections. `objects`, `object` and `objectById` wrap children of the "Objects" section
 * into `Object` values. `properties` splits "Properties70" P entries, and `connections` splits C
 * entries of "Connections". `curveNodeOf` and `curveOf` follow OP connections from an owner to an
 * AnimationCurveNode and then to its AnimationCurve, and `readCurve` pairs each key with its
 * run-length attribute. Nothing is cached, so every query rescans the records, and an `Object`
 * points into the view's `sections_`, so it is valid only while that view lives.
 */
#include "FbxFileView.h"

#include "FbxTestReader.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// An object's name value, "Name\x00\x01Class" in binary and "Class::Name" in
// ASCII, or already split by the reader.
std::string objectNameOf(const fbx::Value &value) {
    // A reader that already split the name hands over an ObjectName, whose name part is used as
    // is.
    if (const auto *split = std::get_if<fbx::ObjectName>(&value))
        return split->name;
    const std::string *text = std::get_if<std::string>(&value);
    // Non-text values such as numbers give an empty name.
    if (!text)
        return {};
    // The separator is built with an explicit length because a literal starting with a NUL would
    // be empty as a C string; "Cam\x00\x01Model" gives "Cam".
    const std::string binarySeparator("\x00\x01", 2);
    const auto binary = text->find(binarySeparator);
    if (binary != std::string::npos)
        return text->substr(0, binary);
    // Only the first "::" splits, so "Model::Cam" gives "Cam" and "A::B::C" gives "B::C"; text
    // with neither separator is returned whole.
    const auto ascii = text->find("::");
    if (ascii != std::string::npos)
        return text->substr(ascii + 2);
    return *text;
}

// memcpy copies the float's bit pattern exactly, so -0.0f and 0.0f give different words, and so do
// NaNs with different payloads.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::optional<FbxFileView::Object> objectOf(const fbx::Record &record) {
    // Objects carry id, name and class as their first three values; shorter records are skipped by
    // both `objects` and `objectById`.
    if (record.values.size() < 3)
        return std::nullopt;
    FbxFileView::Object object;
    object.record = &record;
    if (const auto *exact = std::get_if<std::int64_t>(&record.values[0]))
        object.id = *exact; // ids may exceed a double's exact range
    else
        object.id = static_cast<std::int64_t>(FbxFileView::number(record.values[0]).value_or(0));
    object.name = objectNameOf(record.values[1]);
    object.subclass = FbxFileView::text(record.values[2]);
    return object;
}

} // namespace

std::optional<FbxFileView> FbxFileView::read(const std::string &path, std::string *error) {
    std::optional<fbxtest::FbxFile> file = fbxtest::readFbx(path, error);
    if (!file)
        return std::nullopt;
    // The records are moved in, so the reader's file object is left without them.
    FbxFileView view(std::move(file->records));
    view.binary_ = file->binary;
    return view;
}

// Returns the first child of that name and ignores later duplicates; the pointer stays valid as
// long as `record` does.
const fbx::Record *FbxFileView::child(const fbx::Record &record, const std::string &name) {
    for (const fbx::Record &each : record.children) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}

const fbx::Record *FbxFileView::section(const std::string &name) const {
    for (const fbx::Record &each : sections_) {
        if (each.name == name)
            return &each;
    }
    return nullptr;
}

std::vector<FbxFileView::Object> FbxFileView::objects(const std::string &kind) const {
    std::vector<Object> found;
    // A file without an Objects section gives an empty list rather than failing.
    const fbx::Record *objectsSection = section("Objects");
    if (!objectsSection)
        return found;
    for (const fbx::Record &record : objectsSection->children) {
        if (record.name != kind)
            continue;
        if (std::optional<Object> object = objectOf(record))
            found.push_back(*object);
    }
    return found;
}

// Rebuilds the whole `objects(kind)` list on every call and returns the first match by name.
std::optional<FbxFileView::Object> FbxFileView::object(const std::string &kind,
                                                       const std::string &name) const {
    for (const Object &each : objects(kind)) {
        if (each.name == name)
            return each;
    }
    return std::nullopt;
}

std::optional<FbxFileView::Object> FbxFileView::objectById(std::int64_t id) const {
    const fbx::Record *objectsSection = section("Objects");
    if (!objectsSection)
        return std::nullopt;
    // Every kind of object is searched, and the first record in file order with that id wins.
    for (const fbx::Record &record : objectsSection->children) {
        std::optional<Object> object = objectOf(record);
        if (object && object->id == id)
            return object;
    }
    return std::nullopt;
}

std::vector<FbxFileView::Property> FbxFileView::properties(const fbx::Record &owner) {
    std::vector<Property> found;
    const fbx::Record *list = child(owner, "Properties70");
    if (!list)
        return found;
    for (const fbx::Record &p : list->children) {
        // Only "P" entries with at least name, type, subtype and flags are kept; for example, P
        // "Lcl Translation", "Lcl Translation", "", "A", 1, 2, 3 keeps 1, 2, 3 as raw values.
        if (p.name != "P" || p.values.size() < 4)
            continue;
        Property property;
        property.name = text(p.values[0]);
        property.type = text(p.values[1]);
        property.subtype = text(p.values[2]);
        property.flags = text(p.values[3]);
        property.values.assign(p.values.begin() + 4, p.values.end());
        found.push_back(std::move(property));
    }
    return found;
}

std::optional<FbxFileView::Property> FbxFileView::property(const Object &object,
                                                           const std::string &name) {
    // All properties are parsed, and then the first match is moved out of the temporary list.
    for (Property &each : properties(*object.record)) {
        if (each.name == name)
            return std::move(each);
    }
    return std::nullopt;
}

std::vector<FbxFileView::Connection> FbxFileView::connections() const {
    std::vector<Connection> found;
    const fbx::Record *list = section("Connections");
    if (!list)
        return found;
    for (const fbx::Record &c : list->children) {
        // An OO connection has three values and so leaves `property` empty; records with fewer
        // values are dropped.
        if (c.name != "C" || c.values.size() < 3)
            continue;
        Connection connection;
        connection.type = text(c.values[0]);
        const auto id = [](const fbx::Value &value) {
            if (const auto *exact = std::get_if<std::int64_t>(&value))
                return *exact;
            // An unreadable id becomes -1 rather than the 0 that `objectOf` uses, so a malformed
            // connection cannot match an object whose own id also failed to parse.
            return static_cast<std::int64_t>(number(value).value_or(-1));
        };
        connection.source = id(c.values[1]);
        connection.destination = id(c.values[2]);
        if (c.values.size() > 3)
            connection.property = text(c.values[3]);
        found.push_back(connection);
    }
    return found;
}

std::vector<std::int64_t> FbxFileView::sourcesOf(std::int64_t destination, const std::string &type,
                                                 const std::string &property) const {
    std::vector<std::int64_t> found;
    for (const Connection &c : connections()) {
        // The property must match exactly, so the default "" selects OO connections; sources keep
        // file order.
        if (c.destination == destination && c.type == type && c.property == property)
            found.push_back(c.source);
    }
    return found;
}

std::optional<FbxFileView::Object> FbxFileView::curveNodeOf(const Object &owner,
                                                            const std::string &property) const {
    for (std::int64_t source : sourcesOf(owner.id, "OP", property)) {
        std::optional<Object> node = objectById(source);
        // OP sources that are not AnimationCurveNode records are skipped, and the first curve node
        // in file order is returned.
        if (node && node->record->name == "AnimationCurveNode")
            return node;
    }
    return std::nullopt;
}

std::optional<FbxFileView::Object> FbxFileView::curveOf(const Object &curveNode,
                                                        const std::string &channel) const {
    std::vector<Object> curves;
    for (const Connection &c : connections()) {
        // An empty channel accepts every OP connection to the node.
        if (c.destination != curveNode.id || c.type != "OP" ||
            (!channel.empty() && c.property != channel))
            continue;
        std::optional<Object> curve = objectById(c.source);
        if (curve && curve->record->name == "AnimationCurve")
            curves.push_back(*curve);
    }
    // Zero or several matching curves give nullopt, so an empty channel on a three-channel node
    // finds nothing.
    if (curves.size() != 1)
        return std::nullopt;
    return curves.front();
}

FbxFileView::Curve FbxFileView::readCurve(const Object &curve) {
    Curve result;
    const fbx::Record &record = *curve.record;
    // Yields the first value of the named child, which holds the whole array, or null when the
    // child or its value is missing.
    const auto array = [&](const char *name) -> const fbx::Value * {
        const fbx::Record *r = child(record, name);
        return r && !r->values.empty() ? &r->values[0] : nullptr;
    };
    if (const fbx::Record *def = child(record, "Default"); def && !def->values.empty())
        result.defaultValue = number(def->values[0]).value_or(NAN);

    std::vector<std::int64_t> times;
    if (const fbx::Value *value = array("KeyTime")) {
        // The exact int64 form is preferred, because converting through double loses exactness
        // above 2^53.
        if (const auto *exact = std::get_if<std::vector<std::int64_t>>(value))
            times = *exact;
        else
            for (double t : numbers(*value))
                times.push_back(static_cast<std::int64_t>(t));
    }
    const fbx::Value *values = array("KeyValueFloat");
    const std::vector<double> keyValues = values ? numbers(*values) : std::vector<double>{};
    const fbx::Value *flagsValue = array("KeyAttrFlags");
    const fbx::Value *dataValue = array("KeyAttrDataFloat");
    const fbx::Value *countValue = array("KeyAttrRefCount");
    const std::vector<double> flags = flagsValue ? numbers(*flagsValue) : std::vector<double>{};
    const std::vector<std::uint32_t> data =
        dataValue ? floatBits(*dataValue) : std::vector<std::uint32_t>{};
    const std::vector<double> counts = countValue ? numbers(*countValue) : std::vector<double>{};

    // Consistency needs all three attribute arrays, one value per time, one count per flag and
    // four data words per flag; for example, 2 attributes need flags 2, counts 2 and data 8.
    result.consistent = flagsValue && dataValue && countValue && keyValues.size() == times.size() &&
                        counts.size() == flags.size() && data.size() == 4 * flags.size();
    size_t attribute = 0;
    double usedOfAttribute = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        Key key;
        key.time = times[i];
        key.value = i < keyValues.size() ? float(keyValues[i]) : NAN;
        // A run-length walk: with counts [2, 1] over three keys, keys 0 and 1 take attribute 0 and
        // key 2 moves on to attribute 1; attributes with a zero count are stepped over.
        while (attribute < counts.size() && usedOfAttribute >= counts[attribute]) {
            ++attribute;
            usedOfAttribute = 0;
        }
        if (result.consistent && attribute < counts.size()) {
            key.flags = static_cast<std::int32_t>(flags[attribute]);
            for (int slot = 0; slot < 4; ++slot)
                key.data[slot] = data[4 * attribute + size_t(slot)];
            ++usedOfAttribute;
        } else {
            // Once the attributes run out before the keys, `consistent` turns false for good, and
            // the remaining keys keep zero flags and zero data.
            result.consistent = false;
        }
        result.keys.push_back(key);
    }
    return result;
}

std::optional<double> FbxFileView::number(const fbx::Value &value) {
    return fbxtest::numberOf(value);
}

std::string FbxFileView::text(const fbx::Value &value) {
    // Numbers and other non-text values give an empty string.
    if (const auto *s = std::get_if<std::string>(&value))
        return *s;
    if (const auto *split = std::get_if<fbx::ObjectName>(&value))
        return split->name;
    return {};
}

std::vector<double> FbxFileView::numbers(const fbx::Value &value) {
    // A value that `numbersOf` cannot read as numbers gives an empty vector, which makes
    // `readCurve` report the curve as inconsistent.
    return fbxtest::numbersOf(value).value_or(std::vector<double>{});
}

std::vector<std::uint32_t> FbxFileView::floatBits(const fbx::Value &value) {
    std::vector<std::uint32_t> bits;
    if (const auto *floats = std::get_if<std::vector<float>>(&value)) {
        for (float f : *floats)
            bits.push_back(bitsOf(f));
    } else if (const auto *marked = std::get_if<fbx::FloatBitsArray>(&value)) {
        for (float f : marked->values)
            bits.push_back(bitsOf(f));
    } else if (const auto *ints = std::get_if<std::vector<std::int32_t>>(&value)) {
        // ASCII files print these floats as their bit patterns.
        for (std::int32_t i : *ints)
            bits.push_back(static_cast<std::uint32_t>(i));
    } else if (const auto *longs = std::get_if<std::vector<std::int64_t>>(&value)) {
        // An int64 is truncated to its low 32 bits; any other value type gives an empty vector.
        for (std::int64_t i : *longs)
            bits.push_back(static_cast<std::uint32_t>(i));
    }
    return bits;
}
