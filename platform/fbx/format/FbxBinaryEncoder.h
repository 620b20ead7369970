#pragma once

// The binary FBX 7.4 encoding: a 27-byte header, records with 32-bit headers
// whose EndOffset is an absolute file offset, a nested list closed by a
// 13-byte null record for every block, and the footer.

#include "format/FbxRecord.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace fbx {

// Bytes that `record` takes in the file, its nested list included.
std::uint64_t binaryRecordSize(const Record &record);

// Bytes of the complete file that writeBinaryFile() would write, computed
// without encoding anything: checked against the 32-bit offsets first.
std::uint64_t binaryFileSize(const std::vector<const Record *> &records,
                             const std::string &footerId);

// Writes a complete file: header, `records` at the top level, the closing
// null record and the footer carrying `footerId` (16 bytes).
void writeBinaryFile(const std::vector<const Record *> &records, const std::string &footerId,
                     std::ostream &out);

} // namespace fbx
