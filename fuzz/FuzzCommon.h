#pragma once

// What both workbook fuzz targets share: storing an input as the file the reader opens, and reading
// that file as the import windows do.

#include "platform/Error.h"
#include "platform/SheetReader.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

inline bool writeRaw(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

// Opens the workbook, opens every sheet and reads every cell as text and as a number, up to a budget of
// field reads (a few bytes can make a sheet of 65,536 rows by 16,384 fields; the reader has read all of
// it when it opened the sheet).
inline void readEverything(const QString& path)
{
    try {
        tarn::SheetReader xl;
        xl.open(path);
        const QStringList sheets = xl.sheetNames();
        qint64 budget = 200000;
        for (const QString& sheet : sheets) {
            try {
                xl.openQuery(QStringLiteral("Select * From [") + sheet + QStringLiteral("]"));
            } catch (const tarn::Error&) {
                continue;
            }
            for (xl.first(); !xl.eof() && budget > 0; xl.next()) {
                for (int i = 0; i < xl.fieldCount() && budget-- > 0; ++i) {
                    (void)xl.text(i);
                    try {
                        (void)xl.number(xl.fieldNames().at(i));
                    } catch (const tarn::Error&) {
                    }
                }
            }
        }
    } catch (const tarn::Error&) {
    }
}
