#include "data/StatementCheck.h"

#include <QStringList>
#include <optional>

namespace tarn {

using namespace Qt::StringLiterals;

const QString kReadOnlyRefusal =
    u"SQLOpen은 조회문(SELECT, SHOW 등) 하나만 실행합니다. 데이터를 바꾸는 문장은 ExecSQL로 실행하세요."_s;

namespace {

// The server's blanks in utf8mb4: space, tab, line feed, vertical tab, form feed, carriage return. Nothing
// else: a no-break space or an ideographic space is a letter of a name to the server.
bool isServerBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
bool isControl(char16_t c) { return c < 0x20 || c == 0x7F; }
// Letters of an unquoted name or number: ASCII letters and digits, "_", "$" and every character beyond ASCII.
bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c >= 0x80;
}

// Words and separators of a statement as the server reads them: quoted text and quoted names become one
// placeholder token, comments are dropped, an executable comment ("/*!", "/*M!") is kept as one token so it can
// be refused. Nothing when the text is something the server could read otherwise.
std::optional<QStringList> statementTokens(const QString& sql)
{
    if (!sql.isValidUtf16())
        return std::nullopt;
    QStringList tokens;
    const char16_t* s = reinterpret_cast<const char16_t*>(sql.utf16());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto at = [&](qsizetype k) -> char16_t { return k < n ? s[k] : u'\0'; };
    while (i < n) {
        const char16_t c = s[i];
        if (isServerBlank(c)) {
            ++i;
        } else if (c == u'#' || (c == u'-' && at(i + 1) == u'-' && (isServerBlank(at(i + 2)) || isControl(at(i + 2))))) {
            // To the end of the line; the server ends these comments at a line feed only.
            while (i < n && s[i] != u'\n')
                ++i;
        } else if (c == u'/' && at(i + 1) == u'*') {
            const bool executable = at(i + 2) == u'!' || (at(i + 2) == u'M' && at(i + 3) == u'!');
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            if (end < 0)
                return std::nullopt; // unclosed
            i = end + 2;
            if (executable)
                tokens << u"/*!"_s;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (s[i] == u'\\' && c != u'`') {
                    i += 2;
                } else if (s[i] == c) {
                    ++i;
                    if (at(i) == c) {
                        ++i; // doubled quote
                    } else {
                        closed = true;
                        break;
                    }
                } else {
                    ++i;
                }
            }
            if (!closed)
                return std::nullopt;
            tokens << u"''"_s;
        } else if (isControl(c)) {
            return std::nullopt;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(s[i]))
                ++i;
            tokens << sql.mid(start, i - start).toUpper();
        } else {
            tokens << QString(QChar(c));
            ++i;
        }
    }
    return tokens;
}

} // namespace

bool isReadOnlyStatement(const QString& sql)
{
    const std::optional<QStringList> parsed = statementTokens(sql);
    if (!parsed)
        return false;
    const QStringList& tokens = *parsed;
    qsizetype i = 0;
    while (i < tokens.size() && tokens[i] == u"("_s)
        ++i;
    if (i >= tokens.size())
        return false;
    static const QStringList reading = {u"SELECT"_s, u"SHOW"_s, u"WITH"_s, u"VALUES"_s,
                                        u"DESC"_s,   u"DESCRIBE"_s, u"EXPLAIN"_s};
    const QString& first = tokens[i];
    if (!reading.contains(first))
        return false;
    // EXPLAIN ANALYZE runs the statement it explains.
    if ((first == u"EXPLAIN"_s || first == u"DESC"_s || first == u"DESCRIBE"_s) && i + 1 < tokens.size() &&
        tokens[i + 1] == u"ANALYZE"_s)
        return false;
    bool ended = false;
    for (const QString& t : tokens) {
        if (t == u";"_s) {
            ended = true;
            continue;
        }
        if (ended)
            return false; // a second statement
        // Files on the server host, or code hidden from this check.
        if (t == u"OUTFILE"_s || t == u"DUMPFILE"_s || t == u"LOAD_FILE"_s || t == u"/*!"_s)
            return false;
    }
    return true;
}

} // namespace tarn
