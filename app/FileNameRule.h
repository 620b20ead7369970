#pragma once

#include <QString>
#include <cstdint>

// The one rule every file name of the program follows: the folder (with "/" added when it is
// not empty and does not already end in "/"), the time-code part, the take name, "_", the take
// ID as the box shows it, and the extension. Texts are used exactly as typed.
QString ruledFileName(const QString &folder, const QString &timecodePart, const QString &takeName,
                      const QString &takeIdText, const QString &extension);

// One time code as a file name carries it: separated by "." and followed by "_".
QString fileNameTimecode(std::uint32_t count, std::uint32_t rate);
