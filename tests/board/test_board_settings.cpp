// The board window's settings file "PBAUsersetting.ini" in the program folder: the defaults of a first start,
// what closing the window writes and the next window reads back, values that are not numbers, and the font-size
// and row-height spin edits applied to the grids, the filter box and the board list.
#include "BoardFixture.h"

#include "platform/IniFile.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QSpinBox>
#include <QSplitter>

using namespace tarn;
using namespace tarn::test;

namespace {

// Every test in this file points at the same file in the fixture's program folder, and the
// first-start test expects a new fixture to begin without it.
QString iniPath(const BoardFixture& f) { return f.env.programDir() + "/PBAUsersetting.ini"; }

// The stock-in and stock-out grids are reached by object name rather than through ui(). findChild
// gives null when no child has the name, and the loops below would then dereference it.
StringGrid* stockGrid(TfPBA* w, const char* name) { return w->findChild<StringGrid*>(name); }

// These are the seven grids whose every column starts at width 100 on a first start. Unlike
// fontGrids, the list includes astgSearch.
QList<StringGrid*> widthGrids(TfPBA* w)
{
    Ui::TfPBA* u = w->ui();
    const RequestControls r(w);
    return {r.astgBulChulRequest, u->stgBOM2, u->astgProducts, stockGrid(w, "astgIpGo"), stockGrid(w, "astgChulGo"),
            r.astgGuMaeRequest, u->astgSearch};
}

// These are the six grids checked against the font-size and row-height spin edits. The search grid
// is not among them, and the board list and filter box are checked on their own.
QList<StringGrid*> fontGrids(TfPBA* w)
{
    Ui::TfPBA* u = w->ui();
    const RequestControls r(w);
    return {r.astgBulChulRequest, u->astgProducts, u->stgBOM2, stockGrid(w, "astgIpGo"), stockGrid(w, "astgChulGo"),
            r.astgGuMaeRequest};
}

// The request periods run from 30 days before today up to today, and the spreadsheet period is
// today alone. The helper serves both a first start and a reopened window, since saved periods are
// not read back.
void checkLastThirtyDays(TfPBA* w)
{
    Ui::TfPBA* u = w->ui();
    const QDate today = QDate::currentDate();
    QCOMPARE(RequestControls(w).dtpFrom->date(), today.addDays(-30));
    QCOMPARE(RequestControls(w).dtpTo->date(), today);
    QCOMPARE(RequestControls(w).dtpBulChulFrom->date(), today.addDays(-30));
    QCOMPARE(RequestControls(w).dtpBulChulTo->date(), today);
    QCOMPARE(u->dtpExcelBulChulFrom->date(), today);
    QCOMPARE(u->dtpExcelBulChulTo->date(), today);
}

} // namespace

// QTest runs each private slot as its own case. Each case builds a fresh BoardFixture, so no case
// sees another case's settings file.
class TestBoardSettings : public QObject
{
    Q_OBJECT
private slots:
    void firstStartGivesTheDefaults();
    void closeWritesAndTheNextWindowReads();
    void windowOpenAtExitKeepsItsLayout();
    void valuesThatAreNotNumbers();
    void spinEditsApplyToGridsAndList();
};

void TestBoardSettings::firstStartGivesTheDefaults()
{
    BoardFixture f;
    // Without this precondition, a leftover file could stand in for the defaults and the checks
    // below would prove nothing.
    QVERIFY(!QFile::exists(iniPath(f)));
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QCOMPARE(u->Panel23->width(), 250);
    for (StringGrid* g : widthGrids(w))
        for (int c = 0; c < g->colCount(); ++c)
            QCOMPARE(g->colWidth(c), 100);
    // These column counts equal the key counts that the close test finds in the stgBOM2 and
    // astgSearch sections.
    QCOMPARE(u->stgBOM2->colCount(), 19);
    QCOMPARE(u->astgSearch->colCount(), 17);
    QCOMPARE(u->aseFontSize->value(), 7);
    QCOMPARE(u->aseRowHeight->value(), 19);
    for (StringGrid* g : fontGrids(w)) {
        QCOMPARE(g->fontSize(), 7);
        QCOMPARE(g->defaultRowHeight(), 19);
    }
    QCOMPARE(RequestControls(w).cbbGuMeaAsker->text(), QString("요청인"));
    QCOMPARE(RequestControls(w).cbbGuMeaRequested->text(), QString("구매담당"));
    QCOMPARE(RequestControls(w).cbbGuMeaCompleted->currentText(), QString("전체"));
    QCOMPARE(RequestControls(w).cbbBulChulAsker->text(), QString("신청인"));
    QCOMPARE(RequestControls(w).cbbBulChulRequested->text(), QString("불출담당"));
    QCOMPARE(RequestControls(w).cbbBulChulCompleted->currentText(), QString("전체"));
    checkLastThirtyDays(w);
    // A missing file raises no message; the window falls back to its defaults silently.
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestBoardSettings::closeWritesAndTheNextWindowReads()
{
    BoardFixture f;
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // The user narrows the third BOM column by dragging its header edge, widens the list panel, changes fonts,
    // filters and periods.
    u->stgBOM2->horizontalHeader()->resizeSection(2, 40);
    // Unlike the header drag above, setColWidth changes a width directly, and both routes must end
    // up in the file.
    u->astgSearch->setColWidth(16, 77);
    // The second pane takes what is left after 270 and the handle, so the sizes add up to the
    // splitter's width and 270 is kept as given. Panel23 is the splitter's first pane.
    u->Splitter1->setSizes({270, u->Splitter1->width() - 270 - u->Splitter1->handleWidth()});
    QCOMPARE(u->Panel23->width(), 270);
    u->aseFontSize->setValue(9);
    u->aseRowHeight->setValue(25);
    RequestControls(w).cbbGuMeaAsker->setText("박과장");
    RequestControls(w).cbbGuMeaRequested->setText("이대리");
    RequestControls(w).cbbGuMeaCompleted->setCurrentText("미완료");
    RequestControls(w).cbbBulChulAsker->setText("최사원");
    // An empty text is still written as a key with an empty value, and the checks after close rely
    // on this.
    RequestControls(w).cbbBulChulRequested->setText("");
    RequestControls(w).cbbBulChulCompleted->setCurrentText("완료");
    RequestControls(w).dtpFrom->setDate(QDate(2020, 1, 2));
    RequestControls(w).dtpBulChulTo->setDate(QDate(2021, 3, 4));
    // Closing is what writes the file. Here the window is only hidden, not yet destroyed.
    w->close();
    QVERIFY(!w->isVisible());

    {
        // The reader lives in its own block so that it is gone before the file is read raw and
        // before the next window reads it.
        const IniFile ini(iniPath(f));
        QCOMPARE(ini.readString("ItemList", "Splitter1"), QString("270"));
        QCOMPARE(ini.readString("stgBOM2", "2"), QString("40"));
        QCOMPARE(ini.readString("stgBOM2", "0"), QString("100"));
        // There is one key per column, and every column is written, not only the changed ones: 19
        // for stgBOM2, 17 for astgSearch, and the counts below for the other grids.
        QCOMPARE(ini.keys("stgBOM2").size(), 19);
        QCOMPARE(ini.keys("astgSearch").size(), 17);
        QCOMPARE(ini.readString("astgSearch", "16"), QString("77"));
        QCOMPARE(ini.keys("astgProducts").size(), 5);
        for (const char* section : {"astgIpGo", "astgChulGo"})
            QCOMPARE(ini.keys(section).size(), 13);
        QCOMPARE(ini.keys("astgBulChulRequest").size(), 18);
        QCOMPARE(ini.keys("astgGuMaeRequest").size(), 16);
        QCOMPARE(ini.readString("Font", "aseFontSize"), QString("9"));
        QCOMPARE(ini.readString("Font", "aseRowHeight"), QString("25"));
        QCOMPARE(ini.readString("GuMaeRequest", "cbbGuMeaAsker"), QString("박과장"));
        QCOMPARE(ini.readString("GuMaeRequest", "cbbGuMeaCompleted"), QString("미완료"));
        // Dates are written year first, with a two-digit month and day.
        QCOMPARE(ini.readString("GuMaeRequest", "dtpDataFrom"), QString("2020-01-02"));
        QCOMPARE(ini.readString("BulChulRequest", "dtpDataTo"), QString("2021-03-04"));
        QVERIFY(ini.valueExists("BulChulRequest", "cbbBulChulRequested"));
        // The default "x" would come back for a missing key, so an empty result shows that the
        // empty value itself was stored.
        QCOMPARE(ini.readString("BulChulRequest", "cbbBulChulRequested", "x"), QString());
    }
    QFile raw(iniPath(f));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Read as UTF-8, the section headers and the Korean values appear in the file as plain text,
    // not escaped.
    const QString text = QString::fromUtf8(raw.readAll());
    QVERIFY(text.contains("[ItemList]"));
    QVERIFY(text.contains("cbbBulChulAsker=최사원"));

    // Each open makes a new window, which reads the file afresh.
    TfPBA* next = f.open();
    QVERIFY(next && next != w);
    Ui::TfPBA* n = next->ui();
    QCOMPARE(n->stgBOM2->colWidth(2), 40);
    QCOMPARE(n->stgBOM2->colWidth(3), 100);
    QCOMPARE(n->astgSearch->colWidth(16), 77);
    QCOMPARE(n->Panel23->width(), 270);
    QCOMPARE(n->aseFontSize->value(), 9);
    QCOMPARE(n->aseRowHeight->value(), 25);
    QCOMPARE(n->stgBOM2->fontSize(), 9);
    QCOMPARE(n->stgBOM2->defaultRowHeight(), 25);
    QCOMPARE(RequestControls(next).cbbGuMeaAsker->text(), QString("박과장"));
    QCOMPARE(RequestControls(next).cbbGuMeaRequested->text(), QString("이대리"));
    QCOMPARE(RequestControls(next).cbbGuMeaCompleted->currentText(), QString("미완료"));
    QCOMPARE(RequestControls(next).cbbBulChulAsker->text(), QString("최사원"));
    QCOMPARE(RequestControls(next).cbbBulChulRequested->text(), QString());
    QCOMPARE(RequestControls(next).cbbBulChulCompleted->currentText(), QString("완료"));
    // The periods written on close do not come back.
    checkLastThirtyDays(next);

    // A column width survives a BOM load.
    f.addBoard("PBA-A", "메인보드");
    // Reloading the list and clicking the entry refills stgBOM2 with the board's BOM, and the
    // saved width of column 2 must outlast that refill.
    next->BOMListOpen("", "pbaCode");
    clickEntry(n->lsbProductBOM, 0);
    QCOMPARE(n->stgBOM2->colWidth(2), 40);
}

// Settings are written both by close and by deleting a window that is still open. A window that
// was already closed writes nothing more when it is deleted.
void TestBoardSettings::windowOpenAtExitKeepsItsLayout()
{
    BoardFixture f;
    TfPBA* w = f.open();
    QVERIFY(w);
    w->ui()->stgBOM2->setColWidth(5, 61);
    // The program ends with the window open: the main window deletes it.
    delete w;
    // The file can only exist because deleting the window wrote it, since the window was never
    // closed.
    QVERIFY(QFile::exists(iniPath(f)));
    TfPBA* next = f.open();
    QVERIFY(next);
    QCOMPARE(next->ui()->stgBOM2->colWidth(5), 61);
    // A closed window is not written a second time when it goes.
    next->ui()->stgBOM2->setColWidth(5, 62);
    next->close();
    // This width is changed after close, so 63 could reach the file only through a second write on
    // deletion; the file keeps 62.
    next->ui()->stgBOM2->setColWidth(5, 63);
    delete next;
    QCOMPARE(IniFile(iniPath(f)).readString("stgBOM2", "5"), QString("62"));
}

// A value that does not parse as a number falls back to that key's default, key by key. Column 1's
// valid 55 still applies beside column 0's "narrow", and no message is shown.
void TestBoardSettings::valuesThatAreNotNumbers()
{
    BoardFixture f;
    {
        IniFile ini(iniPath(f));
        ini.writeString("ItemList", "Splitter1", "wide");
        ini.writeString("stgBOM2", "0", "narrow");
        ini.writeString("stgBOM2", "1", "55");
        ini.writeString("Font", "aseFontSize", "big");
        ini.writeString("Font", "aseRowHeight", "");
        // updateFile writes the entries to disk before the window opens and reports whether that
        // worked.
        QVERIFY(ini.updateFile());
    }
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    QCOMPARE(u->Panel23->width(), 250);
    QCOMPARE(u->stgBOM2->colWidth(0), 100);
    QCOMPARE(u->stgBOM2->colWidth(1), 55);
    QCOMPARE(u->aseFontSize->value(), 7);
    QCOMPARE(u->aseRowHeight->value(), 19);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

void TestBoardSettings::spinEditsApplyToGridsAndList()
{
    BoardFixture f;
    TfPBA* w = f.open();
    QVERIFY(w);
    Ui::TfPBA* u = w->ui();
    // The Up key steps the spin box by one, from 7 to 8, as a user would; the row height is set
    // directly.
    u->aseFontSize->setFocus();
    QTest::keyClick(u->aseFontSize, Qt::Key_Up);
    QCOMPARE(u->aseFontSize->value(), 8);
    u->aseRowHeight->setValue(30);
    for (StringGrid* g : fontGrids(w)) {
        QCOMPARE(g->fontSize(), 8);
        QCOMPARE(g->defaultRowHeight(), 30);
    }
    // The filter box and the board list follow the font size as the grids do.
    QCOMPARE(u->edtBOMSearch->font().pointSize(), 8);
    QCOMPARE(u->lsbProductBOM->font().pointSize(), 8);
    // Rows already in the grid take the new height, not only rows added later.
    QCOMPARE(u->stgBOM2->rowHeight(0), 30);
}

QTEST_MAIN(TestBoardSettings)
#include "test_board_settings.moc"
