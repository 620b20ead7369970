/*
 * Builds the FBXHeaderExtension record tree from a DocumentInfo. The small helpers make
 * single-value records and "P" property records. creationTimeStamp and sceneInfo build the nested
 * blocks, and headerExtensionRecord puts them together in a fixed order. One stamp, info.created,
 * supplies both the numeric time fields and the GMT text of the scene info, so the two always
 * describe the same moment.
 */
#include "format/FbxHeaderExtension.h"

#include "format/FbxFileStamp.h"

#include <cstdint>
#include <string>
#include <utility>

namespace fbx {
namespace {

constexpr std::int32_t kHeaderVersion = 1003;
constexpr std::int32_t kTimeStampVersion = 1000;
constexpr std::int32_t kSceneInfoVersion = 100;

Record intRecord(const char *name, std::int32_t value) {
    // A single-value record that is not a block.
    return Record(name, {value});
}
Record textRecord(const char *name, std::string value) {
    return Record(name, {std::move(value)});
}

// A "P" property has five values: name, type, subtype, an empty fourth value, then the value
// itself.
Record stringProperty(std::string name, std::string type, std::string subType, std::string value) {
    return Record("P", {std::move(name), std::move(type), std::move(subType), std::string(),
                        std::move(value)});
}

// A Compound property carries no value after its empty fourth; the "prefix|..." properties that
// follow belong to it.
Record compoundProperty(std::string name) {
    return Record("P", {std::move(name), std::string("Compound"), std::string(), std::string()});
}

Record creationTimeStamp(const FileStamp &stamp) {
    Record block("CreationTimeStamp", {}, true);
    block.add(intRecord("Version", kTimeStampVersion));
    // The stamp's fields go in raw, without the clamping that creationTimeText applies.
    block.add(intRecord("Year", stamp.year));
    block.add(intRecord("Month", stamp.month));
    block.add(intRecord("Day", stamp.day));
    block.add(intRecord("Hour", stamp.hour));
    block.add(intRecord("Minute", stamp.minute));
    block.add(intRecord("Second", stamp.second));
    block.add(intRecord("Millisecond", stamp.millisecond));
    return block;
}

// The application that wrote the file, once as its original author and once
// as the last to save it.
void addApplication(Record &properties, const std::string &prefix, const DocumentInfo &info,
                    const std::string &dateTime) {
    properties.add(compoundProperty(prefix));
    properties.add(stringProperty(prefix + "|ApplicationVendor", "KString", "", ""));
    properties.add(stringProperty(prefix + "|ApplicationName", "KString", "", info.creator));
    properties.add(stringProperty(prefix + "|ApplicationVersion", "KString", "", ""));
    properties.add(stringProperty(prefix + "|DateTime_GMT", "DateTime", "", dateTime));
}

Record sceneInfo(const DocumentInfo &info) {
    // Per the ObjectName rule, this is written "GlobalInfo\x00\x01SceneInfo" in binary and
    // "SceneInfo::GlobalInfo" in ASCII.
    Record block("SceneInfo", {ObjectName{"GlobalInfo", "SceneInfo"}, std::string("UserData")},
                 true);
    block.add(textRecord("Type", "UserData"));
    block.add(intRecord("Version", kSceneInfoVersion));

    // The reference is used only before the next block.add, which may reallocate block's children
    // and leave it dangling.
    Record &metaData = block.add(Record("MetaData", {}, true));
    metaData.add(intRecord("Version", kSceneInfoVersion));
    for (const char *name : {"Title", "Subject", "Author", "Keywords", "Revision", "Comment"})
        metaData.add(textRecord(name, ""));

    // Formatted once, so the Original and LastSaved groups carry identical DateTime_GMT text.
    const std::string dateTime = sceneInfoDateTimeText(info.created);
    Record &properties = block.add(Record("Properties70", {}, true));
    properties.add(stringProperty("DocumentUrl", "KString", "Url", info.fileName));
    properties.add(stringProperty("SrcDocumentUrl", "KString", "Url", info.fileName));
    addApplication(properties, "Original", info, dateTime);
    // Original|FileName comes after the Original group and before the LastSaved group.
    properties.add(stringProperty("Original|FileName", "KString", "", info.fileName));
    addApplication(properties, "LastSaved", info, dateTime);
    return block;
}

} // namespace

Record headerExtensionRecord(const DocumentInfo &info, Encoding encoding) {
    Record header("FBXHeaderExtension", {}, true);
    header.add(intRecord("FBXHeaderVersion", kHeaderVersion));
    header.add(intRecord("FBXVersion", kFileVersion));
    // The text encoding has no encryption field.
    if (encoding == Encoding::Binary)
        header.add(intRecord("EncryptionType", 0));
    // These fields are local time, while DateTime_GMT in SceneInfo is the same moment in GMT.
    header.add(creationTimeStamp(info.created));
    header.add(textRecord("Creator", info.creator));
    header.add(sceneInfo(info));
    return header;
}

} // namespace fbx
