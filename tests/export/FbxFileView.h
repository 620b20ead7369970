#pragma once

// Questions the tests ask of an FBX file's record tree, as read back by the
// test-side record reader: the objects by kind and name, their Properties70
// entries, the connections between them, and an animation curve's keys. The
// other readers do not expose property flags, curves of camera or user
// properties, or the key attribute arrays; this view does.

#include "format/FbxRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class FbxFileView {
public:
    FbxFileView() = default;
    explicit FbxFileView(std::vector<fbx::Record> sections) : sections_(std::move(sections)) {}

    // Reads a written file with the test-side record reader; nullopt, with
    // the reader's reason in *error, when the file does not parse.
    static std::optional<FbxFileView> read(const std::string &path, std::string *error);
    bool binary() const { return binary_; }

    struct Object {
        const fbx::Record *record = nullptr;
        std::int64_t id = 0;
        std::string name;
        std::string subclass; // third header value ("Camera", "" ...)
    };

    // One Properties70 entry: P: name, type, subtype, flags, values...
    struct Property {
        std::string name;
        std::string type;
        std::string subtype;
        std::string flags;
        std::vector<fbx::Value> values;
    };

    struct Connection {
        std::string type; // "OO" or "OP"
        std::int64_t source = 0;
        std::int64_t destination = 0;
        std::string property;
    };

    // One key with the attribute that covers it (attributes are run-length
    // encoded over the keys by their reference counts).
    struct Key {
        std::int64_t time = 0;
        float value = 0.0f;
        std::int32_t flags = 0;
        std::uint32_t data[4] = {0, 0, 0, 0}; // bit patterns of the four floats
    };

    struct Curve {
        double defaultValue = 0.0;
        std::vector<Key> keys;
        // False when the attribute arrays are missing or do not cover the keys.
        bool consistent = false;
    };

    const std::vector<fbx::Record> &sections() const { return sections_; }
    const fbx::Record *section(const std::string &name) const;

    std::vector<Object> objects(const std::string &kind) const;
    std::optional<Object> object(const std::string &kind, const std::string &name) const;
    std::optional<Object> objectById(std::int64_t id) const;

    static std::optional<Property> property(const Object &object, const std::string &name);
    static std::vector<Property> properties(const fbx::Record &owner);

    std::vector<Connection> connections() const;
    // Sources connected to `destination` with that type and property ("" for OO).
    std::vector<std::int64_t> sourcesOf(std::int64_t destination, const std::string &type,
                                        const std::string &property = {}) const;

    // The curve node bound to an object's property, and one of its curves
    // (channel as written in the connection, e.g. "d|X"; empty: the only
    // curve of a single-channel node, whatever its channel is called).
    std::optional<Object> curveNodeOf(const Object &owner, const std::string &property) const;
    std::optional<Object> curveOf(const Object &curveNode, const std::string &channel) const;
    static Curve readCurve(const Object &curve);

    // Value helpers tolerant of how a reader types numbers (I, L, D, ...).
    static std::optional<double> number(const fbx::Value &value);
    static std::string text(const fbx::Value &value);
    static std::vector<double> numbers(const fbx::Value &value);
    static std::vector<std::uint32_t> floatBits(const fbx::Value &value);
    static const fbx::Record *child(const fbx::Record &record, const std::string &name);

private:
    std::vector<fbx::Record> sections_;
    bool binary_ = false;
};
