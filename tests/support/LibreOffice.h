#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarn::test {

// LibreOffice's soffice on the PATH; empty when it is not installed.
QString sofficePath();

// Converts a file with LibreOffice headless ("soffice --convert-to <filter>") into outDir and returns
// the converted file's path; empty on failure, with the reason in *error. Each test program uses a user
// profile of its own, so parallel test programs and a desktop LibreOffice do not meet.
//   filter: "fods", "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false", ...
QString convertWithLibreOffice(const QString& file, const QString& filter, const QString& outDir, QString* error = nullptr);

// The csv filter that writes every sheet cell as the sheet shows it: comma separated, double quotes,
// UTF-8.
QString csvAsShownFilter();

// The rows of a csv file written with csvAsShownFilter(): fields split at commas outside double quotes,
// doubled quotes undone, line breaks inside quotes kept.
QList<QStringList> readCsv(const QString& file);

} // namespace tarn::test
