/*
 * Reads a whole file into memory, picks the binary or text parser from its first 21 bytes, and
 * copies the parser's reason into the optional error pointer. readFbx() reports an unreadable file
 * itself, and readFbxFile() keeps only the top-level records.
 */
#include "FbxTestParsers.h"

#include <fstream>
#include <sstream>

namespace fbxtest {
namespace {

std::optional<std::string> fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

bool isBinaryFbx(std::string_view bytes) {
    // Input shorter than 21 bytes yields a shorter view, so the comparison is false. A file with
    // this prefix but a wrong remainder goes to the binary parser and fails there.
    return bytes.substr(0, 21) == std::string_view("Kaydara FBX Binary  \0", 21);
}

bool isBinaryFbxFile(const std::string &path) {
    const auto bytes = fileBytes(path);
    return bytes && isBinaryFbx(*bytes);
}

std::optional<FbxFile> parseFbx(std::string_view bytes, std::string *error) {
    std::string reason;
    auto file = isBinaryFbx(bytes) ? parseBinaryFbx(bytes, reason) : parseAsciiFbx(bytes, reason);
    if (!file && error)
        *error = reason;
    return file;
}

std::optional<FbxFile> readFbx(const std::string &path, std::string *error) {
    const auto bytes = fileBytes(path);
    if (!bytes) {
        if (error)
            *error = "cannot read " + path;
        return std::nullopt;
    }
    return parseFbx(*bytes, error);
}

std::optional<std::vector<fbx::Record>> readFbxFile(const std::string &path, std::string *error) {
    auto file = readFbx(path, error);
    if (!file)
        return std::nullopt;
    return std::move(file->records);
}

} // namespace fbxtest
