// libFuzzer target for the workbook reader (.xls path). Built and run by fuzz/build-and-run xls, outside
// the project's build.
//
// An input is either a whole compound file (it starts with the compound-file signature: the container
// layer is fuzzed too) or the bare BIFF8 record stream, which this harness stores as the "Workbook"
// stream of a compound file itself, so that mutations reach the record reader unhindered.
//
// Every sheet is opened and every cell read as text and as a number (FuzzCommon.h).
//
// Seeds: with TARN_XLS_STREAMS_FROM (workbook files separated by ':') and TARN_XLS_STREAMS_TO (a folder)
// set, the target writes each workbook's record stream into that folder and exits.

#include "FuzzCommon.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

QString g_path;

bool writeCompound(const uint8_t* data, size_t size)
{
    GsfOutput* sink = gsf_output_stdio_new(QFile::encodeName(g_path).constData(), nullptr);
    if (!sink)
        return false;
    GsfOutfile* ole = gsf_outfile_msole_new(sink);
    GsfOutput* child = gsf_outfile_new_child(ole, "Workbook", FALSE);
    gsf_output_write(child, size, data);
    gsf_output_close(child);
    g_object_unref(child);
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole); // closing the compound file closed the file under it
    g_object_unref(sink);
    return true;
}

void extractStreams(const QString& from, const QString& to)
{
    for (const QString& file : from.split(u':', Qt::SkipEmptyParts)) {
        GsfInput* in = gsf_input_stdio_new(QFile::encodeName(file).constData(), nullptr);
        GsfInfile* ole = in ? gsf_infile_msole_new(in, nullptr) : nullptr;
        GsfInput* stream = ole ? gsf_infile_child_by_name(ole, "Workbook") : nullptr;
        if (stream) {
            const gsf_off_t size = gsf_input_size(stream);
            QByteArray data(qsizetype(size), '\0');
            if (gsf_input_read(stream, size_t(size), reinterpret_cast<guint8*>(data.data()))) {
                QFile out(QDir(to).filePath(QFileInfo(file).fileName() + QStringLiteral(".biff")));
                if (out.open(QIODevice::WriteOnly))
                    out.write(data);
            }
            g_object_unref(stream);
        }
        if (ole)
            g_object_unref(ole);
        if (in)
            g_object_unref(in);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gsf_init();
    const QString from = qEnvironmentVariable("TARN_XLS_STREAMS_FROM");
    if (!from.isEmpty()) {
        extractStreams(from, qEnvironmentVariable("TARN_XLS_STREAMS_TO"));
        std::exit(0);
    }
    const QString dir = QFile::decodeName(qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR"));
    g_path = dir + QStringLiteral("/tarn-fuzz-%1.xls").arg(::getpid());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    const bool raw = size >= 8 && std::memcmp(data, signature, 8) == 0;
    if (!(raw ? writeRaw(g_path, data, size) : writeCompound(data, size)))
        return 0;
    readEverything(g_path);
    return 0;
}
