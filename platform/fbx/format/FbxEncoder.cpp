#include "format/FbxEncoder.h"

#include "format/FbxAsciiEncoder.h"
#include "format/FbxBinaryEncoder.h"
#include "format/FbxFileId.h"
#include "format/FbxFileSeams.h"
#include "format/FbxFileStamp.h"
#include "format/FbxHeaderExtension.h"

namespace fbx {

bool encodeDocument(const std::vector<Record> &sections, const DocumentInfo &info,
                    Encoding encoding, std::ostream &out) {
    const Record header = headerExtensionRecord(info, encoding);

    // The caller's sections are referred to, not copied: they hold the key
    // arrays, tens of megabytes for a long take.
    std::vector<const Record *> records;
    records.reserve(sections.size() + 4);
    records.push_back(&header);

    if (encoding == Encoding::Ascii) {
        for (const Record &section : sections)
            records.push_back(&section);
        writeAsciiFile(records, out);
        return true;
    }

    // FileId, CreationTime and the footer id must agree with each other:
    // a reader built on the vendor's library otherwise sees an empty scene.
    const std::string creationTime = creationTimeText(info.created);
    const Record fileId("FileId", {RawBytes{fileIdFor(creationTime)}});
    const Record created("CreationTime", {creationTime});
    const Record creator("Creator", {info.creator});
    records.push_back(&fileId);
    records.push_back(&created);
    records.push_back(&creator);
    for (const Record &section : sections)
        records.push_back(&section);
    const std::string footerId = footerIdFor(creationTime);
    // Offsets past 4 GiB would be cut to 32 bits and the file unreadable.
    if (binaryFileSize(records, footerId) > largestBinaryFileSize())
        return false;
    writeBinaryFile(records, footerId, out);
    return true;
}

} // namespace fbx
