#include "FileNameRule.h"

#include "TimecodeText.h"

QString ruledFileName(const QString &folder, const QString &timecodePart, const QString &takeName,
                      const QString &takeIdText, const QString &extension) {
    QString name = folder;
    // Only a trailing "/" counts: a folder typed with a closing backslash gets "/" after it.
    if (!name.isEmpty() && !name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('/');
    return name + timecodePart + takeName + QLatin1Char('_') + takeIdText + extension;
}

QString fileNameTimecode(std::uint32_t count, std::uint32_t rate) {
    return formatTimecode(count, rate, QStringLiteral(".")) + QLatin1Char('_');
}
