/*
 * Reads the local clock to the millisecond and formats a stamp in the two fixed layouts the file
 * records. currentFileStamp fills a FileStamp from localtime_r and the clock's sub-second
 * remainder. creationTimeText writes the stamp's fields as given. sceneInfoDateTimeText first
 * converts them to GMT with mktime and gmtime_r. Both layouts share appendClock and appendPadded,
 * which clamp and zero-pad each field.
 */
#include "format/FbxFileStamp.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>

namespace fbx {
namespace {

// Appends `value`, clamped to [0, max], zero-padded to `width` digits.
void appendPadded(std::string &text, int value, int max, int width) {
    char digits[16];
    // Clamping keeps a negative value from adding a '-' sign, and keeps every field within its
    // width: a year of 12345 becomes 9999.
    const int clamped = std::clamp(value, 0, max);
    const auto result = std::to_chars(digits, digits + sizeof digits, clamped);
    const int length = static_cast<int>(result.ptr - digits);
    // Leading zeros fill the width: month 7 with width 2 gives "07".
    text.append(static_cast<std::size_t>(std::max(0, width - length)), '0');
    text.append(digits, result.ptr);
}

// The local stamp in GMT; unchanged when the C library cannot place it.
FileStamp toGmt(const FileStamp &local) {
    std::tm fields{};
    fields.tm_year = local.year - 1900;
    fields.tm_mon = local.month - 1;
    fields.tm_mday = local.day;
    fields.tm_hour = local.hour;
    fields.tm_min = local.minute;
    fields.tm_sec = local.second;
    // With tm_isdst at -1, mktime uses the local zone rules to decide whether daylight time
    // applies.
    fields.tm_isdst = -1; // let the time zone rules decide
    // mktime reads the fields as local time and normalizes values out of range.
    const std::time_t seconds = std::mktime(&fields);
    std::tm gmt{};
    if (seconds == static_cast<std::time_t>(-1) || !gmtime_r(&seconds, &gmt))
        return local;
    // Copying keeps the milliseconds, which a whole-second conversion cannot change.
    FileStamp stamp = local;
    stamp.year = gmt.tm_year + 1900;
    stamp.month = gmt.tm_mon + 1;
    stamp.day = gmt.tm_mday;
    stamp.hour = gmt.tm_hour;
    stamp.minute = gmt.tm_min;
    stamp.second = gmt.tm_sec;
    return stamp;
}

} // namespace

FileStamp currentFileStamp() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t nowSeconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&nowSeconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    // The remainder after whole seconds: 12.456 s since the epoch gives 456.
    const auto millis =
        duration_cast<milliseconds>(sinceEpoch - duration_cast<seconds>(sinceEpoch));

    FileStamp stamp;
    stamp.year = local.tm_year + 1900;
    stamp.month = local.tm_mon + 1;
    stamp.day = local.tm_mday;
    stamp.hour = local.tm_hour;
    stamp.minute = local.tm_min;
    stamp.second = local.tm_sec;
    stamp.millisecond = static_cast<int>(millis.count());
    return stamp;
}

// " hh:mm:ss", then the milliseconds behind their own separator: the time half of both texts.
static void appendClock(std::string &text, const FileStamp &stamp, char millisecondSeparator) {
    text += ' ';
    appendPadded(text, stamp.hour, 23, 2);
    text += ':';
    appendPadded(text, stamp.minute, 59, 2);
    text += ':';
    // 60: a leap second as the clock may report it.
    appendPadded(text, stamp.second, 60, 2);
    text += millisecondSeparator;
    appendPadded(text, stamp.millisecond, 999, 3);
}

std::string creationTimeText(const FileStamp &stamp) {
    std::string text;
    appendPadded(text, stamp.year, 9999, 4);
    text += '-';
    appendPadded(text, stamp.month, 12, 2);
    text += '-';
    appendPadded(text, stamp.day, 31, 2);
    // The CreationTime layout puts ':' before the milliseconds, so the text reads "HH:MM:SS:mmm".
    appendClock(text, stamp, ':');
    return text;
}

std::string sceneInfoDateTimeText(const FileStamp &local) {
    // The conversion happens before formatting, so clamping applies to the GMT fields.
    const FileStamp stamp = toGmt(local);
    std::string text;
    appendPadded(text, stamp.day, 31, 2);
    text += '/';
    appendPadded(text, stamp.month, 12, 2);
    text += '/';
    appendPadded(text, stamp.year, 9999, 4);
    appendClock(text, stamp, '.');
    return text;
}

} // namespace fbx
