#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class QTimer;

namespace Ui {
class TFm_Update;
}

namespace tarn {

class Query;
class QueryModel;

// "Update": compares the program's version with the newest row of `Version` half a second after it appears,
// offers to start the upgrade program, and lets staff browse and add `Version` rows.
class TFm_Update : public QWidget
{
    Q_OBJECT
public:
    explicit TFm_Update(QWidget* owner = nullptr);
    ~TFm_Update() override;

    Ui::TFm_Update* ui() const { return m_ui.get(); }

    void FormCreate();
    void Timer1Timer();
    bool InternetCon();
    void Btn_DowloadClick();
    void Btn_CancelClick();
    void VersionInIMaker(const QString& own, const QString& newest, const QStringList& files, const QString& path);
    // Starts the upgrade program; its process id, 0 when it could not be started.
    qint64 ExecNewProcess(const QString& program);
    void EXEAutoUpdate(const QString& program);

    // The program's own version: the main window's caption from its fourth character up to the first "-".
    static QString ownVersion(const QString& caption);
    // The upgrade program in the program folder ("AutoUpgrade.exe", or "AutoUpgrade" where programs carry no
    // extension); empty when there is none.
    static QString upgraderPath();

    QTimer* Timer1;
    Query* FDUpdate;
    QueryModel* model() const { return m_model; }

private:
    void DBNavigator1Click(int button);

    std::unique_ptr<Ui::TFm_Update> m_ui;
    QueryModel* m_model;
};

} // namespace tarn
