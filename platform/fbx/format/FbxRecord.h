#pragma once

// The in-memory form of an FBX document: a tree of named records, each with a
// list of typed values and optional children. The scene model builds this tree;
// the binary and ASCII encoders turn it into bytes. Keeping the two apart means
// both encodings are written from one and the same tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace fbx {

// "S" string value that names an object: written "Name\x00\x01Class" in binary
// and "Class::Name" in ASCII.
struct ObjectName {
    std::string name;
    std::string objectClass;
};

// "R" raw bytes (FileId).
struct RawBytes {
    std::string bytes;
};

// "C" single character (Shading).
struct Char {
    char value = 0;
};

// "f" array whose ASCII form is the floats' bit patterns as signed 32-bit
// integers (KeyAttrDataFloat); binary writes it like any float array.
struct FloatBitsArray {
    std::vector<float> values;
};

// "l" or "f" array that another object owns, such as a curve's key times
// and values: the record refers to them instead of copying tens of megabytes
// of keys, and must not outlive their owner or a change to them.
template <typename T> struct ArrayView {
    const T *data = nullptr;
    std::size_t size = 0;

    ArrayView() = default;
    explicit ArrayView(const std::vector<T> &items) : data(items.data()), size(items.size()) {}
    const T *begin() const { return data; }
    const T *end() const { return data + size; }
};

using Value = std::variant<std::int16_t,              // Y
                           Char,                      // C
                           std::int32_t,              // I
                           std::int64_t,              // L
                           float,                     // F
                           double,                    // D
                           std::string,               // S
                           ObjectName,                // S, see above
                           RawBytes,                  // R
                           std::vector<float>,        // f
                           std::vector<double>,       // d
                           std::vector<std::int32_t>, // i
                           std::vector<std::int64_t>, // l
                           FloatBitsArray,            // f, ints in ASCII
                           ArrayView<std::int64_t>,   // l, not owned
                           ArrayView<float>>;         // f, not owned

struct Record {
    std::string name;
    std::vector<Value> values;
    std::vector<Record> children;
    // A block is written with a nested list (binary) or braces (ASCII) even
    // when it has no children: every section, object, Properties70, ...
    bool block = false;

    Record() = default;
    explicit Record(std::string recordName, std::vector<Value> recordValues = {},
                    bool isBlock = false)
        : name(std::move(recordName)), values(std::move(recordValues)), block(isBlock) {}

    Record &add(Record child) {
        block = true;
        children.push_back(std::move(child));
        return children.back();
    }
};

} // namespace fbx
