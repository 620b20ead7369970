#pragma once

// A reader of FBX 7.4 files for tests, binary and text, written apart from the
// encoders so that it checks them rather than repeats them. It gives back the
// file's records as fbx::Record trees, to assert what no real reader exposes
// (key attribute arrays, property flags, connections).
//
// What comes back:
// - Binary keeps the type codes: Y -> int16_t, C -> Char, I -> int32_t,
//   L -> int64_t, F -> float, D -> double, R -> RawBytes, f/d/i/l -> the
//   vectors (a float array is always std::vector<float>, never FloatBitsArray).
//   An S value holding "\x00\x01" becomes ObjectName{name, class}, any other S
//   std::string. A record has block == true exactly when it had a nested list.
// - Text has no type codes: integers -> int64_t, other numbers -> double,
//   quoted texts -> std::string ("Model::Cam" stays one string: use textOf()),
//   a bare letter -> Char, `*N { a: ... }` arrays -> std::vector<std::int64_t>
//   when every item is an integer (also when empty), else std::vector<double>.
//   &quot; &cr; &lf; are decoded. A record has block == true when it had
//   braces of its own (an array's braces do not count). The text must hold
//   FBXHeaderExtension/FBXVersion, as every reader requires.
// Use numberOf()/numbersOf()/floatDataOf()/textOf() to compare values the
// same way in both encodings.

#include "format/FbxRecord.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fbxtest {

struct FbxFile {
    bool binary = false;
    int version = 0;                  // header (binary) or FBXHeaderExtension/FBXVersion (text)
    std::vector<fbx::Record> records; // top level
    std::string footerId;             // binary: the footer's first 16 bytes
};

// Reads and checks a whole file: binary EndOffsets, null records and footer;
// text syntax. On failure: nullopt and the reason in *error (when given).
std::optional<FbxFile> readFbx(const std::string &path, std::string *error = nullptr);
std::optional<FbxFile> parseFbx(std::string_view bytes, std::string *error = nullptr);

// The top-level records only.
std::optional<std::vector<fbx::Record>> readFbxFile(const std::string &path,
                                                    std::string *error = nullptr);

// True when the bytes start with the binary magic.
bool isBinaryFbx(std::string_view bytes);
bool isBinaryFbxFile(const std::string &path);

// Lookups; nullptr / empty when nothing matches.
const fbx::Record *findChild(const fbx::Record &parent, std::string_view name);
std::vector<const fbx::Record *> findChildren(const fbx::Record &parent, std::string_view name);
const fbx::Record *findRecord(const std::vector<fbx::Record> &records, std::string_view name);
// Follows names separated by '/', from the top level: "Objects/Model".
const fbx::Record *findPath(const std::vector<fbx::Record> &records, std::string_view path);
// The `P` record named `property` in the owner's Properties70 (or in the
// owner itself when it is a Properties70).
const fbx::Record *findProperty(const fbx::Record &owner, std::string_view property);

// Value access that reads the same in both encodings.
// A string as it stands; an ObjectName as "Class::Name"; otherwise nullopt.
std::optional<std::string> textOf(const fbx::Value &value);
// Any scalar number (integers, floats, Char excluded); otherwise nullopt.
std::optional<double> numberOf(const fbx::Value &value);
// Any numeric array's items as doubles.
std::optional<std::vector<double>> numbersOf(const fbx::Value &value);
// A float array that the text encoding writes as bit patterns (KeyAttrDataFloat):
// the floats from either encoding.
std::optional<std::vector<float>> floatDataOf(const fbx::Value &value);
// Exact equality of two values, same alternative and same content.
bool sameValue(const fbx::Value &a, const fbx::Value &b);

} // namespace fbxtest
