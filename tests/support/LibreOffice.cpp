/*
 * Converts files with a headless LibreOffice and parses the CSV it writes.
 * convertWithLibreOffice() looks up soffice, runs it against a private user profile, and works out
 * the output path from the input's base name and the part of the filter before the first colon.
 * readCsv() turns such output into rows of fields.
 */
#include "LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace tarn::test {

QString sofficePath() { return QStandardPaths::findExecutable(u"soffice"_s); }

QString csvAsShownFilter() { return u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false,false"_s; }

QString convertWithLibreOffice(const QString& file, const QString& filter, const QString& outDir, QString* error)
{
    // On any failure, the reason goes into *error when a pointer was given, and an empty path is
    // returned.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    const QString soffice = sofficePath();
    if (soffice.isEmpty())
        return fail(u"soffice is not installed"_s);
    // The profile folder is static, so it is created on the first call and shared by every
    // conversion in this test program.
    static QTemporaryDir profile;
    if (!profile.isValid())
        return fail(u"no folder for the LibreOffice profile"_s);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // -env:UserInstallation takes a file URL, hence fromLocalFile.
    p.start(soffice, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(), u"--headless"_s,
                      u"--norestore"_s, u"--convert-to"_s, filter, u"--outdir"_s, outDir, file});
    // After 3 minutes the process is killed and then waited for again, so it has fully ended
    // before returning.
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return fail(u"soffice did not finish"_s);
    }
    const QString output = QString::fromLocal8Bit(p.readAll());
    // "csv:Text - …" gives "csv", so report.xlsx becomes outDir/report.csv. "fods" has no colon,
    // so the whole filter is the extension.
    const QString extension = filter.section(u':', 0, 0);
    const QString converted = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
    // A zero exit code alone is not enough; the expected file must also exist.
    if (p.exitCode() != 0 || !QFileInfo::exists(converted))
        return fail(u"soffice failed: "_s + output);
    return converted;
}

QList<QStringList> readCsv(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QList<QStringList> out;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote character, and ++i skips its partner.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += c, ++i;
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            // A quote outside quoting starts quoting wherever it appears in the field.
            quoted = true;
        } else if (c == u',') {
            row.append(field), field.clear();
        } else if (c == u'\n') {
            // A newline outside quotes ends both the field and the row, and a '\r' outside quotes
            // is dropped, so CRLF files parse like LF files.
            row.append(field), field.clear();
            out.append(row), row.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A last line without a trailing newline is still kept. A trailing newline adds no empty row.
    // An empty or unreadable file gives no rows.
    if (!field.isEmpty() || !row.isEmpty())
        row.append(field), out.append(row);
    return out;
}

} // namespace tarn::test
