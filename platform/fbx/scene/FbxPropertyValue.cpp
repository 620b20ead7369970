/*
 * Converts a PropertyValue's stored alternative into the type a caller asks for. Bool, int32 and
 * double turn into each other, with doubles going to integers through doubleToInt. Double3, text
 * and Time come back only when that exact alternative is stored; every other case returns the
 * default-built result.
 */
#include "scene/FbxProperty.h"

#include <cmath>
#include <limits>

namespace fbx {

namespace {

// Truncates toward zero and saturates, so that no double is undefined as an int.
std::int32_t doubleToInt(double value) {
    // NaN fails every comparison below, so without this check it would reach the cast, whose
    // result is undefined for it.
    if (std::isnan(value))
        return 0;
    // Both int32 limits convert to doubles exactly. For example, -3e9 returns the minimum here,
    // while -2.7 reaches the cast and truncates to -2.
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

} // namespace

bool PropertyValue::toBool() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b;
    if (auto i = std::get_if<std::int32_t>(&storage_))
        return *i != 0;
    if (auto d = std::get_if<double>(&storage_))
        return *d != 0.0;
    return false;
}

std::int32_t PropertyValue::toInt() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b ? 1 : 0;
    if (auto i = std::get_if<std::int32_t>(&storage_))
        return *i;
    if (auto d = std::get_if<double>(&storage_))
        return doubleToInt(*d);
    return 0;
}

double PropertyValue::toDouble() const {
    if (auto b = std::get_if<bool>(&storage_))
        return *b ? 1.0 : 0.0;
    if (auto i = std::get_if<std::int32_t>(&storage_))
        return *i;
    if (auto d = std::get_if<double>(&storage_))
        return *d;
    return 0.0;
}

Double3 PropertyValue::toDouble3() const {
    if (auto v = std::get_if<Double3>(&storage_))
        return *v;
    return {};
}

std::string PropertyValue::toString() const {
    if (auto s = std::get_if<std::string>(&storage_))
        return *s;
    return {};
}

Time PropertyValue::toTime() const {
    if (auto t = std::get_if<Time>(&storage_))
        return *t;
    return {};
}

} // namespace fbx
