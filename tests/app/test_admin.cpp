// The administration panel: adding and removing users, free statements, the address test.
#include "TestEnv.h"
#include "app/Config.h"
#include "app/Crypto.h"
#include "data/Session.h"
#include "app/TfDBMasterMain.h"
#include "data/Query.h"
#include "data/QueryModel.h"
#include "ui_TfDBMasterMain.h"

#include <QTest>

using namespace tarn;

// Every test builds its own TestEnv, so no database rows or dialog answers carry over from one
// test to the next.
class TestAdmin : public QObject
{
    Q_OBJECT
private slots:
    void insertUser();
    void insertDuplicateAndEmptyId();
    void overlongPasswordWritesNothing();
    void deleteAskedFirst();
    void sqlOpenAndExec();
    void gridEditsStayInMemory();
    void actionsNeedLogin();
    void addressTest();
    void panelAsksAdminPasswordEachTime_data();
    void panelAsksAdminPasswordEachTime();
    void sqlOpenRefusesChangingStatements_data();
    void sqlOpenRefusesChangingStatements();
};

namespace {
// Logs in as a freshly added admin and opens the user panel with Ctrl+Return on edtPWChange.
// Returns nullptr when the login fails or the panel stays hidden.
TfDBMasterMain* openPanel(test::TestEnv& env)
{
    env.addUser(QStringLiteral("admin"), QStringLiteral("pw"));
    TfDBMasterMain* w = env.mainWindow();
    if (!env.login(QStringLiteral("admin"), QStringLiteral("pw")))
        return nullptr;
    // The answer is queued before the key press that asks for it.
    env.dialogs.answerInput(env.config().adminPassword);
    QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier);
    // Clearing the recorded dialogs means later checks count only what the test itself triggers.
    env.dialogs.clear();
    return w->ui()->pnlUser->isVisible() ? w : nullptr;
}
} // namespace

void TestAdmin::insertUser()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    w->ui()->edtSQL->setText(QStringLiteral("Select * from user"));
    w->ui()->edtNewID->setText(QStringLiteral("신입"));
    w->ui()->edtNewPW->setText(QStringLiteral("newpw"));
    w->ui()->edtUserRight->setText(QStringLiteral("1010"));
    w->ui()->edtUserRemark->setText(QStringLiteral("비고"));
    QTest::mouseClick(w->ui()->btnUserInsert, Qt::LeftButton);
    const auto rows = env.rows(QStringLiteral("select password, Access, Active, etc, JoinDate from user where ID = ?"),
                               {QStringLiteral("신입")});
    QCOMPARE(rows.size(), 1);
    // The stored password must equal Encrypt of the plain text under the configured scramble key.
    QCOMPARE(rows[0][0].toString(), crypto::Encrypt(QStringLiteral("newpw"), config().scrambleKey));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("1010"));
    QCOMPARE(rows[0][2].toInt(), 1);
    QCOMPARE(rows[0][3].toString(), QStringLiteral("비고"));
    // JoinDate counts as set by the insert when it lies within a minute of now.
    QVERIFY(qAbs(rows[0][4].toDateTime().secsTo(QDateTime::currentDateTime())) < 60);
    // the grid shows every user with the stored hex passwords, and nothing was logged
    QCOMPARE(w->FDQuser->recordCount(), 2);
    // Adding a user writes nothing to the change log.
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from Logging")).toInt(), 0);
}

// A duplicate ID is refused with a message and no row is added.
void TestAdmin::insertDuplicateAndEmptyId()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    w->ui()->edtNewID->setText(QStringLiteral("admin"));
    QTest::mouseClick(w->ui()->btnUserInsert, Qt::LeftButton);
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("ID가 중복 됩니다."));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 1);
    // all fields empty: a row with an empty ID, then refused the second time
    w->ui()->edtNewID->clear();
    QTest::mouseClick(w->ui()->btnUserInsert, Qt::LeftButton);
    // Inserting with the ID cleared creates a user whose ID is the empty string.
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user where ID = ''")).toInt(), 1);
    env.dialogs.clear();
    QTest::mouseClick(w->ui()->btnUserInsert, Qt::LeftButton);
    // The second insert with an empty ID finds that row and is refused as a duplicate, so the
    // table ends with two users.
    QCOMPARE(env.dialogs.texts(), QStringList{QStringLiteral("ID가 중복 됩니다.")});
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 2);
}

void TestAdmin::overlongPasswordWritesNothing()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    w->ui()->edtNewID->setText(QStringLiteral("long"));
    // A 256-character password must raise exactly one error and leave the user table unchanged.
    w->ui()->edtNewPW->setText(QString(256, QLatin1Char('p')));
    QTest::mouseClick(w->ui()->btnUserInsert, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors().size(), 1);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 1);
}

void TestAdmin::deleteAskedFirst()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    env.addUser(QStringLiteral("old"), QStringLiteral("x"));
    w->ui()->edtNewID->setText(QStringLiteral("old"));
    // Declining the question must keep the user, and accepting it afterwards removes the user.
    env.dialogs.answerQuestion(false);
    QTest::mouseClick(w->ui()->btnUserDelete, Qt::LeftButton);
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("[ old ]을 삭제 하겠습니까? "));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user where ID='old'")).toInt(), 1);
    env.dialogs.answerQuestion(true);
    QTest::mouseClick(w->ui()->btnUserDelete, Qt::LeftButton);
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user where ID='old'")).toInt(), 0);
    // Deleting a user is not written to the change log either.
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from Logging")).toInt(), 0);
}

void TestAdmin::sqlOpenAndExec()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    w->ui()->edtSQL->setText(QStringLiteral("Update user Set etc = '메모'"));
    QTest::mouseClick(w->ui()->Button1, Qt::LeftButton);
    // Button1 runs a changing statement without asking anything.
    QVERIFY(env.dialogs.shown().isEmpty());
    QCOMPARE(env.scalar(QStringLiteral("select etc from user")).toString(), QStringLiteral("메모"));
    w->ui()->edtSQL->setText(QStringLiteral("Select ID, etc from user"));
    QTest::mouseClick(w->ui()->btnUserOpen, Qt::LeftButton);
    QAbstractItemModel* m = w->ui()->dbgVersion->model();
    QCOMPARE(m->rowCount(), 1);
    // Column 1 is etc because the query selects ID, etc.
    QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("메모"));
    // a rejected statement is reported by the error box
    w->ui()->edtSQL->setText(QStringLiteral("Select * from no_such_table"));
    QTest::mouseClick(w->ui()->btnUserOpen, Qt::LeftButton);
    QCOMPARE(env.dialogs.errors().size(), 1);
    // The server's complaint reaches the error box with the missing table's name in it.
    QVERIFY(env.dialogs.errors().first().contains(QStringLiteral("no_such_table")));
}

void TestAdmin::gridEditsStayInMemory()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    w->ui()->edtSQL->setText(QStringLiteral("Select * from user"));
    QTest::mouseClick(w->ui()->btnUserOpen, Qt::LeftButton);
    QAbstractItemModel* m = w->ui()->dbgVersion->model();
    // Column 5 is edited in the model only. The table keeps its old etc value.
    QVERIFY(m->setData(m->index(0, 5), QStringLiteral("바뀜")));
    QCOMPARE(m->index(0, 5).data().toString(), QStringLiteral("바뀜"));
    QVERIFY(env.scalar(QStringLiteral("select etc from user")).toString() != QStringLiteral("바뀜"));
}

void TestAdmin::actionsNeedLogin()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    session::DBLOGIN_OK = false; // e.g. the connection fell while the panel was open
    w->ui()->edtSQL->setText(QStringLiteral("Delete from user"));
    QTest::mouseClick(w->ui()->Button1, Qt::LeftButton);
    // With the login flag cleared, Button1 shows a message and the delete never runs.
    QCOMPARE(env.dialogs.lastText(), QStringLiteral("로그인되지 않았습니다."));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 1);
    QTest::mouseClick(w->ui()->Button5, Qt::LeftButton);
    // Button5 hides the panel.
    QVERIFY(!w->ui()->pnlUser->isVisible());
}

void TestAdmin::addressTest()
{
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    QTest::mouseClick(w->ui()->Button3, Qt::LeftButton);
    const QStringList lines = w->ui()->Memo2->toPlainText().split(QLatin1Char('\n'));
    // The first line is exactly "External IP: " with nothing after it, and every later line is an
    // internal address.
    QCOMPARE(lines.first(), QStringLiteral("External IP: "));
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY(lines[i].startsWith(QStringLiteral("Internal IP: ")));
}

void TestAdmin::panelAsksAdminPasswordEachTime_data()
{
    // The int picks the answer given at the password prompt, and "opens" says whether the panel
    // must appear afterwards.
    QTest::addColumn<int>("answer");   // 0 the administrator password, 1 a wrong one, 2 Cancel, 3 the login password
    QTest::addColumn<bool>("opens");
    QTest::newRow("administrator password") << 0 << true;
    QTest::newRow("wrong password") << 1 << false;
    QTest::newRow("cancelled") << 2 << false;
    QTest::newRow("the user's own login password") << 3 << false;
}

void TestAdmin::panelAsksAdminPasswordEachTime()
{
    QFETCH(int, answer);
    QFETCH(bool, opens);
    test::TestEnv env;
    env.addUser(QStringLiteral("kim"), QStringLiteral("pw"));
    TfDBMasterMain* w = env.mainWindow();
    QVERIFY(env.login(QStringLiteral("kim"), QStringLiteral("pw")));
    const QString admin = env.config().adminPassword;
    QVERIFY(!admin.isEmpty());
    auto press = [&] { QTest::keyClick(w->ui()->edtPWChange, Qt::Key_Return, Qt::ControlModifier); };
    switch (answer) {
    case 0: env.dialogs.answerInput(admin); break;
    case 1: env.dialogs.answerInput(admin + QStringLiteral("x")); break;
    case 2: env.dialogs.answerInput(std::nullopt); break;
    // Case 3 answers with the user's own login password, which must not open the panel.
    default: env.dialogs.answerInput(QStringLiteral("pw")); break;
    }
    press();
    const auto& shown = env.dialogs.shown();
    // Whatever the answer, the first dialog shown is the masked "Admin PW" input.
    QCOMPARE(shown.first().kind, test::ShownDialog::Input);
    QCOMPARE(shown.first().caption, QStringLiteral("Admin 패스워드입력"));
    QCOMPARE(shown.first().text, QStringLiteral("Admin PW"));
    QVERIFY(shown.first().masked);
    QCOMPARE(w->ui()->pnlUser->isVisible(), opens);
    // A failed answer, including Cancel, yields exactly one message, and the right answer yields
    // none.
    QCOMPARE(env.dialogs.messages(), opens ? QStringList() : QStringList{QStringLiteral("패스워드가 맞지 않습니다.")});
    if (!opens)
        return;
    // Closed and opened again: asked again, and a wrong answer keeps it closed.
    QTest::mouseClick(w->ui()->Button5, Qt::LeftButton);
    QVERIFY(!w->ui()->pnlUser->isVisible());
    env.dialogs.answerInput(QStringLiteral("nope"));
    press();
    QVERIFY(!w->ui()->pnlUser->isVisible());
    // No dialog was raised without a queued answer.
    QCOMPARE(env.dialogs.unexpected(), 0);
}

void TestAdmin::sqlOpenRefusesChangingStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("delete") << "Delete from user";
    QTest::newRow("drop") << "DROP TABLE user";
    // A leading select followed by an update must still be refused, so the check cannot stop at
    // the first word.
    QTest::newRow("select then a change") << "select 1; update user set etc = 'x'";
    QTest::newRow("update") << "update user set etc = 'x'";
}

void TestAdmin::sqlOpenRefusesChangingStatements()
{
    QFETCH(QString, sql);
    test::TestEnv env;
    TfDBMasterMain* w = openPanel(env);
    QVERIFY(w);
    w->ui()->edtSQL->setText(sql);
    QTest::mouseClick(w->ui()->btnUserOpen, Qt::LeftButton);
    // Refused before it runs: the table is as it was.
    QCOMPARE(env.dialogs.errors().size(), 1);
    // The error text is printed when the prefix does not match.
    QVERIFY2(env.dialogs.errors().first().startsWith(QStringLiteral("SQLOpen은 조회문")), qPrintable(env.dialogs.errors().first()));
    QCOMPARE(env.scalar(QStringLiteral("select count(*) from user")).toInt(), 1);
    // The row count and the etc value both show that nothing ran.
    QVERIFY(env.scalar(QStringLiteral("select etc from user")).toString() != QStringLiteral("x"));
}

QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
