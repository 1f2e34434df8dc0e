#include "data/StatementCheck.h"

#include <QStringList>

namespace tarn {

using namespace Qt::StringLiterals;

const QString kReadOnlyRefusal =
    u"SQLOpen은 조회문(SELECT, SHOW 등) 하나만 실행합니다. 데이터를 바꾸는 문장은 ExecSQL로 실행하세요."_s;

namespace {

// Words and separators of a statement as the server reads them: quoted text, quoted names and comments are
// dropped; an executable comment ("/*!" …) is kept whole as one token so it can be refused.
QStringList statementTokens(const QString& sql)
{
    QStringList tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            while (i < n) {
                if (sql[i] == u'\\' && c != u'`' && i + 1 < n) {
                    i += 2;
                } else if (sql[i] == c) {
                    ++i;
                    if (i < n && sql[i] == c)
                        ++i; // doubled quote
                    else
                        break;
                } else {
                    ++i;
                }
            }
            tokens << u"''"_s;
        } else if (c == u'#' || (c == u'-' && i + 1 < n && sql[i + 1] == u'-' && (i + 2 >= n || sql[i + 2].isSpace()))) {
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const bool executable = (i + 2 < n && sql[i + 2] == u'!') ||
                                    (i + 3 < n && sql[i + 2] == u'M' && sql[i + 3] == u'!');
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
            if (executable)
                tokens << u"/*!"_s;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            tokens << sql.mid(start, i - start).toUpper();
        } else {
            tokens << QString(c);
            ++i;
        }
    }
    return tokens;
}

} // namespace

bool isReadOnlyStatement(const QString& sql)
{
    const QStringList tokens = statementTokens(sql);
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
        // Writing files on the server host, or code hidden from this check.
        if (t == u"OUTFILE"_s || t == u"DUMPFILE"_s || t == u"/*!"_s)
            return false;
    }
    return true;
}

} // namespace tarn
