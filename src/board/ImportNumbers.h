#pragma once

#include <QString>
#include <QStringView>

namespace tarn {

// Reads the numbers of imported sheet cells and pasted fields. A cell that holds text where a number belongs is
// stored as 0, as the imports always did, but no longer silently: the reader counts such cells and remembers the
// first, and the closing message says so.
class ImportNumbers
{
public:
    // The text without every character of `drop`.
    static QString without(QString text, QStringView drop);
    // The text as a whole number; false when it is none (empty, a fraction, a word).
    static bool readWhole(const QString& text, qint64& value);
    // The text as a decimal number; false when it is none (empty, a word, infinity).
    static bool readDecimal(const QString& text, double& value);

    // Blanks and "," removed, then a whole number; 0 when it is none. `where` names the cell for the note.
    qint64 whole(const QString& text, const QString& where);
    // `drop` characters removed, then a decimal number; 0 when it is none.
    double decimal(const QString& text, QStringView drop, const QString& where);

    // Records that a non-empty cell was stored as 0.
    void noteZero(const QString& where, const QString& text);

    int zeroCount() const { return m_zeroCount; }
    // "" when every number cell held a number (or nothing); otherwise a line break and a sentence naming the
    // count and the first cell, for the closing message.
    QString note() const;

private:
    int m_zeroCount = 0;
    QString m_firstWhere;
    QString m_firstText;
};

} // namespace tarn
