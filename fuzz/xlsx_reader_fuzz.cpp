// libFuzzer target for the workbook reader (.xlsx path). Built and run by fuzz/build-and-run, outside the
// project's build.
//
// An input is either a whole file (it starts with "PK": the zip layer is fuzzed too) or a package
// description that this harness zips itself, so that mutations reach the XML readers unhindered:
//
//     \n@@@ xl/workbook.xml\n<workbook ...>...\n@@@ xl/worksheets/sheet1.xml\n<worksheet>...
//
// Every sheet is opened and every cell read as text and as a number (FuzzCommon.h).

#include "FuzzCommon.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <minizip/zip.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

QString g_path;

bool writePackage(const QByteArray& input)
{
    zipFile zip = zipOpen64(QFile::encodeName(g_path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    const QByteArray marker = "\n@@@ ";
    qsizetype at = input.indexOf(marker);
    while (at >= 0) {
        const qsizetype nameStart = at + marker.size();
        const qsizetype nameEnd = input.indexOf('\n', nameStart);
        if (nameEnd < 0)
            break;
        const qsizetype next = input.indexOf(marker, nameEnd);
        const QByteArray name = input.mid(nameStart, nameEnd - nameStart);
        const QByteArray content = input.mid(nameEnd + 1, (next < 0 ? input.size() : next) - nameEnd - 1);
        zip_fileinfo info{};
        if (!name.isEmpty() && zipOpenNewFileInZip64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) == ZIP_OK) {
            zipWriteInFileInZip(zip, content.constData(), unsigned(content.size()));
            zipCloseFileInZip(zip);
        }
        at = next;
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString dir = QFile::decodeName(qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR"));
    g_path = dir + QStringLiteral("/tarn-fuzz-%1.xlsx").arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool raw = size >= 2 && data[0] == 'P' && data[1] == 'K';
    if (!(raw ? writeRaw(g_path, data, size) : writePackage(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)))))
        return 0;
    readEverything(g_path);
    return 0;
}
