#include "TrackingText.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

// Each group of fields is read in two moves: the fields are converted at the cursor as scanf
// would convert them, then the cursor moves over as many whitespace-separated tokens as the
// group has fields. Senders rely on both moves (a number may carry trailing characters only as
// the last field of its group), so they are kept separate here too.
//
// Choices the wire format leaves open:
// - Integers with more digits than their 32-bit field holds saturate at the field's limit
//   (4294967295 for the unsigned fields, 2147483647 or -2147483648 for the signed ones), as the
//   C library's conversions do where long has 32 bits. All digits are still read, so the field
//   and token counts stay in step; no datagram is rejected or wraps round for it.
// - Reals are decimal only: the words for infinity and NaN and hexadecimal reals are not numbers
//   here (a tracker writes none of them, and a NaN pose would only poison the takes), so a field
//   written that way reads nothing and the text is malformed. A decimal real beyond the double
//   range becomes an infinity (or zero, when too small), as correct rounding makes it; the
//   receiver then drops the record if that infinity would reach a sample or the constants.

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char *skipSpace(const char *p, const char *end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

unsigned digitValue(char c) {
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    return 99;
}

bool isDigitOf(const char *p, const char *end, unsigned base) {
    return p < end && digitValue(*p) < base;
}

// A run of digits in base, at least one; the value stops growing above limit.
struct Digits {
    const char *end = nullptr; // null when there was no digit
    std::uint64_t value = 0;
    bool tooBig = false;
};

Digits readDigits(const char *p, const char *end, unsigned base, std::uint64_t limit) {
    Digits digits;
    const char *start = p;
    for (; isDigitOf(p, end, base); ++p) {
        if (digits.tooBig)
            continue;
        digits.value = digits.value * base + digitValue(*p);
        digits.tooBig = digits.value > limit;
    }
    if (p != start)
        digits.end = p;
    return digits;
}

bool readSign(const char *&p, const char *end) {
    if (p < end && (*p == '+' || *p == '-'))
        return *p++ == '-';
    return false;
}

bool hasHexPrefix(const char *p, const char *end) {
    return end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16;
}

constexpr std::uint64_t uint32Max = std::numeric_limits<std::uint32_t>::max();

// %u, %lu (base 10) and %x (base 16, optional 0x): a minus sign negates modulo 2^32.
const char *readUnsigned(const char *p, const char *end, unsigned base, std::uint32_t &out) {
    const bool negative = readSign(p, end);
    if (base == 16 && hasHexPrefix(p, end))
        p += 2;
    const Digits digits = readDigits(p, end, base, uint32Max);
    if (!digits.end)
        return nullptr;
    const auto value = static_cast<std::uint32_t>(digits.value);
    out = digits.tooBig ? std::numeric_limits<std::uint32_t>::max() : negative ? 0u - value : value;
    return digits.end;
}

// %i: 0x for hexadecimal, a leading 0 for octal, decimal otherwise; 32-bit signed.
const char *readInteger(const char *p, const char *end, std::int32_t &out) {
    const bool negative = readSign(p, end);
    unsigned base = 10;
    if (hasHexPrefix(p, end)) {
        p += 2;
        base = 16;
    } else if (p < end && *p == '0') {
        base = 8; // the 0 itself is the first octal digit
    }
    const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
    const Digits digits = readDigits(p, end, base, limit);
    if (!digits.end)
        return nullptr;
    if (digits.tooBig)
        out = negative ? std::numeric_limits<std::int32_t>::min()
                       : std::numeric_limits<std::int32_t>::max();
    else
        out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(digits.value))
                       : static_cast<std::int32_t>(digits.value);
    return digits.end;
}

// A decimal real beyond the double range: infinity when it is too large, zero when it is too
// small, told apart by the decimal exponent of its leading non-zero digit.
double outOfRange(const char *mantissa, const char *point, const char *digitsEnd,
                  const char *numberEnd) {
    std::int64_t exponent = 0;
    if (numberEnd > digitsEnd) {
        const char *p = digitsEnd + 1; // past the e
        const bool negative = readSign(p, numberEnd);
        const Digits digits = readDigits(p, numberEnd, 10, 1000000000);
        const auto magnitude = static_cast<std::int64_t>(digits.tooBig ? 1000000000 : digits.value);
        exponent = negative ? -magnitude : magnitude;
    }
    const char *leading = mantissa;
    while (leading < digitsEnd && (*leading == '0' || *leading == '.'))
        ++leading;
    const std::int64_t position = leading < point ? point - leading - 1 : -(leading - point);
    return exponent + position >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// %lg: optional sign, digits with an optional "." and fraction (a digit on at least one
// side), optional exponent. The longest such prefix is taken, then std::from_chars converts it.
const char *readReal(const char *p, const char *end, double &out) {
    const bool negative = readSign(p, end);
    const char *mantissa = p;
    while (isDigitOf(p, end, 10))
        ++p;
    const char *point = p;
    if (p < end && *p == '.') {
        ++p;
        while (isDigitOf(p, end, 10))
            ++p;
    }
    if (point == mantissa && p - point <= 1)
        return nullptr; // no digit at all
    const char *digitsEnd = p;
    const char *numberEnd = p;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char *exponent = p + 1;
        if (exponent < end && (*exponent == '+' || *exponent == '-'))
            ++exponent;
        if (isDigitOf(exponent, end, 10)) {
            while (isDigitOf(exponent, end, 10))
                ++exponent;
            numberEnd = exponent;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(mantissa, numberEnd, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = outOfRange(mantissa, point, digitsEnd, numberEnd);
    else if (result.ec != std::errc() || result.ptr != numberEnd)
        return nullptr; // not expected for the text scanned above
    out = negative ? -value : value;
    return numberEnd;
}

enum class Kind { Decimal, Hex, Integer, Real };

struct Field {
    Kind kind;
    void *target;
};

Field decimal(std::uint32_t &target) {
    return {Kind::Decimal, &target};
}
Field hex(std::uint32_t &target) {
    return {Kind::Hex, &target};
}
Field integer(std::int32_t &target) {
    return {Kind::Integer, &target};
}
Field real(double &target) {
    return {Kind::Real, &target};
}

const char *convert(const Field &field, const char *p, const char *end) {
    switch (field.kind) {
    case Kind::Decimal:
        return readUnsigned(p, end, 10, *static_cast<std::uint32_t *>(field.target));
    case Kind::Hex:
        return readUnsigned(p, end, 16, *static_cast<std::uint32_t *>(field.target));
    case Kind::Integer:
        return readInteger(p, end, *static_cast<std::int32_t *>(field.target));
    case Kind::Real:
        return readReal(p, end, *static_cast<double *>(field.target));
    }
    return nullptr;
}

// Converts every field of the group at the cursor, then skips one token per field.
template <std::size_t N> bool readGroup(TextCursor &cursor, const Field (&fields)[N]) {
    const char *p = cursor.next;
    for (const Field &field : fields) {
        p = convert(field, skipSpace(p, cursor.end), cursor.end);
        if (!p)
            return false;
    }
    return skipTokens(cursor, static_cast<int>(N));
}

// "I" as the very first byte, then a number: the record number, and one token skipped.
bool readRecordId(TextCursor &cursor, std::uint32_t &recordId) {
    recordId = 0;
    if (cursor.next == cursor.end || *cursor.next != 'I')
        return true;
    std::uint32_t number = 0;
    if (!readUnsigned(skipSpace(cursor.next + 1, cursor.end), cursor.end, 10, number))
        return true; // no number: the text starts with its flags
    recordId = number;
    return skipTokens(cursor, 1);
}

bool atEndAfterSpace(const TextCursor &cursor) {
    return skipSpace(cursor.next, cursor.end) == cursor.end;
}

TextCursor textOfBody(const char *body, std::size_t length) {
    const void *zero = length ? std::memchr(body, 0, length) : nullptr;
    return {body, zero ? static_cast<const char *>(zero) : body + length};
}

} // namespace

bool skipTokens(TextCursor &cursor, int count) {
    const char *p = cursor.next;
    int found = 0;
    while (found < count) {
        p = skipSpace(p, cursor.end);
        if (p == cursor.end)
            break;
        while (p < cursor.end && !isSpace(*p))
            ++p;
        ++found;
    }
    cursor.next = p;
    return found == count;
}

bool vkxParseParamsText(const char *body, std::size_t length, vkxCameraParams *params) {
    TextCursor cursor = textOfBody(body, length);
    vkxCameraParams record{};
    if (!readRecordId(cursor, record.recordId))
        return false;
    if (!readGroup(cursor, {hex(record.modeFlags)}))
        return false;
    double *pose = record.poseValues;
    if (record.modeFlags & vkxMode::euler) {
        if (!readGroup(cursor, {real(pose[0]), real(pose[1]), real(pose[2]), real(pose[3]),
                                real(pose[4]), real(pose[5])}))
            return false;
    } else {
        // The text carries the top three rows; the bottom row is always 0 0 0 1.
        if (!readGroup(cursor, {real(pose[0]), real(pose[1]), real(pose[2]), real(pose[4]),
                                real(pose[5]), real(pose[6]), real(pose[8]), real(pose[9]),
                                real(pose[10]), real(pose[12]), real(pose[13]), real(pose[14])}))
            return false;
        pose[3] = pose[7] = pose[11] = 0.0;
        pose[15] = 1.0;
    }
    if (!readGroup(cursor, {real(record.lensValue), real(record.centerShiftX),
                            real(record.centerShiftY), real(record.distortionK1),
                            real(record.distortionK2), real(record.focusDistance),
                            real(record.spareReal), decimal(record.timecodeFrames)}))
        return false;
    if (!atEndAfterSpace(cursor))
        return false;
    *params = record;
    return true;
}

bool vkxParseConstantsText(const char *body, std::size_t length, vkxCameraConstants *constants) {
    TextCursor cursor = textOfBody(body, length);
    vkxCameraConstants record{};
    if (!readRecordId(cursor, record.recordId))
        return false;
    if (!readGroup(cursor,
                   {integer(record.imageWidth), integer(record.imageHeight),
                    integer(record.spareInt1), integer(record.spareInt2), integer(record.spareInt3),
                    integer(record.spareInt4), real(record.sensorWidth), real(record.sensorHeight),
                    real(record.spareReal1), real(record.spareReal2)}))
        return false;
    if (!atEndAfterSpace(cursor))
        return false;
    *constants = record;
    return true;
}
