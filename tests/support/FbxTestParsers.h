#pragma once

// The two parsers behind readFbx().

#include "FbxTestReader.h"

namespace fbxtest {

std::optional<FbxFile> parseBinaryFbx(std::string_view bytes, std::string &error);
std::optional<FbxFile> parseAsciiFbx(std::string_view bytes, std::string &error);

} // namespace fbxtest
