/*
 * Decides the verdict on one datagram without the receiver's code: referenceVerdict checks the
 * eight-byte header, then either copies a binary record of the exact size or reads a text body
 * through Scan, and last requires the reals a record uses to be finite. Text is read with two
 * cursors, one counting whitespace-separated tokens and one running the C library conversions. A
 * body is well formed only when every conversion succeeds and the token count comes out exact.
 * sameParams and sameConstants compare records field by field, padding included, using sameReal
 * for the doubles.
 */
#include "ReferenceRules.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// strchr also matches the string's terminating zero, so without the second test a zero byte would
// count as white.
bool isWhite(char c) {
    return std::strchr(" \t\n\v\f\r", c) != nullptr && c != '\0';
}

// A reading position in the text of a body (the body up to its first zero byte).
struct Scan {
    // Refers to the caller's string, which must outlive the Scan; text taken from a body holds no
    // zero byte.
    const std::string &text;
    std::size_t at = 0;

    void skipWhite() {
        while (at < text.size() && isWhite(text[at]))
            ++at;
    }
    // Skips count maximal runs of non-white characters and fails as soon as the text runs out
    // first, so a rest that is empty or all white fails even for one token.
    bool tokens(int count) {
        for (int n = 0; n < count; ++n) {
            skipWhite();
            if (at == text.size())
                return false;
            while (at < text.size() && !isWhite(text[at]))
                ++at;
        }
        return true;
    }
    // The longest stretch from here of characters that may belong to a number; the C library
    // conversion then takes the longest number at its start.
    std::string stretch(const char *allowed) const {
        // Stops at the first character not in allowed; from "12.5e3x" with the real set the
        // stretch is "12.5e3".
        std::size_t end = at;
        while (end < text.size() && std::strchr(allowed, text[end]))
            ++end;
        return text.substr(at, end - at);
    }
};

// An optional sign, then digits that strtoull reads in base (0: C's own prefix rules). Sets
// magnitude (saturated), negative, and the characters used; false when no digit was read.
bool unsignedNumber(Scan &scan, int base, unsigned long long &magnitude, bool &negative) {
    const std::string number = scan.stretch("+-0123456789abcdefABCDEFxX");
    // The sign is taken here, so strtoull never sees one: "+-5" fails because the character after
    // the sign is not a digit, and a lone "-" fails too.
    std::size_t digitsAt = 0;
    negative = false;
    if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
        negative = number[0] == '-';
        digitsAt = 1;
    }
    const int first = digitsAt < number.size() ? number[digitsAt] : 0;
    const bool digit = base == 16 ? std::isxdigit(first) != 0 : (first >= '0' && first <= '9');
    if (!digit)
        return false;
    const char *start = number.c_str() + digitsAt;
    char *end = nullptr;
    errno = 0;
    // errno is cleared first so that a stale ERANGE left by an earlier call is not taken for an
    // overflow here.
    magnitude = std::strtoull(start, &end, base);
    if (errno == ERANGE)
        magnitude = ULLONG_MAX;
    // Advances past the sign and exactly the characters strtoull consumed; "0x1g" in base 0 moves
    // on by three and leaves "g".
    scan.at += digitsAt + static_cast<std::size_t>(end - start);
    return true;
}

// %u, %lu and %x: too many digits give the largest value; a minus sign negates modulo 2^32.
bool readUnsigned(Scan &scan, int base, std::uint32_t &out) {
    scan.skipWhite();
    unsigned long long magnitude = 0;
    bool negative = false;
    const std::string digits = base == 10 ? scan.stretch("+-0123456789") : "";
    if (base == 10) {
        // Decimal: the stretch must not run into hexadecimal letters.
        Scan decimal{digits, 0};
        if (!unsignedNumber(decimal, 10, magnitude, negative))
            return false;
        scan.at += decimal.at;
    } else if (!unsignedNumber(scan, 16, magnitude, negative)) {
        return false;
    }
    // Saturation wins over the sign: "-99999999999" gives UINT32_MAX, while "-1" gives 0 - 1 =
    // 4294967295.
    if (magnitude > UINT32_MAX)
        out = UINT32_MAX;
    else
        out = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                       : static_cast<std::uint32_t>(magnitude);
    return true;
}

// %i: C's prefixes (0x hexadecimal, 0 octal); saturated at the 32-bit limits.
bool readInteger(Scan &scan, std::int32_t &out) {
    scan.skipWhite();
    unsigned long long magnitude = 0;
    bool negative = false;
    if (!unsignedNumber(scan, 0, magnitude, negative))
        return false;
    // "-2147483648" and anything lower give INT32_MIN; through base 0, "0x10" gives 16 and "010"
    // gives 8.
    if (negative)
        out = magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<std::int32_t>(magnitude);
    else
        out = magnitude > 0x7fffffffull ? INT32_MAX : static_cast<std::int32_t>(magnitude);
    return true;
}

// %lg, decimal only: the stretch holds no letters but e and E, so strtod cannot see the words
// for infinity and NaN nor hexadecimal reals.
bool readReal(Scan &scan, double &out) {
    scan.skipWhite();
    const std::string number = scan.stretch("+-0123456789.eE");
    char *end = nullptr;
    // strtod takes the sign itself and reads the longest real, so "1e" yields 1 and leaves "e"; an
    // overflowing value comes back as an infinity, which the finiteness checks then reject.
    out = std::strtod(number.c_str(), &end);
    if (end == number.c_str())
        return false;
    scan.at += static_cast<std::size_t>(end - number.c_str());
    return true;
}

// The id is optional: without a leading 'I' followed by a decimal number the id stays 0 and
// nothing is consumed; with one, the first whitespace-separated token is skipped.
bool readRecordId(Scan &scan, std::uint32_t &recordId) {
    recordId = 0;
    if (scan.text.empty() || scan.text[0] != 'I')
        return true;
    Scan probe{scan.text, 1};
    std::uint32_t number = 0;
    if (!readUnsigned(probe, 10, number))
        return true;
    recordId = number;
    return scan.tokens(1);
}

bool onlyWhiteLeft(Scan &scan) {
    scan.skipWhite();
    return scan.at == scan.text.size();
}

// After the optional id: mode flags in hexadecimal, six or twelve pose reals, seven lens reals, a
// decimal time code, then only white space.
bool paramsText(const std::string &text, vkxCameraParams &p) {
    Scan scan{text};
    if (!readRecordId(scan, p.recordId))
        return false;
    // convert does the conversions while scan only counts tokens; convert is set back to scan's
    // position before each group, so every group starts at a token boundary whatever the
    // conversions left behind.
    Scan convert = scan;
    if (!readUnsigned(convert, 16, p.modeFlags) || !scan.tokens(1))
        return false;
    // Twelve values fill the sixteen elements but skip 3, 7, 11 and 15; the first three keep the
    // zeros of the caller's initialisation, and 15 is set to 1.0 below.
    static const int matrixOrder[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    const bool sixValues = p.modeFlags & 1u;
    const int poseCount = sixValues ? 6 : 12;
    convert.at = scan.at;
    for (int k = 0; k < poseCount; ++k)
        if (!readReal(convert, p.poseValues[sixValues ? k : matrixOrder[k]]))
            return false;
    if (!scan.tokens(poseCount))
        return false;
    if (!sixValues)
        p.poseValues[15] = 1.0;
    double *lens[7] = {&p.lensValue,    &p.centerShiftX,  &p.centerShiftY, &p.distortionK1,
                       &p.distortionK2, &p.focusDistance, &p.spareReal};
    convert.at = scan.at;
    for (double *field : lens)
        if (!readReal(convert, *field))
            return false;
    // The seven lens reals and the time code make up the eight tokens counted here.
    if (!readUnsigned(convert, 10, p.timecodeFrames) || !scan.tokens(8))
        return false;
    return onlyWhiteLeft(scan);
}

bool constantsText(const std::string &text, vkxCameraConstants &c) {
    Scan scan{text};
    if (!readRecordId(scan, c.recordId))
        return false;
    // Six integers and four reals are converted in one run, then scan checks that exactly ten
    // tokens make up the body.
    Scan convert = scan;
    std::int32_t *integers[6] = {&c.imageWidth, &c.imageHeight, &c.spareInt1,
                                 &c.spareInt2,  &c.spareInt3,   &c.spareInt4};
    for (std::int32_t *field : integers)
        if (!readInteger(convert, *field))
            return false;
    double *reals[4] = {&c.sensorWidth, &c.sensorHeight, &c.spareReal1, &c.spareReal2};
    for (double *field : reals)
        if (!readReal(convert, *field))
            return false;
    return scan.tokens(10) && onlyWhiteLeft(scan);
}

bool isFiniteReal(double value) {
    return !std::isnan(value) && !std::isinf(value);
}

// The reals a sample is made of: a six-value pose uses its first six elements; a matrix uses
// the elements of position and angles, and all of them when it is inverted.
bool paramsReachFinite(const vkxCameraParams &p) {
    // Elements not marked used go unchecked, so a matrix may carry a NaN in element 3 unless the
    // flag 2u is set.
    bool used[16] = {};
    if (p.modeFlags & 1u) {
        for (int k = 0; k < 6; ++k)
            used[k] = true;
    } else {
        for (int k : {0, 1, 4, 5, 8, 9, 10, 12, 13, 14})
            used[k] = true;
        if (p.modeFlags & 2u)
            for (bool &u : used)
                u = true;
    }
    for (int k = 0; k < 16; ++k)
        if (used[k] && !isFiniteReal(p.poseValues[k]))
            return false;
    // spareReal is left out, so it may be infinite or NaN.
    return isFiniteReal(p.lensValue) && isFiniteReal(p.centerShiftX) &&
           isFiniteReal(p.centerShiftY) && isFiniteReal(p.distortionK1) &&
           isFiniteReal(p.distortionK2) && isFiniteReal(p.focusDistance);
}

bool sameReal(double a, double b) {
    // Compares bits first, so identical NaNs are equal; then +0 and -0, or 0 and a subnormal such
    // as 1e-310, count as equal because both lie below DBL_MIN.
    if (std::memcmp(&a, &b, sizeof a) == 0)
        return true;
    return std::fabs(a) < DBL_MIN && std::fabs(b) < DBL_MIN;
}

} // namespace

ReferenceVerdict referenceVerdict(const unsigned char *d, std::size_t length) {
    ReferenceVerdict verdict;
    // Needs the eight header bytes and at least one more: the six bytes "DMC01\0", a type byte and
    // an encoding byte.
    if (length < 9 || std::memcmp(d, "DMC01\0", 6) != 0)
        return verdict;
    const char type = static_cast<char>(d[6]);
    const char encoding = static_cast<char>(d[7]);
    if ((type != 'P' && type != 'C') || (encoding != 'A' && encoding != 'B'))
        return verdict;
    std::string text;
    if (encoding == 'A') {
        const char *body = reinterpret_cast<const char *>(d + 8);
        // The text body ends at the first zero byte or at the datagram's end, whichever comes
        // first.
        text.assign(body, strnlen(body, length - 8));
    }
    if (type == 'P') {
        vkxCameraParams p{};
        // A binary record must fill the datagram exactly: 208 = 8 header bytes + 200 record bytes,
        // and any other length is malformed even when the header is valid.
        const bool wellFormed = encoding == 'B'
                                    ? length == 208 && (std::memcpy(&p, d + 8, 200), true)
                                    : paramsText(text, p);
        if (wellFormed && paramsReachFinite(p)) {
            verdict.kind = ReferenceVerdict::Params;
            verdict.params = p;
        }
        return verdict;
    }
    vkxCameraConstants c{};
    // Binary constants likewise need 72 = 8 + 64 bytes; of their reals only the two sensor sizes
    // must be finite.
    const bool wellFormed = encoding == 'B' ? length == 72 && (std::memcpy(&c, d + 8, 64), true)
                                            : constantsText(text, c);
    if (wellFormed && isFiniteReal(c.sensorWidth) && isFiniteReal(c.sensorHeight)) {
        verdict.kind = ReferenceVerdict::Constants;
        verdict.constants = c;
    }
    return verdict;
}

bool sameParams(const vkxCameraParams &a, const vkxCameraParams &b) {
    // Padding takes part, so records that differ only there are not the same.
    bool same = a.recordId == b.recordId && a.modeFlags == b.modeFlags &&
                a.timecodeFrames == b.timecodeFrames && a.padding == b.padding;
    for (int k = 0; k < 16; ++k)
        same = same && sameReal(a.poseValues[k], b.poseValues[k]);
    return same && sameReal(a.lensValue, b.lensValue) && sameReal(a.centerShiftX, b.centerShiftX) &&
           sameReal(a.centerShiftY, b.centerShiftY) && sameReal(a.distortionK1, b.distortionK1) &&
           sameReal(a.distortionK2, b.distortionK2) && sameReal(a.focusDistance, b.focusDistance) &&
           sameReal(a.spareReal, b.spareReal);
}

bool sameConstants(const vkxCameraConstants &a, const vkxCameraConstants &b) {
    return a.recordId == b.recordId && a.imageWidth == b.imageWidth &&
           a.imageHeight == b.imageHeight && a.spareInt1 == b.spareInt1 &&
           a.spareInt2 == b.spareInt2 && a.spareInt3 == b.spareInt3 && a.spareInt4 == b.spareInt4 &&
           a.padding == b.padding && sameReal(a.sensorWidth, b.sensorWidth) &&
           sameReal(a.sensorHeight, b.sensorHeight) && sameReal(a.spareReal1, b.spareReal1) &&
           sameReal(a.spareReal2, b.spareReal2);
}
