/*
 * Writes records as FBX text through an OutputBuffer. writeAsciiFile emits the comment header,
 * then each top-level record after a blank line. writeRecord recurses with one tab per depth,
 * using ScalarWriter for values on the name line and ArrayItems for an array block. Every number
 * goes through std::to_chars into space reserved in the buffer and is then committed at its real
 * length. Float and double text both pass through withPointInMantissa, which adds ".0" to an
 * exponent-form mantissa lacking a point.
 */
#include "format/FbxAsciiEncoder.h"

#include "format/FbxOutputBuffer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace fbx {
namespace {

// Bytes reserved per number. The longest text here, a signed 15-digit double in exponent form such
// as "-1.23456789012345e+308" (22 characters), fits with room for the two inserted characters.
constexpr std::size_t kMaxNumberLength = 32;
// The floats whose shortest digits have a decimal exponent from -4 to 8, the
// range "%.9g" writes in plain decimals. Both bounds are the shortest digits
// of their own float, and those digits grow with the float, so comparing the
// float tells the exponent without writing it first.
constexpr float kLowestPlainFloat = 1e-4f;
constexpr float kFirstExponentFloat = 1e9f;

// A long long needs at most 20 characters, so to_chars has room and the commit length is the
// text's.
void appendInteger(OutputBuffer &out, long long value) {
    char *start = out.reserve(kMaxNumberLength);
    const auto result = std::to_chars(start, start + kMaxNumberLength, value);
    out.commit(static_cast<std::size_t>(result.ptr - start));
}

// Some readers take a number without a decimal point for an integer and
// refuse "1e-08"; "1.0e-08" reads as a real everywhere. Gives the new end;
// the text gains two characters at most.
char *withPointInMantissa(char *start, char *end) {
    // Nothing changes without an exponent or with a point already before it. For example, "1e-08"
    // becomes "1.0e-08", while "1.5e-08" and "0.001" stay as they are.
    char *exponent = std::find(start, end, 'e');
    if (exponent == end || std::find(start, exponent, '.') != exponent)
        return end;
    // Shifts the exponent and what follows right by two. The caller limits to_chars to two bytes
    // under the reservation so this stays inside it.
    std::memmove(exponent + 2, exponent, static_cast<std::size_t>(end - exponent));
    exponent[0] = '.';
    exponent[1] = '0';
    return end + 2;
}

void appendDouble(OutputBuffer &out, double value) {
    char *start = out.reserve(kMaxNumberLength);
    // General format at precision 15 follows "%.15g". For example, 0.1 gives "0.1", and 1e20 gives
    // "1e+20", which then becomes "1.0e+20".
    const auto result =
        std::to_chars(start, start + kMaxNumberLength - 2, value, std::chars_format::general, 15);
    out.commit(static_cast<std::size_t>(withPointInMantissa(start, result.ptr) - start));
}

// The shortest digits that read back as the same float, placed as "%.9g"
// places them: plain decimals for exponents -4 to 8 (-0.0005 stays
// "-0.0005", not "-5e-04"), the exponent form beyond.
void appendFloat(OutputBuffer &out, float value) {
    char *start = out.reserve(kMaxNumberLength);
    const float size = std::fabs(value);
    // Zero counts as plain so it prints "0". For example, 0.0005f is plain ("0.0005"), while
    // 0.00005f gives "5e-05" and then "5.0e-05"; 1e9f already takes exponent form.
    const bool plain = size == 0.0f || (size >= kLowestPlainFloat && size < kFirstExponentFloat);
    // With no precision, to_chars gives the shortest digits that read back as the same float in
    // the chosen notation.
    const auto result =
        std::to_chars(start, start + kMaxNumberLength - 2, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    out.commit(static_cast<std::size_t>(withPointInMantissa(start, result.ptr) - start));
}

// The bits are read as a signed integer, so a pattern with its top bit set prints negative.
void appendFloatBits(OutputBuffer &out, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendInteger(out, bits);
}

// Unescaped runs are appended whole. Only the quote, CR and LF become entities; every other byte
// passes unchanged.
void appendEscaped(OutputBuffer &out, std::string_view text) {
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char *entity = nullptr;
        switch (text[i]) {
        case '"':
            entity = "&quot;";
            break;
        case '\r':
            entity = "&cr;";
            break;
        case '\n':
            entity = "&lf;";
            break;
        default:
            continue;
        }
        out.append(text.substr(plainStart, i - plainStart));
        out.append(entity);
        plainStart = i + 1;
    }
    out.append(text.substr(plainStart));
}

// a and b are escaped separately but share one pair of quotes.
void appendQuoted(OutputBuffer &out, std::string_view a, std::string_view b = {}) {
    out.append('"');
    appendEscaped(out, a);
    appendEscaped(out, b);
    out.append('"');
}

// Standard base64 with '=' padding. Each group of up to three bytes gives four characters, n+1 of
// them real for a final group of n bytes; two leftover bytes, for example, give three characters
// and one '='. Empty input gives an empty string.
std::string base64(std::string_view bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

// These alternatives go after `*N` rather than on the name line. The list matches the types
// ArrayItems and arraySize handle, so any of them written here has both items and a count.
bool isArray(const Value &value) {
    return std::visit(
        [](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            return std::is_same_v<T, FloatBitsArray> || std::is_same_v<T, std::vector<float>> ||
                   std::is_same_v<T, std::vector<double>> ||
                   std::is_same_v<T, std::vector<std::int32_t>> ||
                   std::is_same_v<T, std::vector<std::int64_t>> ||
                   std::is_same_v<T, ArrayView<std::int64_t>> ||
                   std::is_same_v<T, ArrayView<float>>;
        },
        value);
}

// Text values get ", " before them, numbers only ",".
bool isText(const Value &value) {
    return std::holds_alternative<std::string>(value) ||
           std::holds_alternative<ObjectName>(value) || std::holds_alternative<RawBytes>(value);
}

struct ScalarWriter {
    OutputBuffer &out;
    void operator()(std::int16_t v) const { appendInteger(out, v); }
    void operator()(Char c) const { out.append(c.value); }
    void operator()(std::int32_t v) const { appendInteger(out, v); }
    void operator()(std::int64_t v) const { appendInteger(out, v); }
    void operator()(float v) const { appendFloat(out, v); }
    void operator()(double v) const { appendDouble(out, v); }
    void operator()(const std::string &s) const { appendQuoted(out, s); }
    // Written as "Class::Name", the opposite order of the binary form's name, separator, class.
    void operator()(const ObjectName &n) const {
        out.append('"');
        appendEscaped(out, n.objectClass);
        out.append("::");
        appendEscaped(out, n.name);
        out.append('"');
    }
    void operator()(const RawBytes &r) const { appendQuoted(out, base64(r.bytes)); }
    // Array alternatives write nothing here; writeRecord writes them after the scalars.
    template <typename T> void operator()(const T &) const {} // arrays: see ArrayItems
};

// Items are separated by a bare comma; an empty range writes nothing.
template <typename Items, typename Append>
void appendItems(OutputBuffer &out, const Items &items, Append append) {
    bool first = true;
    for (const auto &item : items) {
        if (!first)
            out.append(',');
        first = false;
        append(out, item);
    }
}

struct ArrayItems {
    OutputBuffer &out;
    void operator()(const std::vector<float> &v) const { appendItems(out, v, appendFloat); }
    void operator()(const std::vector<double> &v) const { appendItems(out, v, appendDouble); }
    void operator()(const std::vector<std::int32_t> &v) const {
        appendItems(out, v, [](OutputBuffer &o, std::int32_t x) { appendInteger(o, x); });
    }
    void operator()(const std::vector<std::int64_t> &v) const {
        appendItems(out, v, [](OutputBuffer &o, std::int64_t x) { appendInteger(o, x); });
    }
    void operator()(const FloatBitsArray &a) const { appendItems(out, a.values, appendFloatBits); }
    void operator()(const ArrayView<float> &v) const { appendItems(out, v, appendFloat); }
    void operator()(const ArrayView<std::int64_t> &v) const {
        appendItems(out, v, [](OutputBuffer &o, std::int64_t x) { appendInteger(o, x); });
    }
    template <typename T> void operator()(const T &) const {}
};

// The count printed after '*'; a non-array value gives 0.
std::size_t arraySize(const Value &value) {
    return std::visit(
        [](const auto &v) -> std::size_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, FloatBitsArray>)
                return v.values.size();
            else if constexpr (std::is_same_v<T, ArrayView<std::int64_t>> ||
                               std::is_same_v<T, ArrayView<float>>)
                return v.size;
            else if constexpr (std::is_same_v<T, std::vector<float>> ||
                               std::is_same_v<T, std::vector<double>> ||
                               std::is_same_v<T, std::vector<std::int32_t>> ||
                               std::is_same_v<T, std::vector<std::int64_t>>)
                return v.size();
            else
                return 0;
        },
        value);
}

void appendIndent(OutputBuffer &out, int depth) {
    for (int i = 0; i < depth; ++i)
        out.append('\t');
}

// Scalars are written on the name line in order, while an array value is set aside and written
// after them.
void writeRecord(const Record &record, int depth, OutputBuffer &out) {
    appendIndent(out, depth);
    out.append(record.name);
    out.append(": ");

    const Value *array = nullptr;
    bool first = true;
    for (const Value &value : record.values) {
        if (isArray(value)) {
            array = &value;
            continue;
        }
        // Strings are set off by ", ", numbers by "," alone.
        if (!first)
            out.append(isText(value) ? ", " : ",");
        first = false;
        std::visit(ScalarWriter{out}, value);
    }

    // An array always opens a block: `*N {`, one indented `a: ` line of items, then any children,
    // closed by "} " with a trailing space.
    if (array) {
        out.append('*');
        appendInteger(out, static_cast<long long>(arraySize(*array)));
        out.append(" {\n");
        appendIndent(out, depth + 1);
        out.append("a: ");
        std::visit(ArrayItems{out}, *array);
        out.append('\n');
        for (const Record &child : record.children)
            writeRecord(child, depth + 1, out);
        appendIndent(out, depth);
        out.append("} \n");
        return;
    }

    // A non-block record with no children just ends its line; a block with no children still gets
    // an empty pair of braces.
    if (!record.block && record.children.empty()) {
        out.append('\n');
        return;
    }
    out.append(" {\n");
    for (const Record &child : record.children)
        writeRecord(child, depth + 1, out);
    appendIndent(out, depth);
    out.append("}\n");
}

} // namespace

// Records are written in the order given, each after a blank line, and flush writes out what the
// buffer still holds.
void writeAsciiFile(const std::vector<const Record *> &records, std::ostream &out) {
    OutputBuffer buffer(out);
    buffer.append("; FBX 7.4.0 project file\n");
    buffer.append("; ----------------------------------------------------\n");
    for (const Record *record : records) {
        buffer.append('\n');
        writeRecord(*record, 0, buffer);
    }
    buffer.flush();
}

} // namespace fbx
