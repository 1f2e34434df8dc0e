/*
 * Reads Excel 97-2003 workbooks for SheetReader. The constructor loads the whole "Workbook" stream
 * of the compound file into memory, then scans its global records once for the shared strings, the
 * number formats, the date system and the start of each worksheet. readSheet later walks one
 * worksheet's records from its recorded start and turns each cell record into a SheetCell.
 * BiffRecord joins a record with its CONTINUE records, and BiffCursor reads fields across those
 * pieces, so every reader of a record goes through it.
 */
#include "platform/SheetBook.h"

#include "platform/Error.h"

#include <QDir>
#include <QHash>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-utils.h>

#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace tarn {
namespace {

using namespace sheetbook;

// The Excel 97-2003 format: a compound file (read through libgsf) holding the "Workbook" stream of
// BIFF8 records.

[[noreturn]] void throwTooOld(const QString& file)
{
    // This is also thrown for compound files that hold only the older "Book" stream, so the user
    // is told to save the file again rather than that it is damaged.
    throw Error(u"엑셀 5.0/95 이전 형식의 파일은 너무 오래된 형식이라 읽을 수 없습니다. 엑셀 97-2003(.xls) 또는 "
                u".xlsx 형식으로 다시 저장한 뒤 여십시오: %1"_s.arg(QDir::toNativeSeparators(file)));
}

namespace biff {
// These are the record types read from each record header; only the ones named here are acted on,
// and every other record is skipped.
enum : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    FilePass = 0x002F,
    DateMode = 0x0022,
    Continue = 0x003C,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Rk = 0x027E,
    Format = 0x041E,
    Bof = 0x0809,
};
} // namespace biff

// One record with the CONTINUE records after it: a record body is at most 8,224 bytes, longer data
// (shared strings, long texts) goes on in CONTINUE records.
struct BiffRecord
{
    quint16 type = 0;
    // These are views into the book's stream: first the record body, then each CONTINUE body in
    // order. A record is valid only while its XlsBook and that stream live.
    QVarLengthArray<QByteArrayView, 2> pieces;
    qsizetype size() const
    {
        qsizetype n = 0;
        for (const QByteArrayView& p : pieces)
            n += p.size();
        return n;
    }
};

// Reads a record's fields in order across its pieces. Reading beyond the record fails as damage.
class BiffCursor
{
public:
    // The cursor keeps references to the record and the file name, so both must outlive it.
    // Reading starts at the first byte of the first piece.
    BiffCursor(const BiffRecord& record, const QString& file) : m_record(record), m_file(file) {}

    bool atEnd()
    {
        settle();
        return m_piece >= m_record.pieces.size();
    }
    quint8 u8() { return quint8(byte()); }
    quint16 u16()
    {
        quint8 b[2];
        bytes(b, 2);
        // Fields are little-endian: the bytes 34 12 read as 0x1234.
        return quint16(b[0] | b[1] << 8);
    }
    quint32 u32()
    {
        quint8 b[4];
        bytes(b, 4);
        return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    }
    double f64()
    {
        quint8 b[8];
        bytes(b, 8);
        quint64 bits = 0;
        // The eight bytes are assembled little-endian, last byte highest, and their bits are
        // copied unchanged into the double.
        for (int i = 7; i >= 0; --i)
            bits = bits << 8 | b[i];
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    void skip(qint64 n)
    {
        while (n > 0) {
            settle();
            if (m_piece >= m_record.pieces.size())
                fail();
            // A skip may run across pieces. Running past the last piece throws damage.
            const qint64 step = std::min<qint64>(n, m_record.pieces[m_piece].size() - m_at);
            m_at += step;
            n -= step;
        }
    }

    // cch characters, 8-bit (the low bytes of UTF-16) or UTF-16. Where the characters go on in the next
    // CONTINUE record, that record starts with a fresh option byte that says which of the two follows.
    QString chars(int cch, bool wide)
    {
        QString out;
        out.reserve(cch);
        while (out.size() < cch) {
            // When a piece ends in mid-string, the next piece starts with its own option byte. For
            // example, a 10-character 8-bit string with 6 characters in the first piece, followed
            // by a CONTINUE whose first byte is 1, reads its last 4 characters as UTF-16.
            if (m_at >= m_record.pieces.value(m_piece).size()) {
                ++m_piece;
                m_at = 0;
                if (m_piece >= m_record.pieces.size())
                    fail();
                wide = (u8() & 1) != 0;
                continue;
            }
            const QByteArrayView p = m_record.pieces[m_piece];
            const qsizetype want = cch - out.size();
            if (wide) {
                const qsizetype n = std::min<qsizetype>(want, (p.size() - m_at) / 2);
                // One leftover byte cannot form a UTF-16 unit, and the loop would otherwise never
                // finish.
                if (n == 0)
                    fail(); // half a character at the end of a piece
                const auto* s = reinterpret_cast<const uchar*>(p.data() + m_at);
                for (qsizetype i = 0; i < n; ++i)
                    out.append(QChar(char16_t(s[2 * i] | s[2 * i + 1] << 8)));
                m_at += 2 * n;
            } else {
                const qsizetype n = std::min<qsizetype>(want, p.size() - m_at);
                // 8-bit characters are the low bytes of UTF-16 units, so reading them as Latin-1
                // yields the same characters.
                out.append(QLatin1StringView(p.data() + m_at, n));
                m_at += n;
            }
        }
        return out;
    }

    // The string forms of the format: a 16-bit or 8-bit length, an option byte, the characters, then
    // the rich-text runs and phonetic data when the options announce them.
    QString unicodeString(bool shortLength = false)
    {
        // Sheet names in BOUNDSHEET records carry the 8-bit length; every other string uses the
        // 16-bit one.
        const int cch = shortLength ? u8() : u16();
        const quint8 flags = u8();
        // These reads follow the field order of the string: run count (0x08), then phonetic size
        // (0x04), both ahead of the characters. Each rich-text run takes 4 bytes after the text.
        const int runs = (flags & 0x08) ? u16() : 0;
        const quint32 extra = (flags & 0x04) ? u32() : 0;
        QString s = chars(cch, (flags & 0x01) != 0);
        skip(4LL * runs);
        skip(extra);
        return s;
    }

private:
    char byte()
    {
        settle();
        if (m_piece >= m_record.pieces.size())
            fail();
        return m_record.pieces[m_piece][m_at++];
    }
    void bytes(quint8* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = quint8(byte());
    }
    // Moves past finished pieces.
    void settle()
    {
        // Empty pieces are skipped too, so a zero-length CONTINUE does not end a read early.
        while (m_piece < m_record.pieces.size() && m_at >= m_record.pieces[m_piece].size()) {
            ++m_piece;
            m_at = 0;
        }
    }
    // The message names the record type in four hex digits, such as 0x00FD.
    [[noreturn]] void fail() const { throwDamaged(m_file, u"record 0x%1 too short"_s.arg(m_record.type, 4, 16, QChar(u'0'))); }

    const BiffRecord& m_record;
    const QString& m_file;
    qsizetype m_piece = 0;
    qsizetype m_at = 0;
};

QString biffErrorText(quint8 code)
{
    // Any code not listed here reads as "#N/A", the same as 0x2A.
    switch (code) {
    case 0x00: return u"#NULL!"_s;
    case 0x07: return u"#DIV/0!"_s;
    case 0x0F: return u"#VALUE!"_s;
    case 0x17: return u"#REF!"_s;
    case 0x1D: return u"#NAME?"_s;
    case 0x24: return u"#NUM!"_s;
    case 0x2A: return u"#N/A"_s;
    default: return u"#N/A"_s;
    }
}

// An RK value: a 30-bit integer or the upper 30 bits of a double, optionally divided by 100.
double rkValue(quint32 rk)
{
    double v;
    // Bit 1 marks an integer, which is shifted arithmetically so the sign is kept. For example,
    // 0x193 has bits 0 and 1 set: 403 >> 2 = 100, and dividing by 100 gives 1.
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        // A non-integer supplies the top 30 bits of the double; the low 32 bits of the double stay
        // zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

class XlsBook final : public SheetReader::Book
{
public:
    // Everything outside the sheets is read here, so a damaged, encrypted or too old file throws
    // when it is opened, before any sheet is read.
    explicit XlsBook(const QString& file) : m_file(file)
    {
        m_stream = readWorkbookStream();
        readGlobals();
    }

    QList<Row> readSheet(int index) override
    {
        // The index counts worksheets only, in the order of their BOUNDSHEET records in the
        // globals.
        qsizetype pos = m_sheetStarts.at(index);
        BiffRecord rec;
        if (!nextRecord(pos, rec) || rec.type != biff::Bof)
            throwDamaged(m_file, u"sheet %1 start"_s.arg(index + 1));
        RowCollector rows(m_file);
        int depth = 1;     // charts and other objects inside the sheet bring BOF ... EOF of their own
        int formulaRow = -1, formulaCol = -1; // a formula whose text result comes next
        // The loop ends when depth returns to 0 at the sheet's own EOF, or when the stream ends.
        while (depth > 0 && nextRecord(pos, rec)) {
            if (rec.type == biff::Bof) {
                ++depth;
                continue;
            }
            if (rec.type == biff::Eof) {
                --depth;
                continue;
            }
            // Records inside nested objects such as charts belong to those objects, not to the
            // table.
            if (depth != 1)
                continue;
            BiffCursor in(rec, m_file);
            switch (rec.type) {
            case biff::LabelSst: {
                const int row = in.u16(), col = in.u16();
                // The format index is not needed for text.
                in.u16();
                const quint32 i = in.u32();
                // An index outside the SST is treated as damage instead of reading an unrelated
                // string.
                if (i >= quint32(m_strings.size()))
                    throwDamaged(m_file, u"shared string %1"_s.arg(i));
                put(rows, row, col, textCell(m_strings.at(i)));
                break;
            }
            case biff::Label:
            case biff::RString: {
                const int row = in.u16(), col = in.u16();
                in.u16();
                // For RSTRING, the formatting runs that follow the string are never read; the
                // cursor is dropped with them.
                put(rows, row, col, textCell(in.unicodeString()));
                break;
            }
            case biff::Number: {
                // The format index decides whether the value becomes a number or a date.
                const int row = in.u16(), col = in.u16(), xf = in.u16();
                put(rows, row, col, valueCell(in.f64(), xf));
                break;
            }
            case biff::Rk: {
                const int row = in.u16(), col = in.u16(), xf = in.u16();
                put(rows, row, col, valueCell(rkValue(in.u32()), xf));
                break;
            }
            case biff::MulRk: {
                const int row = in.u16();
                const int firstCol = in.u16();
                // Each entry takes 6 bytes (format index and RK value). The 6 subtracted bytes are
                // the row and first column at the front plus 2 trailing bytes that are not read: a
                // 24-byte record gives (24 - 6) / 6 = 3 cells.
                const qsizetype count = (rec.size() - 6) / 6;
                for (qsizetype k = 0; k < count; ++k) {
                    const int xf = in.u16();
                    put(rows, row, firstCol + int(k), valueCell(rkValue(in.u32()), xf));
                }
                break;
            }
            case biff::BoolErr: {
                const int row = in.u16(), col = in.u16();
                in.u16();
                const quint8 value = in.u8();
                // The second byte chooses the kind: nonzero means the first byte is an error code,
                // zero means it is a boolean.
                put(rows, row, col, in.u8() ? errorCell(value) : booleanCell(value));
                break;
            }
            case biff::Formula: {
                const int row = in.u16(), col = in.u16(), xf = in.u16();
                quint8 v[8];
                for (quint8& b : v)
                    b = in.u8();
                // Each FORMULA clears any pending text result, so a STRING record applies only to
                // the formula directly before it.
                formulaRow = -1;
                // When the last two result bytes are both 0xFF, the result is not a number, and
                // the first byte gives its kind. Otherwise all eight bytes are the computed
                // double.
                if (v[6] != 0xFF || v[7] != 0xFF) {
                    double d;
                    quint64 bits = 0;
                    for (int i = 7; i >= 0; --i)
                        bits = bits << 8 | v[i];
                    std::memcpy(&d, &bits, sizeof d);
                    put(rows, row, col, valueCell(d, xf));
                } else if (v[0] == 0) {
                    formulaRow = row, formulaCol = col; // the STRING record follows
                } else if (v[0] == 1) {
                    put(rows, row, col, booleanCell(v[2]));
                } else if (v[0] == 2) {
                    put(rows, row, col, errorCell(v[2]));
                }
                break;
            }
            case biff::String:
                // A STRING record with no formula waiting for it is ignored.
                if (formulaRow >= 0)
                    put(rows, formulaRow, formulaCol, textCell(in.unicodeString()));
                formulaRow = -1;
                break;
            default:
                break;
            }
        }
        return rows.take();
    }

private:
    QByteArray readWorkbookStream()
    {
        QFile f(m_file);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(u"엑셀 파일을 열 수 없습니다: %1 (%2)"_s.arg(QDir::toNativeSeparators(m_file), f.errorString()));
        // The file size is checked before the whole file is read into memory.
        if (f.size() > sheetlimits::maxPartBytes)
            throwTooLarge(m_file);
        const QByteArray raw = f.readAll();
        // The library is set up once per process, even when workbooks are opened from several
        // threads.
        static std::once_flag once;
        std::call_once(once, [] {
            gsf_init();
            // Damage is reported through the Error thrown; the library's own warnings about it would only
            // clutter the program's output.
            g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                              [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        });

        // This deleter releases GObject references and accepts null, so failed constructors leave
        // nothing to release.
        struct Unref
        {
            void operator()(gpointer p) const
            {
                if (p)
                    g_object_unref(p);
            }
        };
        // With FALSE, libgsf does not take or free raw's bytes. raw is declared first, so it is
        // destroyed after the input that reads it.
        std::unique_ptr<GsfInput, Unref> source(gsf_input_memory_new(reinterpret_cast<const guint8*>(raw.constData()), raw.size(), FALSE));
        GError* err = nullptr;
        std::unique_ptr<GsfInfile, Unref> ole(source ? gsf_infile_msole_new(source.get(), &err) : nullptr);
        if (!ole) {
            // The library's own message is used when it gives one; otherwise a generic one.
            const QString why = err ? QString::fromUtf8(err->message) : u"compound file"_s;
            if (err)
                g_error_free(err);
            throwDamaged(m_file, why);
        }
        // Stream names compare without letter case; Excel 5.0/95 called the stream "Book".
        std::unique_ptr<GsfInput, Unref> stream;
        bool oldBook = false;
        const int children = gsf_infile_num_children(ole.get());
        // The search stops at the first "Workbook" stream. A "Book" stream is only remembered, for
        // the message.
        for (int i = 0; i < children && !stream; ++i) {
            const char* name = gsf_infile_name_by_index(ole.get(), i);
            const QString n = name ? QString::fromUtf8(name) : QString();
            if (n.compare(u"Workbook", Qt::CaseInsensitive) == 0)
                stream.reset(gsf_infile_child_by_index(ole.get(), i));
            else if (n.compare(u"Book", Qt::CaseInsensitive) == 0)
                oldBook = true;
        }
        // A file with neither stream is a compound file of another program.
        if (!stream) {
            if (oldBook)
                throwTooOld(m_file);
            throw Error(u"엑셀 통합 문서(.xlsx, .xls)가 아닙니다: %1"_s.arg(QDir::toNativeSeparators(m_file)));
        }
        const gsf_off_t size = gsf_input_size(stream.get());
        // The stream size is checked again because it may differ from the file size.
        if (size < 0 || size > sheetlimits::maxPartBytes)
            throwTooLarge(m_file);
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        // An empty stream gives an empty array, which readGlobals then reports as having no
        // workbook start.
        if (size > 0 && !gsf_input_read(stream.get(), size_t(size), reinterpret_cast<guint8*>(data.data())))
            throwDamaged(m_file, u"workbook stream"_s);
        return data;
    }

    // The record at pos with its CONTINUE records; moves pos past them. False at the end of the stream.
    bool nextRecord(qsizetype& pos, BiffRecord& rec) const
    {
        // The lambda returns false when fewer than 4 bytes remain for a header, and throws when a
        // body would run past the stream.
        auto header = [&](qsizetype at, quint16& type, quint16& len) {
            if (at + 4 > m_stream.size())
                return false;
            const auto* p = reinterpret_cast<const uchar*>(m_stream.constData() + at);
            type = quint16(p[0] | p[1] << 8);
            len = quint16(p[2] | p[3] << 8);
            if (at + 4 + len > m_stream.size())
                throwDamaged(m_file, u"record beyond the stream"_s);
            return true;
        };
        quint16 type, len;
        if (!header(pos, type, len))
            return false;
        rec.type = type;
        rec.pieces.clear();
        rec.pieces.append(QByteArrayView(m_stream.constData() + pos + 4, len));
        pos += 4 + len;
        // CONTINUE records are gathered until the first record of another type, and pos is left at
        // that record.
        while (header(pos, type, len) && type == biff::Continue) {
            rec.pieces.append(QByteArrayView(m_stream.constData() + pos + 4, len));
            pos += 4 + len;
        }
        return true;
    }

    void readGlobals()
    {
        qsizetype pos = 0;
        BiffRecord rec;
        if (!nextRecord(pos, rec) || rec.type != biff::Bof || rec.size() < 4) {
            // BIFF2 to BIFF4 begin with other BOF record numbers.
            if (rec.type == 0x0009 || rec.type == 0x0209 || rec.type == 0x0409)
                throwTooOld(m_file);
            throwDamaged(m_file, u"no workbook start"_s);
        }
        {
            BiffCursor in(rec, m_file);
            // A BOF version below 0x0600 means an older BIFF format.
            const quint16 version = in.u16();
            if (version < 0x0600)
                throwTooOld(m_file);
        }
        QHash<int, QString> customFormats;
        QList<int> xfFormats;
        QList<quint32> starts;
        // The globals end at their first EOF. The sheets follow at the positions the BOUNDSHEET
        // records give.
        while (nextRecord(pos, rec) && rec.type != biff::Eof) {
            BiffCursor in(rec, m_file);
            switch (rec.type) {
            case biff::FilePass:
                // FILEPASS marks an encrypted workbook, whose records cannot be read as plain
                // data.
                throw Error(u"암호가 걸린 엑셀 파일은 읽을 수 없습니다. 암호를 해제하고 저장한 뒤 여십시오: %1"_s.arg(QDir::toNativeSeparators(m_file)));
            case biff::DateMode:
                // Any nonzero value selects the 1904 date system.
                m_date1904 = in.u16() != 0;
                break;
            case biff::Format: {
                const int id = in.u16();
                // A later FORMAT with the same id replaces the earlier one.
                customFormats.insert(id, in.unicodeString());
                break;
            }
            case biff::Xf:
                // The first field is skipped. An XF's index is its position among the XF records,
                // and that is the number the cell records refer to.
                in.u16();
                xfFormats.append(in.u16());
                break;
            case biff::BoundSheet: {
                // This is the absolute offset of the sheet's BOF record within the stream.
                const quint32 start = in.u32();
                in.u8(); // visibility: hidden sheets are read too
                const quint8 kind = in.u8();
                const QString name = in.unicodeString(true);
                // Chart, macro and module sheets are no tables.
                if (kind == 0) {
                    // Only sheets of kind 0 are kept, so the sheet indexes count worksheets alone.
                    names.append(name);
                    m_sheetStarts.append(qsizetype(start));
                }
                break;
            }
            case biff::Sst: {
                // The total count of string uses is not needed.
                in.u32();
                const quint32 unique = in.u32();
                // Each string takes at least 3 bytes (length and option byte), so a count larger
                // than the record can hold cannot reserve more: a 300-byte record reserves at most
                // 100 entries.
                m_strings.reserve(qsizetype(std::min<quint64>(unique, quint64(rec.size() / 3))));
                // Reading stops at the announced count or at the end of the record, whichever
                // comes first.
                for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
                    if (m_strings.size() >= sheetlimits::maxCells)
                        throwTooLarge(m_file); // more texts than any sheet could show
                    m_strings.append(in.unicodeString());
                }
                break;
            }
            default:
                break;
            }
        }
        m_xfKinds.resize(xfFormats.size());
        for (qsizetype i = 0; i < xfFormats.size(); ++i) {
            const auto custom = customFormats.constFind(xfFormats[i]);
            // A custom format wins over a built-in format with the same id.
            m_xfKinds[i] = custom != customFormats.constEnd() ? formatKind(*custom) : builtInFormatKind(xfFormats[i]);
        }
        // Bad sheet starts are found here, at open time, rather than when the sheet is read.
        for (qsizetype start : std::as_const(m_sheetStarts))
            if (start >= m_stream.size())
                throwDamaged(m_file, u"sheet position"_s);
    }

    void put(RowCollector& rows, int row, int col, SheetCell&& cell)
    {
        // Empty cells, such as empty texts, are never stored, since rows keep only non-empty
        // cells.
        if (!cell.isNull())
            rows.put(row, col, std::move(cell));
    }
    static SheetCell textCell(const QString& text)
    {
        SheetCell c;
        c.kind = text.isEmpty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
        c.text = text;
        return c;
    }
    static SheetCell booleanCell(quint8 value)
    {
        SheetCell c;
        c.kind = SheetCell::Kind::Boolean;
        c.number = value ? 1 : 0;
        return c;
    }
    static SheetCell errorCell(quint8 code)
    {
        SheetCell c;
        c.kind = SheetCell::Kind::Error;
        c.text = biffErrorText(code);
        return c;
    }
    SheetCell valueCell(double v, int xf) const
    {
        // NaN and infinity read as "#NUM!".
        if (!std::isfinite(v))
            return errorCell(0x24);
        // A format index outside the XF table reads as a plain number.
        return numberCell(v, xf >= 0 && xf < m_xfKinds.size() ? m_xfKinds[xf] : FormatKind::Number, m_date1904);
    }

    QString m_file;
    QByteArray m_stream;
    // The start of each worksheet in the stream, indexed the same way as readSheet's index.
    QList<qsizetype> m_sheetStarts;
    // The shared strings in SST order; LABELSST cells refer to them by position.
    QStringList m_strings;
    // The number or date kind of each XF, indexed by the format index in the cell records.
    QList<FormatKind> m_xfKinds;
    bool m_date1904 = false;
};

} // namespace

// Opening reads the stream and the globals at once, so errors surface here, before any sheet is
// read.
std::unique_ptr<SheetReader::Book> sheetbook::openXlsBook(const QString& fileName)
{
    return std::make_unique<XlsBook>(fileName);
}

} // namespace tarn
