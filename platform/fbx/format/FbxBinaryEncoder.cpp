/*
 * Writes records as binary FBX through an OutputBuffer. Every record header holds its absolute end
 * offset, so writeRecord gets the size of its whole subtree from binaryRecordSize before writing
 * its first byte. That size, like propertyListSize, comes from ValueSize, which has to count
 * exactly the bytes ValueWriter emits, or every later offset would be off. binaryFileSize adds the
 * same sizes to the header, closing null record and footer, so the total can be checked before
 * anything is written. Numbers are written little-endian whatever the host order.
 */
#include "format/FbxBinaryEncoder.h"

#include "format/FbxFileFormat.h"
#include "format/FbxOutputBuffer.h"

#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

namespace fbx {
namespace {

// Three 32-bit fields plus the one-byte name length: 4+4+4+1.
constexpr std::uint64_t kRecordHeaderSize =
    13; // EndOffset, NumProperties, PropertyListLen, NameLen
// Thirteen zero bytes close each nested list and the top level.
constexpr std::uint64_t kNullRecordSize = 13;
constexpr std::uint64_t kArrayHeaderSize = 12; // ArrayLength, Encoding, CompressedLength
// Placed between an object's name and its class in the binary name string.
constexpr char kNameSeparator[] = {'\x00', '\x01'};
// The 20-byte magic, three single bytes and the 32-bit version: 20+3+4.
constexpr std::uint64_t kFileHeaderSize = 27;               // magic, 0x1A, 0x00, version
constexpr std::uint64_t kFooterTailSize = 4 + 4 + 120 + 16; // zeros, version, zeros, magic

constexpr unsigned char kFooterMagic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                            0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};

// Records nest a nested list when they are blocks; a record given children
// without being marked a block still needs one to hold them.
bool hasNestedList(const Record &record) {
    return record.block || !record.children.empty();
}

// Floats and doubles are written by their bit pattern, reversed on a big-endian host.
template <typename T> void appendLittleEndian(OutputBuffer &out, T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (std::size_t i = 0; i < sizeof(T) / 2; ++i)
        std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
#endif
    out.append(reinterpret_cast<const char *>(bytes), sizeof(T));
}

// Narrows to 32 bits; binaryFileSize lets the caller check the total against a limit before any
// offset is written.
void appendU32(OutputBuffer &out, std::uint64_t value) {
    appendLittleEndian(out, static_cast<std::uint32_t>(value));
}

template <typename T>
void appendArray(OutputBuffer &out, char code, const T *items, std::size_t count) {
    const std::uint64_t bytes = count * sizeof(T);
    out.append(code);
    appendU32(out, count);
    appendU32(out, 0); // not compressed: all readers accept it, and float keys barely shrink
    appendU32(out, bytes);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // On a little-endian host the elements are copied as they lie in memory.
    out.append(reinterpret_cast<const char *>(items), bytes);
#else
    for (std::size_t i = 0; i < count; ++i)
        appendLittleEndian(out, items[i]);
#endif
}

template <typename T> void appendArray(OutputBuffer &out, char code, const std::vector<T> &items) {
    appendArray(out, code, items.data(), items.size());
}

// Type code, 32-bit total length of all parts, then the parts with no terminator. It is used for
// strings, raw bytes and the three-part object name.
void appendSized(OutputBuffer &out, char code, const std::string &a, const char *b = nullptr,
                 std::size_t bSize = 0, const std::string *c = nullptr) {
    out.append(code);
    appendU32(out, a.size() + bSize + (c ? c->size() : 0));
    out.append(a);
    if (b)
        out.append(b, bSize);
    if (c)
        out.append(*c);
}

// Payload bytes per value, without the type code: strings and raw bytes add a 4-byte length,
// arrays the 12-byte array header.
struct ValueSize {
    std::uint64_t operator()(std::int16_t) const { return 2; }
    std::uint64_t operator()(Char) const { return 1; }
    std::uint64_t operator()(std::int32_t) const { return 4; }
    std::uint64_t operator()(std::int64_t) const { return 8; }
    std::uint64_t operator()(float) const { return 4; }
    std::uint64_t operator()(double) const { return 8; }
    std::uint64_t operator()(const std::string &s) const { return 4 + s.size(); }
    std::uint64_t operator()(const ObjectName &n) const {
        // For example, name "Cube" and class "Model" give 4+4+2+5 = 15 bytes.
        return 4 + n.name.size() + sizeof kNameSeparator + n.objectClass.size();
    }
    std::uint64_t operator()(const RawBytes &r) const { return 4 + r.bytes.size(); }
    template <typename T> std::uint64_t operator()(const std::vector<T> &v) const {
        return kArrayHeaderSize + v.size() * sizeof(T);
    }
    std::uint64_t operator()(const FloatBitsArray &a) const { return (*this)(a.values); }
    template <typename T> std::uint64_t operator()(const ArrayView<T> &v) const {
        return kArrayHeaderSize + v.size * sizeof(T);
    }
};

// Scalars use Y, C, I, L, F and D, text and raw bytes use S and R, and arrays use f, d, i and l.
// FloatBitsArray goes out as 'f', since its items are floats already holding packed bits.
struct ValueWriter {
    OutputBuffer &out;
    void operator()(std::int16_t v) const { scalar('Y', v); }
    void operator()(Char c) const {
        out.append('C');
        out.append(c.value);
    }
    void operator()(std::int32_t v) const { scalar('I', v); }
    void operator()(std::int64_t v) const { scalar('L', v); }
    void operator()(float v) const { scalar('F', v); }
    void operator()(double v) const { scalar('D', v); }
    void operator()(const std::string &s) const { appendSized(out, 'S', s); }
    void operator()(const ObjectName &n) const {
        appendSized(out, 'S', n.name, kNameSeparator, sizeof kNameSeparator, &n.objectClass);
    }
    void operator()(const RawBytes &r) const { appendSized(out, 'R', r.bytes); }
    void operator()(const std::vector<float> &v) const { appendArray(out, 'f', v); }
    void operator()(const std::vector<double> &v) const { appendArray(out, 'd', v); }
    void operator()(const std::vector<std::int32_t> &v) const { appendArray(out, 'i', v); }
    void operator()(const std::vector<std::int64_t> &v) const { appendArray(out, 'l', v); }
    void operator()(const FloatBitsArray &a) const { appendArray(out, 'f', a.values); }
    void operator()(const ArrayView<std::int64_t> &v) const {
        appendArray(out, 'l', v.data, v.size);
    }
    void operator()(const ArrayView<float> &v) const { appendArray(out, 'f', v.data, v.size); }

    template <typename T> void scalar(char code, T value) const {
        out.append(code);
        appendLittleEndian(out, value);
    }
};

// Each value adds one type-code byte ahead of its payload.
std::uint64_t propertyListSize(const Record &record) {
    std::uint64_t size = 0;
    for (const Value &value : record.values)
        size += 1 + std::visit(ValueSize{}, value); // type code + payload
    return size;
}

// For example, a childless non-block "Version" record with one int32 takes 13+7+5 = 25 bytes, so
// written at position 27 its EndOffset is 52.
void writeRecord(const Record &record, OutputBuffer &out) {
    // EndOffset is absolute: where this record's last byte ends in the file.
    appendU32(out, out.position() + binaryRecordSize(record));
    appendU32(out, record.values.size());
    appendU32(out, propertyListSize(record));
    // The name's length is a single byte.
    out.append(static_cast<char>(static_cast<unsigned char>(record.name.size())));
    out.append(record.name);
    for (const Value &value : record.values)
        std::visit(ValueWriter{out}, value);
    // Blocks and records with children get those children and then a null record; other records
    // end right after their values.
    if (hasNestedList(record)) {
        for (const Record &child : record.children)
            writeRecord(child, out);
        out.appendZeros(kNullRecordSize);
    }
}

// Pad to the next multiple of 16 of the file offset; a full 16 when
// already aligned, as the vendor's writer does.
std::uint64_t footerPadding(std::uint64_t position) {
    // For example, position 100 gives 12 bytes, and position 96 gives 16.
    return 16 - position % 16;
}

// Padding is measured after the id, the same point binaryFileSize uses, so both agree on the
// footer's length.
void writeFooter(OutputBuffer &out, const std::string &footerId) {
    out.append(footerId);
    out.appendZeros(footerPadding(out.position()));
    out.appendZeros(4);
    appendU32(out, kFileVersion);
    out.appendZeros(120);
    out.append(reinterpret_cast<const char *>(kFooterMagic), sizeof kFooterMagic);
}

} // namespace

// writeRecord turns this into EndOffset, so it must follow writeRecord's layout byte for byte.
std::uint64_t binaryRecordSize(const Record &record) {
    std::uint64_t size = kRecordHeaderSize + record.name.size() + propertyListSize(record);
    if (hasNestedList(record)) {
        for (const Record &child : record.children)
            size += binaryRecordSize(child);
        size += kNullRecordSize;
    }
    return size;
}

// Header, records, closing null record and id give the position where padding starts, as in
// writeFooter.
std::uint64_t binaryFileSize(const std::vector<const Record *> &records,
                             const std::string &footerId) {
    std::uint64_t size = kFileHeaderSize;
    for (const Record *record : records)
        size += binaryRecordSize(*record);
    size += kNullRecordSize + footerId.size();
    return size + footerPadding(size) + kFooterTailSize;
}

void writeBinaryFile(const std::vector<const Record *> &records, const std::string &footerId,
                     std::ostream &out) {
    OutputBuffer buffer(out);
    // Only the 20 characters are written, not the terminator.
    static const char kMagic[] = "Kaydara FBX Binary  "; // 20 characters
    buffer.append(kMagic, 20);
    buffer.append('\x00');
    buffer.append('\x1A');
    buffer.append('\x00'); // little-endian
    appendU32(buffer, kFileVersion);
    for (const Record *record : records)
        writeRecord(*record, buffer);
    buffer.appendZeros(kNullRecordSize);
    writeFooter(buffer, footerId);
    buffer.flush();
}

} // namespace fbx
