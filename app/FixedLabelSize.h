#pragma once

#include <QSize>

class QChar;
class QFontMetrics;
class QLabel;
class QString;

// The size a label needs to show `text` whole in its own font, margins and indent, and never less
// than the minimum size it already has. The label's text is left as it was.
QSize labelSizeFor(QLabel *label, const QString &text);

// The digit that is widest in a font: digits share one width in most fonts, but not in all.
QChar widestDigit(const QFontMetrics &metrics);
