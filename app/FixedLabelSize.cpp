/*
 * Measures labels so they can be given fixed sizes: labelSizeFor swaps in a text just long enough
 * to read the size hint, and widestDigit picks the digit with the largest advance.
 */
#include "FixedLabelSize.h"

#include <QFontMetrics>
#include <QLabel>
#include <QString>

QSize labelSizeFor(QLabel *label, const QString &text) {
    const QString shown = label->text();
    // Polished first, so the style's font and margins count in the size hint.
    label->ensurePolished();
    label->setText(text);
    const QSize needed = label->sizeHint().expandedTo(label->minimumSize());
    label->setText(shown);
    return needed;
}

QChar widestDigit(const QFontMetrics &metrics) {
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        // A strict comparison keeps the earlier digit on ties, so a font with equal digit widths
        // gives '0'.
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return widest;
}
