#include "tools/TfLogging.h"

#include "app/Config.h"
#include "data/ChangeLog.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "platform/DBNavigator.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "ui_TfLogging.h"

#include <QDateTime>
#include <QHeaderView>
#include <QShowEvent>

namespace tarn {

using namespace Qt::StringLiterals;

namespace {

const QString kSelectBase =
    u"Select logNo AS `NO`, logUserID AS `ID`, logQuery AS `Query`, logValue AS `Value`, logDatetime AS "
    u"`DateTime`, logExtIPadd AS `외부IP`, logIntIPadd AS `내부IP`, logRemark AS `비고`  from Logging"_s;
const QString kAskDelete = u" 해당 날짜와 ID의 로그데이터를 삭제하겠습니까?\r\n"_s;
const QString kAskTruncate = u" 로깅테이블을 비우겠습니까?\r\n"_s;
const QString kWrongPassword = u"패스워드가 맞지 않습니다."_s;

// The pickers show whole seconds; bind exactly what the user sees.
QDateTime wholeSeconds(const QDateTime& dt)
{
    QDateTime out = dt;
    const QTime t = dt.time();
    out.setTime(QTime(t.hour(), t.minute(), t.second()));
    return out;
}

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

TfLogging::TfLogging(QWidget* owner)
    : QWidget(owner, Qt::Window), FDQLogging(new Query(this)), m_ui(std::make_unique<Ui::TfLogging>())
{
    m_ui->setupUi(this);
    FDQLogging->setObjectName(u"FDQLogging"_s);
    m_ui->edtSQL->setText(kSelectBase);

    // Cached updates: the grid may be edited, but nothing of it goes back to the table.
    m_model = new QueryModel(FDQLogging, this);
    m_model->setEditMode(QueryModel::EditMode::Cached);
    m_ui->dbgLogging->setModel(m_model);
    m_ui->DBNavigator1->setView(m_ui->dbgLogging, m_model);

    onEvent(m_ui->btnLoggingSearch, &QPushButton::clicked, this, &TfLogging::btnLoggingSearchClick);
    onEvent(m_ui->btnUserOpen, &QPushButton::clicked, this, &TfLogging::btnUserOpenClick);
    onEvent(m_ui->Button1, &QPushButton::clicked, this, &TfLogging::Button1Click);
    onEvent(m_ui->Button2, &QPushButton::clicked, this, &TfLogging::Button2Click);
    onEvent(m_ui->Button3, &QPushButton::clicked, this, &TfLogging::Button3Click);
    onEvent(m_ui->Button5, &QPushButton::clicked, this, &TfLogging::Button5Click);

    show();
}

TfLogging::~TfLogging() = default;

void TfLogging::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfLogging::FormShow()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_ui->dtpLoggingFrom->setDateTime(wholeSeconds(now.addDays(-30)));
    m_ui->dtpLoggingTo->setDateTime(wholeSeconds(now));
}

QString TfLogging::searchStatement(const QString& id)
{
    QString sql = kSelectBase + u" Where "_s;
    if (!id.isEmpty())
        sql += u"(logUserID like :P1)"_s + u" and (logDatetime BETWEEN :P2 AND :P3) ORDER BY logDatetime DESC"_s;
    else
        sql += u" (logDatetime BETWEEN :P2 AND :P3) ORDER BY logDatetime DESC"_s;
    return sql;
}

QString TfLogging::deleteStatement(const QString& id)
{
    QString sql = u"Delete from Logging"_s + u" Where "_s;
    if (!id.isEmpty())
        sql += u"(logUserID like :P1)"_s + u" and (logDatetime BETWEEN :P2 AND :P3)"_s;
    else
        sql += u" (logDatetime BETWEEN :P2 AND :P3)"_s;
    return sql;
}

void TfLogging::bindPeriod(const QString& id)
{
    if (!id.isEmpty())
        FDQLogging->paramByName(u"P1"_s).setText(id);
    FDQLogging->paramByName(u"P2"_s).setValue(wholeSeconds(m_ui->dtpLoggingFrom->dateTime()));
    FDQLogging->paramByName(u"P3"_s).setValue(wholeSeconds(m_ui->dtpLoggingTo->dateTime()));
}

void TfLogging::btnLoggingSearchClick()
{
    WaitCursor wait;
    const QString id = m_ui->edtLoggingID->text();
    FDQLogging->close();
    FDQLogging->clear();
    FDQLogging->add(searchStatement(id));
    bindPeriod(id);
    FDQLogging->open();
    dbgLoggingSetting();
}

bool TfLogging::isReadOnlyStatement(const QString& sql)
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

void TfLogging::btnUserOpenClick()
{
    const QString sql = m_ui->edtSQL->text();
    // Only the guarded ExecSQL may change data; a command slipped into SQLOpen would bypass the administrator
    // password and the change log.
    if (!isReadOnlyStatement(sql))
        throw Error(u"SQLOpen은 조회문(SELECT, SHOW 등) 하나만 실행합니다. 데이터를 바꾸는 문장은 ExecSQL로 실행하세요."_s);
    WaitCursor wait;
    FDQLogging->close();
    FDQLogging->clear();
    FDQLogging->add(sql);
    FDQLogging->open();
    dbgLoggingSetting();
}

bool TfLogging::confirmAdmin(const QString& question)
{
    if (!Dialogs::question(this, question, DialogIcon::Warning))
        return false;
    const QString typed =
        Dialogs::input(this, u"Admin 패스워드입력"_s, u"Admin PW"_s, QString(), true).value_or(QString());
    // No password configured means no one may prune the log (Cancel gives empty text and must never pass).
    const QString& admin = config().adminPassword;
    if (admin.isEmpty() || typed != admin) {
        Dialogs::message(this, kWrongPassword);
        return false;
    }
    return true;
}

void TfLogging::Button1Click()
{
    if (!confirmAdmin(kAskDelete))
        return;
    WaitCursor wait;
    FDQLogging->close();
    FDQLogging->clear();
    FDQLogging->add(m_ui->edtSQL->text());
    FDQLogging->execSql();
    tarn::Logging(*FDQLogging, QString());
}

void TfLogging::Button2Click()
{
    if (!confirmAdmin(kAskDelete))
        return;
    WaitCursor wait;
    const QString id = m_ui->edtLoggingID->text();
    FDQLogging->close();
    FDQLogging->clear();
    FDQLogging->add(deleteStatement(id));
    bindPeriod(id);
    FDQLogging->execSql();
    tarn::Logging(*FDQLogging, QString());
}

void TfLogging::Button3Click()
{
    if (!confirmAdmin(kAskTruncate))
        return;
    FDQLogging->close();
    FDQLogging->clear();
    FDQLogging->add(u"TRUNCATE TABLE Logging;"_s);
    try {
        WaitCursor wait;
        FDQLogging->execSql();
    } catch (const Error& e) {
        Dialogs::message(this, u"An error occurred while clearing the Logging table: "_s
                                   + (e.serverText().isEmpty() ? e.message() : e.serverText()));
        return;
    }
    Dialogs::message(this, u"The Logging table has been cleared successfully."_s);
    // The record of the truncation becomes the first row of the new log.
    tarn::Logging(*FDQLogging, QString());
}

void TfLogging::Button5Click()
{
    FDQLogging->close();
    close();
}

void TfLogging::dbgLoggingSetting()
{
    QHeaderView* header = m_ui->dbgLogging->horizontalHeader();
    int width = 50;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        switch (c) {
        case 0: width = 50; break;
        case 1:
        case 5:
        case 6: width = 80; break;
        case 2:
        case 3: width = 300; break;
        case 4: width = 150; break;
        case 7: width = 100; break;
        default: break; // further columns keep the width of the one before
        }
        header->resizeSection(c, width);
    }
}

} // namespace tarn
