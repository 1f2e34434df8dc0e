// The sales window's settings file "PricePolyUser.ini" and its named price presets: a preset written and read
// back, names refused because they would leave the program folder or overwrite its own files, damaged preset
// files, a preset loaded only once chosen (not on every keystroke), and the settings file's defaults, round trip
// and damaged counts.
#include "SalesFixture.h"

#include "platform/IniFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSpinBox>

using namespace tarn;
using namespace tarn::test;

namespace {

// settingsDefaults relies on this file being absent in a fresh fixture.
QString settingsPath(const SalesFixture& f) { return f.env.programDir() + "/PricePolyUser.ini"; }

// One item with two tiers, so row 2 of the tier sheet is the tier at quantity 20, which later
// checks use to tell whether the sheet was reset or replaced.
void seed(SalesFixture& f)
{
    f.addItem({.code = "QW-100", .name = "도어락 본체", .cost = 1000.0});
    f.addTier("QW-100", "도어락 본체", 1, 1250, 1250, 0, "소량");
    f.addTier("QW-100", "도어락 본체", 20, 1300, 1350);
}

// The five grids whose column widths, font size and row height the settings file governs.
QList<StringGrid*> widthGrids(TfSales* w)
{
    Ui::TfSales* u = w->ui();
    return {u->astgItemPrice, u->asgPoly, u->astgCompanyPrice, w->bomPage()->headerGrid(), w->bomPage()->bomGrid()};
}

} // namespace

class TestSalesPresets : public QObject
{
    Q_OBJECT
private slots:
    void presetRoundTrip();
    void refusedNames_data();
    void refusedNames();
    void typingDoesNotLoad();
    void presetWithoutWidths();
    void settingsDefaults();
    void settingsRoundTrip();
    void damagedSettings();
};

// Saves a preset under a typed name, changes the database, grids and coefficients, then chooses
// the preset again and expects every saved value back.
void TestSalesPresets::presetRoundTrip()
{
    SalesFixture f;
    seed(f);
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {"[QW-100] 도어락 본체"});
    StringGrid* c = u->astgCompanyPrice;
    c->setCells(1, 1, "가나상사");
    c->setCells(2, 1, "90,000/ MOQ 1000개 이상");
    c->setCells(13, 3, "비고 = 값; [섹션]");
    c->setColWidth(2, 140);
    u->edtTerms->setValue(3);
    // Three coefficients go in directly, so the file is expected to hold exactly the keys 0, 1 and
    // 2.
    w->pricePage()->coef = {1234.5, -0.25, 1e-7};
    const QStringList tierRow = rowTexts(u->asgPoly, 2);

    u->cbbProducts->setEditText("QW 기본");
    QTest::mouseClick(u->Button8, Qt::LeftButton);   // "추가"
    // The new name is appended as the last entry of the list.
    QCOMPARE(u->cbbProducts->findText("QW 기본"), u->cbbProducts->count() - 1);
    // "추가" sets the tier sheet up anew; the stored tiers come back from the file below.
    QCOMPARE(u->asgPoly->cells(1, 2), QString("20"));
    // The customer cells and width are entered again after selecting the item so that the saved
    // file holds them.
    f.select(w, {"[QW-100] 도어락 본체"});
    c->setCells(1, 1, "가나상사");
    c->setCells(2, 1, "90,000/ MOQ 1000개 이상");
    c->setCells(13, 3, "비고 = 값; [섹션]");
    c->setColWidth(2, 140);
    // Saving writes "<name>.ini" into the program folder.
    QTest::mouseClick(u->btnProductsIniSave, Qt::LeftButton);
    const QString path = f.env.programDir() + "/QW 기본.ini";
    QVERIFY(QFile::exists(path));
    {
        // Sections are named after the controls, cells are keyed "column,row", widths
        // "ColWidth<column>"; the cell value is stored as shown, with its thousands separator.
        const IniFile ini(path);
        QCOMPARE(ini.readString("edtTerms", "edtTerms"), QString("3"));
        QCOMPARE(ini.keys("coef"), (QStringList{"0", "1", "2"}));
        QCOMPARE(ini.readString("asgPoly", "2,1"), QString("1,250"));
        QCOMPARE(ini.readString("astgCompanyPrice", "ColWidth2"), QString("140"));
    }

    // Everything changes, then the preset is chosen again.
    f.env.exec("DELETE FROM ItemMOQPrice");
    f.env.exec("DELETE FROM ItemCustomerPrice");
    f.select(w, {"[QW-100] 도어락 본체"});
    c->setColWidth(2, 60);
    w->pricePage()->coef = {};
    u->edtTerms->setValue(10);
    // Clearing the choice first makes choosing the same entry again a change, so the load is
    // triggered.
    u->cbbProducts->setCurrentIndex(-1);
    u->cbbProducts->setCurrentIndex(u->cbbProducts->findText("QW 기본"));

    QCOMPARE(rowTexts(u->asgPoly, 2), tierRow);
    QCOMPARE(c->cells(1, 1), QString("가나상사"));
    QCOMPARE(c->cells(2, 1), QString("90,000/ MOQ 1000개 이상"));
    // Text holding "=", ";" and brackets is expected to survive the file unchanged.
    QCOMPARE(c->cells(13, 3), QString("비고 = 값; [섹션]"));
    QCOMPARE(c->colWidth(2), 140);
    // The header row keeps the captions of the load, not the file's.
    QCOMPARE(c->cells(1, 0), QString("판매처"));
    QCOMPARE(c->cells(2, 0), QString("[1]가격조건"));
    QCOMPARE(u->edtTerms->value(), 3);
    QCOMPARE(w->pricePage()->coef[0], 1234.5);
    QCOMPARE(w->pricePage()->coef[1], -0.25);
    QCOMPARE(w->pricePage()->coef[2], 1e-7);
    // The coefficients are listed in the text field, 1e-7 written as "1E-7".
    QCOMPARE(u->edtPoly->text(), QString("C0:1234.5  C1:-0.25  C2:1E-7  "));
    // Choosing redraws both price curves.
    QCOMPARE(seriesPoints(w, 0), (QList<QPointF>{{1, 1250}, {20, 1350}}));
    QCOMPARE(seriesPoints(w, 1), (QList<QPointF>{{1, 1250}, {20, 1350}}));
    QCOMPARE(f.env.dialogs.unexpected(), 0);
}

// Names that would leave the program folder, use a path separator, wildcard, drive, device name or
// trailing dot, are blank, or match one of the program's own settings files.
void TestSalesPresets::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../x";
    QTest::newRow("dots inside") << "a..b";
    QTest::newRow("absolute") << QDir::tempPath() + "/preset";
    QTest::newRow("backslash") << "sub\\preset";
    QTest::newRow("drive") << "C:preset";
    QTest::newRow("wildcard") << "QW*";
    QTest::newRow("program config") << "config";
    QTest::newRow("remembered login") << "MainSetting";
    QTest::newRow("version file") << "version";
    QTest::newRow("board settings") << "PBAUsersetting";
    QTest::newRow("product settings") << "Usersetting";
    QTest::newRow("own settings") << "PricePolyUser";
    QTest::newRow("device") << "NUL";
    QTest::newRow("trailing dot") << "QW.";
    QTest::newRow("blank") << "  ";
}

void TestSalesPresets::refusedNames()
{
    QFETCH(QString, name);
    SalesFixture f;
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    // A settings file of the program that must survive.
    {
        IniFile ini(f.env.programDir() + "/config.ini");
        ini.writeString("x", "y", "z");
        QVERIFY(ini.updateFile());
    }
    const QByteArray configBefore = [&] {
        QFile file(f.env.programDir() + "/config.ini");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The file list of the program folder must be the same afterwards: no new, renamed or removed
    // file.
    const QStringList filesBefore = QDir(f.env.programDir()).entryList(QDir::Files);
    const int listed = u->cbbProducts->count();
    u->cbbProducts->setEditText(name);
    // Both save and "추가" must refuse the name; the dialogs are cleared per button so each one is
    // expected to raise exactly one message.
    for (QPushButton* b : {u->btnProductsIniSave, u->Button8}) {
        f.env.dialogs.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f.env.dialogs.messages().size(), 1);
        QVERIFY2(f.env.dialogs.messages().first().contains("설정 이름으로 쓸 수 없습니다"),
                 qPrintable(f.env.dialogs.messages().first()));
    }
    QCOMPARE(u->cbbProducts->count(), listed);
    QCOMPARE(QDir(f.env.programDir()).entryList(QDir::Files), filesBefore);
    // These targets lie outside the program folder, so the listing above cannot show them and they
    // are checked directly.
    QVERIFY(!QFile::exists(f.env.programDir() + "/../x.ini"));
    QVERIFY(!QFile::exists(QDir::tempPath() + "/preset.ini"));
    QFile file(f.env.programDir() + "/config.ini");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), configBefore);
}

// Q.ini exists before the window opens, so typing "Q" names an existing preset while the longer
// names do not.
void TestSalesPresets::typingDoesNotLoad()
{
    SalesFixture f;
    seed(f);
    {
        IniFile ini(f.env.programDir() + "/Q.ini");
        ini.writeString("asgPoly", "1,1", "777");
        ini.writeString("edtTerms", "edtTerms", "2");
        QVERIFY(ini.updateFile());
    }
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    f.select(w, {"[QW-100] 도어락 본체"});
    // A new name typed letter by letter: no file of that name, the grids stay.
    for (const char* typed : {"N", "Ne", "New", "New 프리셋"})
        u->cbbProducts->setEditText(typed);
    // The tier at quantity 20 from the database is still in row 2, so none of the typed prefixes
    // loaded anything.
    QCOMPARE(u->asgPoly->cells(1, 2), QString("20"));
    QCOMPARE(u->astgCompanyPrice->rowCount(), 11);
    // A name whose preset exists is loaded as soon as it is typed.
    u->cbbProducts->setEditText("Q");
    QCOMPARE(u->asgPoly->cells(1, 1), QString("777"));
    QCOMPARE(u->asgPoly->cells(1, 2), QString());
    QCOMPARE(u->edtTerms->value(), 2);
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

// A preset holds a negative width and one far too large; neither is expected to be applied.
void TestSalesPresets::presetWithoutWidths()
{
    SalesFixture f;
    {
        IniFile ini(f.env.programDir() + "/NoWidth.ini");
        ini.writeString("astgCompanyPrice", "1,1", "가나");
        ini.writeString("astgCompanyPrice", "ColWidth3", "-5");
        ini.writeString("astgCompanyPrice", "ColWidth4", "99999999");
        ini.writeString("edtTerms", "edtTerms", "6");
        QVERIFY(ini.updateFile());
    }
    TfSales* w = f.openSales();
    QVERIFY(w);
    w->ui()->cbbProducts->setEditText("NoWidth");
    StringGrid* c = w->ui()->astgCompanyPrice;
    QCOMPARE(c->cells(1, 1), QString("가나"));
    for (int col = 1; col < c->colCount(); ++col)
        QCOMPARE(c->colWidth(col), 80);
    QCOMPARE(c->colWidth(0), 100);
}

// Without a settings file the window opens with these defaults: panel 250 wide, every column 100,
// font 7, rows 19 high, ascending order, ten terms and no presets.
void TestSalesPresets::settingsDefaults()
{
    SalesFixture f;
    QVERIFY(!QFile::exists(settingsPath(f)));
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    QCOMPARE(u->Panel23->width(), 250);
    for (StringGrid* g : widthGrids(w)) {
        for (int c = 0; c < g->colCount(); ++c)
            QCOMPARE(g->colWidth(c), 100);
        QCOMPARE(g->fontSize(), 7);
        QCOMPARE(g->defaultRowHeight(), 19);
    }
    QVERIFY(u->rdbIncrease->isChecked());
    QCOMPARE(u->edtTerms->value(), 10);
    QCOMPARE(u->cbbProducts->count(), 0);
    QCOMPARE(u->cbbProducts->currentText(), QString());
}

// Closing the window writes the settings file, and a second window reads it back.
void TestSalesPresets::settingsRoundTrip()
{
    SalesFixture f;
    f.addItem({.code = "QW-1", .name = "가"});
    f.addItem({.code = "QW-2", .name = "나"});
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    QCOMPARE(listTexts(u->lsbProductBOM), (QStringList{"[QW-1] 가", "[QW-2] 나"}));
    u->aseFontSize->setValue(9);
    u->aseRowHeight->setValue(24);
    u->rdbDESC->setChecked(true);
    u->edtTerms->setValue(6);
    for (const char* name : {"QW 기본", "QS 특판"}) {
        u->cbbProducts->setEditText(name);
        QTest::mouseClick(u->Button8, Qt::LeftButton);
    }
    // After "추가", which sets the tier sheet's widths up anew.
    u->asgPoly->setColWidth(3, 44);
    u->astgCompanyPrice->setColWidth(1, 150);
    w->close();
    {
        const IniFile ini(settingsPath(f));
        // The descending choice is stored as OrderBy 0.
        QCOMPARE(ini.readString("ItemList", "OrderBy"), QString("0"));
        // Preset names are stored as a count and one key per index, in the order they were added.
        QCOMPARE(ini.readString("cbbProducts", "ItemCnt"), QString("2"));
        QCOMPARE(ini.readString("cbbProducts", "1"), QString("QS 특판"));
        // Tier sheet widths are keyed by column number alone.
        QCOMPARE(ini.readString("asgPoly", "3"), QString("44"));
        QCOMPARE(ini.readString("Font", "aseFontSize"), QString("9"));
    }

    TfSales* again = f.openSales();
    QVERIFY(again);
    Ui::TfSales* a = again->ui();
    QCOMPARE(a->aseFontSize->value(), 9);
    QCOMPARE(a->asgPoly->fontSize(), 9);
    QCOMPARE(again->bomPage()->bomGrid()->defaultRowHeight(), 24);
    QVERIFY(a->rdbDESC->isChecked());
    // Descending, as the file says.
    QCOMPARE(listTexts(a->lsbProductBOM), (QStringList{"[QW-2] 나", "[QW-1] 가"}));
    QCOMPARE(a->asgPoly->colWidth(3), 44);
    QCOMPARE(a->astgCompanyPrice->colWidth(1), 150);
    // Always ten terms on opening, whatever was used last.
    QCOMPARE(a->edtTerms->value(), 10);
    QCOMPARE(a->cbbProducts->count(), 2);
    QCOMPARE(a->cbbProducts->itemText(0), QString("QW 기본"));
    // No preset is chosen on opening, although the list is restored.
    QCOMPARE(a->cbbProducts->currentText(), QString());

    // "삭제" drops the name from the list only.
    a->cbbProducts->setCurrentIndex(0);
    QTest::mouseClick(a->Button6, Qt::LeftButton);
    QCOMPARE(a->cbbProducts->count(), 1);
    QCOMPARE(a->cbbProducts->itemText(0), QString("QS 특판"));
}

// Values that are not numbers are expected to fall back to the defaults: font 7, panel 250, width
// 100.
void TestSalesPresets::damagedSettings()
{
    SalesFixture f;
    {
        IniFile ini(settingsPath(f));
        ini.writeString("Font", "aseFontSize", "big");
        ini.writeString("ItemList", "Splitter1", "wide");
        ini.writeString("asgPoly", "2", "x");
        ini.writeString("cbbProducts", "ItemCnt", "2000000000");
        ini.writeString("cbbProducts", "0", "하나");
        ini.writeString("cbbProducts", "1", "둘");
        QVERIFY(ini.updateFile());
    }
    TfSales* w = f.openSales();
    QVERIFY(w);
    Ui::TfSales* u = w->ui();
    QCOMPARE(u->aseFontSize->value(), 7);
    QCOMPARE(u->Panel23->width(), 250);
    QCOMPARE(u->asgPoly->colWidth(2), 100);
    // The count cannot run past the names the file holds.
    QCOMPARE(u->cbbProducts->count(), 2);
    // A damaged settings file is expected to open without any dialog.
    QVERIFY(f.env.dialogs.shown().isEmpty());
}

QTEST_MAIN(TestSalesPresets)
#include "test_sales_presets.moc"
