#pragma once

// The text FBX 7.4 encoding: a comment header, one TAB per nesting level,
// `Name: v1, v2 {` blocks and `*N { a: ... }` arrays.
//
// Numbers: integers in decimal; doubles as printf's "%.15g" would print them
// (what the vendor's writer does; negative zero is "-0"); floats, scalar or in
// arrays, in the shortest form that reads back as the same float (never longer
// than "%.9g", usually shorter); FloatBitsArray items as the floats' bit
// patterns, signed 32-bit. RawBytes become a quoted base64 text.
//
// An array value is expected to be its record's only value.

#include "format/FbxRecord.h"

#include <ostream>
#include <vector>

namespace fbx {

void writeAsciiFile(const std::vector<const Record *> &records, std::ostream &out);

} // namespace fbx
