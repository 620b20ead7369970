#include "format/FbxFileId.h"

#include <array>
#include <cstdint>

namespace fbx {
namespace {

using Block = std::array<std::uint8_t, 16>;

constexpr Block kFileIdKey = {0x18, 0xB3, 0x1A, 0xEA, 0x86, 0x24, 0xFC, 0xC3,
                              0x8E, 0xC9, 0x80, 0x23, 0x97, 0x25, 0xC2, 0xFF};
constexpr Block kFooterIdKey = {0xFA, 0xBC, 0x9B, 0x09, 0xD0, 0xC9, 0xE4, 0x67,
                                0xB1, 0x76, 0xCA, 0x82, 0x1D, 0xFF, 0x19, 0x78};

// The creation time's digits, reordered: seconds, month, hour, day, the first
// two millisecond digits, year, minutes.
Block scrambledDigits(std::string_view creationTime) {
    static constexpr int kIndices[16] = {17, 18, 5, 6, 11, 12, 8, 9, 20, 21, 0, 1, 2, 3, 14, 15};
    Block s{};
    for (int i = 0; i < 16; ++i) {
        const auto index = static_cast<std::size_t>(kIndices[i]);
        // A short text cannot come from our own formatting; treat missing
        // characters as '0' rather than read past the end.
        s[i] = static_cast<std::uint8_t>(index < creationTime.size() ? creationTime[index] : '0');
    }
    return s;
}

// Each byte mixed with the one before it (already mixed), then with the key.
Block chainWithKey(Block a, const Block &key) {
    for (std::size_t i = 1; i < a.size(); ++i)
        a[i] ^= a[i - 1];
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] ^= key[i];
    return a;
}

std::string toBytes(const Block &block) {
    return std::string(reinterpret_cast<const char *>(block.data()), block.size());
}

} // namespace

std::string fileIdFor(std::string_view creationTime) {
    return toBytes(chainWithKey(scrambledDigits(creationTime), kFileIdKey));
}

std::string footerIdFor(std::string_view creationTime) {
    const Block s = scrambledDigits(creationTime);
    Block a = s;
    for (std::size_t i = 2; i < a.size(); ++i)
        a[i] ^= a[i - 2];
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] ^= s[i];
    return toBytes(chainWithKey(a, kFooterIdKey));
}

} // namespace fbx
