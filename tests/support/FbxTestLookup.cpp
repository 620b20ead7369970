/*
 * Lookups and value helpers over parsed fbx::Record trees. Name lookups scan linearly and return
 * the first match in file order, as pointers into the caller's vectors. Those pointers stay valid
 * only while the vectors are left unchanged. The value helpers bring together the variant
 * alternatives that the binary and text parses produce differently, so an int32 from binary and an
 * int64 from text both read as the same double.
 */
#include "FbxTestReader.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace fbxtest {

// Only the first child with the name is returned; use findChildren() for duplicates.
const fbx::Record *findChild(const fbx::Record &parent, std::string_view name) {
    for (const fbx::Record &child : parent.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

std::vector<const fbx::Record *> findChildren(const fbx::Record &parent, std::string_view name) {
    std::vector<const fbx::Record *> found;
    for (const fbx::Record &child : parent.children)
        if (child.name == name)
            found.push_back(&child);
    return found;
}

const fbx::Record *findRecord(const std::vector<fbx::Record> &records, std::string_view name) {
    for (const fbx::Record &record : records)
        if (record.name == name)
            return &record;
    return nullptr;
}

// Each segment is looked up at one level only, taking the first match with no backtracking. For
// "Objects/Model", if the first Objects lacks a Model child, later Objects records are not
// searched. An empty segment, such as one after a trailing slash, searches for an empty name.
const fbx::Record *findPath(const std::vector<fbx::Record> &records, std::string_view path) {
    const std::vector<fbx::Record> *level = &records;
    while (true) {
        const std::size_t slash = path.find('/');
        const fbx::Record *current = findRecord(*level, path.substr(0, slash));
        if (!current || slash == std::string_view::npos)
            return current;
        level = &current->children;
        path.remove_prefix(slash + 1);
    }
}

// P records with no values, or whose first value is neither a string nor an ObjectName, are
// skipped.
const fbx::Record *findProperty(const fbx::Record &owner, std::string_view property) {
    const fbx::Record *table =
        owner.name == "Properties70" ? &owner : findChild(owner, "Properties70");
    if (!table)
        return nullptr;
    for (const fbx::Record &p : table->children) {
        if (p.name != "P" || p.values.empty())
            continue;
        const auto name = textOf(p.values[0]);
        if (name && *name == property)
            return &p;
    }
    return nullptr;
}

// An ObjectName is rebuilt as class, "::", name, so a binary ObjectName matches the single quoted
// string the text parse keeps.
std::optional<std::string> textOf(const fbx::Value &value) {
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *name = std::get_if<fbx::ObjectName>(&value))
        return name->objectClass + "::" + name->name;
    return std::nullopt;
}

// is_arithmetic accepts the integer and floating alternatives. Char, strings, raw bytes and arrays
// give nullopt.
std::optional<double> numberOf(const fbx::Value &value) {
    return std::visit(
        [](const auto &v) -> std::optional<double> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_arithmetic_v<T>)
                return static_cast<double>(v);
            else
                return std::nullopt;
        },
        value);
}

// int64 items above 2^53 may lose precision when converted to double.
std::optional<std::vector<double>> numbersOf(const fbx::Value &value) {
    return std::visit(
        [](const auto &v) -> std::optional<std::vector<double>> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, fbx::FloatBitsArray>)
                return std::vector<double>(v.values.begin(), v.values.end());
            else if constexpr (std::is_same_v<T, std::vector<float>> ||
                               std::is_same_v<T, std::vector<double>> ||
                               std::is_same_v<T, std::vector<std::int32_t>> ||
                               std::is_same_v<T, std::vector<std::int64_t>> ||
                               std::is_same_v<T, fbx::ArrayView<std::int64_t>> ||
                               std::is_same_v<T, fbx::ArrayView<float>>)
                return std::vector<double>(v.begin(), v.end());
            else
                return std::nullopt;
        },
        value);
}

// Integer arrays are taken as float bit patterns. Each item keeps its low 32 bits, which are
// reinterpreted as a float: 1065353216 (0x3F800000) gives 1.0f, and -1082130432 (0xBF800000) gives
// -1.0f.
std::optional<std::vector<float>> floatDataOf(const fbx::Value &value) {
    if (const auto *floats = std::get_if<std::vector<float>>(&value))
        return *floats;
    if (const auto *bits = std::get_if<fbx::FloatBitsArray>(&value))
        return bits->values;
    std::vector<std::int64_t> patterns;
    if (const auto *wide = std::get_if<std::vector<std::int64_t>>(&value))
        patterns = *wide;
    else if (const auto *narrow = std::get_if<std::vector<std::int32_t>>(&value))
        patterns.assign(narrow->begin(), narrow->end());
    else if (const auto *none = std::get_if<std::vector<double>>(&value); none && none->empty())
        return std::vector<float>();
    else
        return std::nullopt;
    std::vector<float> floats;
    floats.reserve(patterns.size());
    for (const std::int64_t pattern : patterns) {
        const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(pattern));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        floats.push_back(f);
    }
    return floats;
}

// Alternatives must match exactly, so int32 5 and int64 5 differ; use numberOf() to compare across
// encodings. Floating values compare with ==, so NaN never equals itself.
bool sameValue(const fbx::Value &a, const fbx::Value &b) {
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto &x) {
            using T = std::decay_t<decltype(x)>;
            // Safe because the index check above guarantees b holds T.
            const T &y = std::get<T>(b);
            if constexpr (std::is_same_v<T, fbx::Char>)
                return x.value == y.value;
            else if constexpr (std::is_same_v<T, fbx::ObjectName>)
                return x.name == y.name && x.objectClass == y.objectClass;
            else if constexpr (std::is_same_v<T, fbx::RawBytes>)
                return x.bytes == y.bytes;
            else if constexpr (std::is_same_v<T, fbx::FloatBitsArray>)
                return x.values == y.values;
            else if constexpr (std::is_same_v<T, fbx::ArrayView<std::int64_t>> ||
                               std::is_same_v<T, fbx::ArrayView<float>>)
                return x.size == y.size && std::equal(x.begin(), x.end(), y.begin());
            else
                return x == y;
        },
        a);
}

} // namespace fbxtest
