#pragma once

// What every part of the file format agrees on: the version written and the
// two encodings.

namespace fbx {

constexpr int kFileVersion = 7400;

enum class Encoding { Binary, Ascii };

} // namespace fbx
