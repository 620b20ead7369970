#pragma once

// The text FBX 7.4 encoding: a comment header, one TAB per nesting level,
// `Name: v1, v2 {` blocks and `*N { a: ... }` arrays.
//
// Numbers: integers in decimal; doubles as printf's "%.15g" would print them
// (what the vendor's writer does; negative zero is "-0"); floats, scalar or in
// arrays, with the fewest digits that read back as the same float, in the
// notation "%.9g" would choose (-0.0005, not -5e-04); every real in exponent
// form has a decimal point in its mantissa ("1.0e-08", never "1e-08"), since
// some readers take a number without one for an integer. FloatBitsArray
// items as the floats' bit patterns, signed 32-bit. RawBytes become a quoted
// base64 text. The text never depends on the locale.
//
// An array value is expected to be its record's only value.

#include "format/FbxRecord.h"

#include <ostream>
#include <vector>

namespace fbx {

void writeAsciiFile(const std::vector<const Record *> &records, std::ostream &out);

} // namespace fbx
