#pragma once

#include "platform/WorkWindow.h"

#include <QWidget>
#include <memory>

namespace Ui {
class TfLogging;
}

namespace tarn {

class Query;
class QueryModel;

// "로깅 데이터": browses the change log by user and period and prunes it. Deleting a period, emptying the table
// and running a free command all need the administrator password from config.ini, and each is itself logged
// once it has run.
class TfLogging : public WorkWindow
{
    Q_OBJECT
public:
    // Made by the menu entry "로그데이터"; a top-level window that shows itself. Closing lets it go (WorkWindow).
    explicit TfLogging(QWidget* owner = nullptr);
    ~TfLogging() override;

    Ui::TfLogging* ui() const { return m_ui.get(); }
    QueryModel* model() const { return m_model; }

    void FormShow() override;
    // Lets go of the rows shown.
    void FormClose() override;
    void btnLoggingSearchClick();
    void btnUserOpenClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button5Click();
    void dbgLoggingSetting();

    // The statement text "검색" runs, and "삭제" runs, for an ID pattern (empty: all users).
    static QString searchStatement(const QString& id);
    static QString deleteStatement(const QString& id);

    Query* FDQLogging;

private:
    // The search and the guarded actions run on the program's own connection; only SQLOpen reads through the
    // read-only one.
    void useOwnConnection();
    // Asks the confirmation and the administrator password; true when the action may run.
    bool confirmAdmin(const QString& question);
    void bindPeriod(const QString& id);

    std::unique_ptr<Ui::TfLogging> m_ui;
    QueryModel* m_model;
};

} // namespace tarn
