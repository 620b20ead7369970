// Binary FBX with 32-bit record headers (versions below 7500), checked
// strictly: every EndOffset, every null record and the footer's layout.

#include "FbxTestParsers.h"

#include <cstdint>
#include <cstring>

namespace fbxtest {
namespace {

// The fixed header is 27 bytes: the 23 bytes of magic text compared in parse(), then the
// little-endian u32 version read at offset 23.
constexpr std::size_t kHeaderSize = 27;
// A 32-bit record header is three u32 fields (EndOffset, property count, property list length) and
// a one-byte name length, 4 + 4 + 4 + 1 = 13 bytes. A null record is 13 zero bytes.
constexpr std::size_t kRecordHeaderSize = 13;
// record() fails only when depth exceeds this, and top-level records have depth 0, so nesting
// depths 0 through 64 are accepted.
constexpr int kMaxDepth = 64;
constexpr unsigned char kFooterMagic[16] = {0xF8, 0x5A, 0x8C, 0x6A, 0xDE, 0xF5, 0xD9, 0x7E,
                                            0xEC, 0xE9, 0x0C, 0xE3, 0x75, 0x8F, 0x29, 0x0B};

// Thrown by fail() and caught only in parseBinaryFbx(), which hands the message, with its byte
// offset, to the caller as the error text.
struct Failure {
    std::string text;
};

class Parser {
public:
    explicit Parser(std::string_view bytes) : bytes_(bytes) {}

    // The steps must run in this order because each one advances pos_: header, top-level records
    // up to a null record, that null record, the 16-byte footer id, then the footer layout up to
    // the exact end of the file.
    FbxFile parse() {
        FbxFile file;
        file.binary = true;
        if (bytes_.size() < kHeaderSize ||
            bytes_.substr(0, 23) != std::string_view("Kaydara FBX Binary  \0\x1a\0", 23))
            fail(0, "no binary header");
        pos_ = 23;
        file.version = static_cast<int>(u32());
        // From 7500 on, record headers use 64-bit fields. Reading them with 13-byte headers would
        // misparse every record, so the file is refused.
        if (file.version >= 7500)
            fail(23, "64-bit record headers are not supported");
        while (!atNullRecord())
            file.records.push_back(record(0));
        // atNullRecord() only peeks, so the terminating null record is skipped here.
        pos_ += kRecordHeaderSize;
        file.footerId = std::string(take(16, "footer id"));
        footer(static_cast<std::uint32_t>(file.version));
        return file;
    }

private:
    [[noreturn]] void fail(std::size_t offset, const std::string &what) {
        throw Failure{what + " at offset " + std::to_string(offset)};
    }

    // Comparing against bytes_.size() - pos_ avoids the overflow that pos_ + size could cause.
    // pos_ never passes the end, so the subtraction cannot wrap.
    std::string_view take(std::size_t size, const char *what) {
        if (size > bytes_.size() - pos_)
            fail(pos_, std::string("truncated ") + what);
        const std::string_view part = bytes_.substr(pos_, size);
        pos_ += size;
        return part;
    }

    // Builds the value from little-endian bytes whatever the host's byte order. It then copies the
    // bits into T, so float and double keep their bit pattern rather than being converted
    // numerically. For example, bytes 01 02 00 00 read as uint32 give 0x0201 = 513.
    template <typename T> T scalar(const char *what) {
        const std::string_view raw = take(sizeof(T), what);
        unsigned char le[sizeof(T)];
        std::memcpy(le, raw.data(), sizeof(T));
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(le[i]) << (8 * i);
        T value;
        if constexpr (sizeof(T) == 1) {
            value = static_cast<T>(bits);
        } else {
            using U = std::conditional_t<
                sizeof(T) == 2, std::uint16_t,
                std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>;
            const U narrow = static_cast<U>(bits);
            std::memcpy(&value, &narrow, sizeof(T));
        }
        return value;
    }
    std::uint32_t u32() { return scalar<std::uint32_t>("number"); }

    // Fails instead of returning false when fewer than 13 bytes remain, so a file missing its
    // terminator is reported. It never advances pos_.
    bool atNullRecord() {
        if (bytes_.size() - pos_ < kRecordHeaderSize)
            fail(pos_, "missing null record");
        for (std::size_t i = 0; i < kRecordHeaderSize; ++i)
            if (bytes_[pos_ + i] != 0)
                return false;
        return true;
    }

    // An array is count, encoding and byte length, then the items. Only encoding 0 is accepted,
    // and the length must equal count * sizeof(T): 3 doubles need 24. The product is taken in 64
    // bits so a large count cannot wrap.
    template <typename T> std::vector<T> array(const char *what) {
        const std::size_t start = pos_;
        const std::uint32_t count = u32();
        const std::uint32_t encoding = u32();
        const std::uint32_t length = u32();
        if (encoding != 0)
            fail(start, "compressed array");
        if (static_cast<std::uint64_t>(count) * sizeof(T) != length)
            fail(start, "array length does not match its count");
        std::vector<T> items;
        items.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            items.push_back(scalar<T>(what));
        return items;
    }

    fbx::Value value() {
        const std::size_t start = pos_;
        const char code = take(1, "type code")[0];
        switch (code) {
        case 'Y':
            return scalar<std::int16_t>("Y");
        case 'C':
            return fbx::Char{take(1, "C")[0]};
        case 'I':
            return scalar<std::int32_t>("I");
        case 'L':
            return scalar<std::int64_t>("L");
        case 'F':
            return scalar<float>("F");
        case 'D':
            return scalar<double>("D");
        // An S value is a u32 length, then the bytes. At the first "\0\1" it is split into the
        // text before and the text after, and the two separator bytes are dropped. Text without
        // the separator stays a plain string.
        case 'S': {
            const std::string text(take(u32(), "S"));
            const std::size_t separator = text.find(std::string_view("\0\1", 2));
            if (separator == std::string::npos)
                return text;
            return fbx::ObjectName{text.substr(0, separator), text.substr(separator + 2)};
        }
        case 'R':
            return fbx::RawBytes{std::string(take(u32(), "R"))};
        case 'f':
            return array<float>("f");
        case 'd':
            return array<double>("d");
        case 'i':
            return array<std::int32_t>("i");
        case 'l':
            return array<std::int64_t>("l");
        // fail() never returns, so control cannot fall off the end of this non-void function.
        default:
            fail(start, std::string("unsupported type code '") + code + "'");
        }
    }

    // EndOffset is an absolute file offset. It must lie inside the file, the properties must use
    // exactly listLength bytes, and EndOffset must land either right after the properties (a leaf)
    // or right after the nested list's null record.
    fbx::Record record(int depth) {
        if (depth > kMaxDepth)
            fail(pos_, "records nested too deeply");
        const std::size_t start = pos_;
        const std::uint32_t endOffset = u32();
        const std::uint32_t count = u32();
        const std::uint32_t listLength = u32();
        // The name length is a single byte, so names hold at most 255 bytes.
        const auto nameLength = static_cast<unsigned char>(take(1, "name length")[0]);
        fbx::Record record;
        record.name = std::string(take(nameLength, "name"));
        if (endOffset > bytes_.size())
            fail(start, "EndOffset past the end of the file");

        const std::size_t listStart = pos_;
        for (std::uint32_t i = 0; i < count; ++i)
            record.values.push_back(value());
        if (pos_ - listStart != listLength)
            fail(start, "property list length of '" + record.name + "' is wrong");

        if (endOffset == pos_)
            return record; // no nested list
        if (endOffset < pos_)
            fail(start, "EndOffset of '" + record.name + "' before its properties end");
        // Set even when the nested list holds nothing but its null record.
        record.block = true;
        while (!atNullRecord())
            record.children.push_back(this->record(depth + 1));
        pos_ += kRecordHeaderSize;
        if (pos_ != endOffset)
            fail(start, "EndOffset of '" + record.name + "' is not where its nested list ends");
        return record;
    }

    void footer(std::uint32_t version) {
        // Pads to the next multiple of 16. When pos_ is already aligned, a full 16 bytes are
        // taken, never 0: pos_ 100 gives 12 bytes (to 112), and pos_ 112 gives 16 (to 128).
        const std::size_t padding = 16 - pos_ % 16;
        for (char c : take(padding, "footer padding"))
            if (c != 0)
                fail(pos_, "footer padding is not zero");
        // Offsets in footer errors are taken after the checked bytes have been consumed.
        if (u32() != 0)
            fail(pos_, "footer: four zero bytes expected");
        if (u32() != version)
            fail(pos_, "footer version differs from the header's");
        for (char c : take(120, "footer zeros"))
            if (c != 0)
                fail(pos_, "footer: 120 zero bytes expected");
        if (take(16, "footer magic") !=
            std::string_view(reinterpret_cast<const char *>(kFooterMagic), 16))
            fail(pos_, "footer magic is wrong");
        if (pos_ != bytes_.size())
            fail(pos_, "bytes after the footer");
    }

    std::string_view bytes_;
    std::size_t pos_ = 0;
};

} // namespace

// Turns a Failure into nullopt plus the message. Exceptions of any other type propagate to the
// caller.
std::optional<FbxFile> parseBinaryFbx(std::string_view bytes, std::string &error) {
    try {
        return Parser(bytes).parse();
    } catch (const Failure &failure) {
        error = failure.text;
        return std::nullopt;
    }
}

} // namespace fbxtest
