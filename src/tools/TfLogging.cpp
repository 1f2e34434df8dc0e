#include "tools/TfLogging.h"

#include "app/Config.h"
#include "app/PasswordPrompt.h"
#include "data/ChangeLog.h"
#include "data/DataModule.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "data/StatementCheck.h"
#include "grid/DBNavigator.h"
#include "platform/Dialogs.h"
#include "platform/Error.h"
#include "platform/Guard.h"
#include "platform/ScreenFit.h"
#include "ui_TfLogging.h"

#include <QDateTime>
#include <QHeaderView>
#include <QCloseEvent>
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

} // namespace

TfLogging::TfLogging(QWidget* owner)
    : WorkWindow(owner), FDQLogging(new Query(this)), m_ui(std::make_unique<Ui::TfLogging>())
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

    const QSize designed = size();
    fitToScreen(this, designed);
    show();
    fitToScreen(this, designed);   // again with the window frame, known once shown
}

TfLogging::~TfLogging() = default;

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
    useOwnConnection();
    FDQLogging->clear();
    FDQLogging->add(searchStatement(id));
    // A year of changes runs to a million rows: they come page by page, newest first, in the order of the
    // index on logDatetime (logNo, the key, breaks ties), so the first rows show at once and the rest are read
    // as the grid scrolls to them.
    FDQLogging->setPaging({.orderBy = u"ORDER BY logDatetime DESC"_s,
                           .columns = {u"logDatetime"_s, u"logNo"_s},
                           .fields = {u"DateTime"_s, u"NO"_s},
                           .descending = true});
    bindPeriod(id);
    FDQLogging->open();
    dbgLoggingSetting();
}

void TfLogging::btnUserOpenClick()
{
    const QString sql = m_ui->edtSQL->text();
    // Only the guarded ExecSQL may change data; a command slipped into SQLOpen would bypass the administrator
    // password and the change log.
    if (!isReadOnlyStatement(sql))
        throw Error(kReadOnlyRefusal);
    // The check reads only the first words: the statement runs under an account that may only read (not the
    // stored passwords, no files), in a read-only session, so the server refuses whatever the text hides.
    DataModule* readOnly = DataModule::instance()->readOnlyModule();
    WaitCursor wait;
    FDQLogging->setModule(readOnly);
    FDQLogging->clear();
    FDQLogging->add(sql);
    FDQLogging->open();
    dbgLoggingSetting();
}

void TfLogging::useOwnConnection()
{
    FDQLogging->setModule(nullptr);
}

bool TfLogging::confirmAdmin(const QString& question)
{
    if (!Dialogs::question(this, question, DialogIcon::Warning))
        return false;
    return confirmAdminPassword(this);
}

void TfLogging::Button1Click()
{
    if (!confirmAdmin(kAskDelete))
        return;
    WaitCursor wait;
    useOwnConnection();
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
    useOwnConnection();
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
    useOwnConnection();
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
    close();   // the query is released as the window closes
}

void TfLogging::FormClose()
{
    // Whichever way the window is closed, its rows go at once.
    FDQLogging->close();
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
