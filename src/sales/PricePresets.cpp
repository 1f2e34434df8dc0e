/*
 * Checks preset names and reads and writes preset files. A name must pass presetNameProblem before
 * presetPath turns it into a program-folder file. writePreset and readPreset then store the two
 * grids, the terms text and the coefficients in that IniFile under fixed sections. Cells are keyed
 * "column,row". Reading sets both grids to 11 rows first, so the loops cover exactly those rows.
 */
#include "sales/PricePresets.h"

#include "grid/StringGrid.h"
#include "platform/Error.h"
#include "platform/Formats.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tarn::sales {

namespace {

constexpr int kPresetRows = 11;
constexpr int kDefaultPresetColWidth = 80;
// A width beyond any screen is a damaged file, not a choice.
constexpr int kMaxColWidth = 4000;

// Example: column 3, row 7 gives the key "3,7".
QString cellKey(int col, int row)
{
    return QString::number(col) + u","_s + QString::number(row);
}

} // namespace

QString presetNameProblem(const QString& name)
{
    // The checks run in order and only the first failing one is reported. A blank name is refused
    // before any character test.
    if (name.trimmed().isEmpty())
        return u"이름이 비어 있습니다."_s;
    if (name.contains(u'/') || name.contains(u'\\'))
        return u"경로 구분자(/, \\)는 쓸 수 없습니다."_s;
    if (name.contains(u".."_s))
        return u"\"..\"는 쓸 수 없습니다."_s;
    // Refuses the characters a Windows file name cannot hold, plus control characters 0 through
    // 31.
    static const QRegularExpression forbidden(u"[<>:\"|?*\\x00-\\x1f]"_s);
    if (name.contains(forbidden))
        return u"파일 이름에 쓸 수 없는 문자(< > : \" | ? * 또는 제어 문자)가 있습니다."_s;
    if (name.endsWith(u' ') || name.endsWith(u'.') || name.startsWith(u' '))
        return u"앞뒤에 공백이나 마침표를 둘 수 없습니다."_s;
    // Matches the whole name only, case-insensitively, so "Com1" is refused.
    static const QRegularExpression device(u"^(con|prn|aux|nul|com[1-9]|lpt[1-9])$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        return u"장치 이름은 쓸 수 없습니다."_s;
    // presetPath adds ".ini", so a preset named like one of these files would be written over it.
    // The comparison ignores case for the same reason.
    static const QStringList ownFiles = {u"config"_s,         u"MainSetting"_s, u"Version"_s,
                                         u"PBAUsersetting"_s, u"Usersetting"_s, u"PricePolyUser"_s};
    for (const QString& own : ownFiles)
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return u"프로그램의 설정 파일 이름은 쓸 수 없습니다."_s;
    return {};
}

QString presetNameMessage(const QString& name, const QString& problem)
{
    return u"["_s + name + u"]은(는) 설정 이름으로 쓸 수 없습니다.\r\n"_s + problem;
}

QString presetPath(const QString& name)
{
    return paths::programFile(name + u".ini"_s);
}

void writePreset(const QString& path, const StringGrid& company, const StringGrid& tiers, const QString& termsText,
                 const Coefficients& coef)
{
    IniFile ini(path);
    const QString cs = u"astgCompanyPrice"_s, ts = u"asgPoly"_s;
    // Every column and row is written, including row 0 and column 0, and each column's width is
    // written under "ColWidth<c>".
    for (int c = 0; c < company.colCount(); ++c) {
        for (int r = 0; r < company.rowCount(); ++r)
            ini.writeString(cs, cellKey(c, r), company.cells(c, r));
        ini.writeInteger(cs, u"ColWidth"_s + QString::number(c), company.colWidth(c));
    }
    for (int c = 0; c < tiers.colCount(); ++c)
        for (int r = 0; r < tiers.rowCount(); ++r)
            ini.writeString(ts, cellKey(c, r), tiers.cells(c, r));
    ini.writeString(u"edtTerms"_s, u"edtTerms"_s, termsText);
    // The coefficient count comes from the terms text, not from the store. Example: "12" clamps to
    // 10 keys "0"…"9", and text that is not a number writes none.
    const int n = clampTerms(strToIntDef(termsText, 0));
    for (int i = 0; i < n; ++i)
        ini.writeString(u"coef"_s, QString::number(i), floatToStr(coef[size_t(i)]));
    // Nothing reaches the file until updateFile. A failure throws, so the caller sees no partial
    // success.
    if (!ini.updateFile())
        throw Error(u"설정 파일을 쓸 수 없습니다: "_s + path);
}

double presetNumber(const QString& text, double def)
{
    const QString t = text.trimmed();
    const double plain = strToFloatDef(t, qQNaN());
    if (!qIsNaN(plain))
        return plain;
    // One comma and no point: a decimal comma.
    if (t.count(u',') == 1 && !t.contains(u'.')) {
        QString dotted = t;
        dotted.replace(u',', u'.');
        return strToFloatDef(dotted, def);
    }
    return def;
}

PresetValues readPreset(const QString& path, StringGrid& company, StringGrid& tiers)
{
    const IniFile ini(path);
    const QString cs = u"astgCompanyPrice"_s, ts = u"asgPoly"_s;

    // The row count is set before the loops, which then run over exactly 11 rows whatever the grid
    // held before.
    company.setRowCount(kPresetRows);
    // Starting at column 1 and row 1 leaves the customer grid's captions in row 0 and column 0 as
    // they are.
    for (int c = 1; c < company.colCount(); ++c) {
        for (int r = 1; r < company.rowCount(); ++r)
            company.setCells(c, r, ini.readString(cs, cellKey(c, r)));
        const int width = ini.readInteger(cs, u"ColWidth"_s + QString::number(c), kDefaultPresetColWidth);
        // A missing key reads as 80. A negative width or one over 4000 is also replaced by 80.
        company.setColWidth(c, width >= 0 && width <= kMaxColWidth ? width : kDefaultPresetColWidth);
    }

    tiers.setRowCount(kPresetRows);
    for (int c = 0; c < tiers.colCount(); ++c)
        for (int r = 0; r < tiers.rowCount(); ++r)
            tiers.setCells(c, r, ini.readString(ts, cellKey(c, r)));

    PresetValues v;
    v.termsText = ini.readString(u"edtTerms"_s, u"edtTerms"_s);
    // The text is kept as stored for termsText, but parsed trimmed and clamped. Only that many
    // coefficients are read, and the rest stay 0.
    v.terms = clampTerms(strToIntDef(v.termsText.trimmed(), 0));
    for (int i = 0; i < v.terms; ++i) {
        const double value = presetNumber(ini.readString(u"coef"_s, QString::number(i)), 0);
        // presetNumber can return an infinite value, and that value is stored as 0 too.
        v.coef[size_t(i)] = std::isfinite(value) ? value : 0;
        // Example: coefficients 1234 and 0 give "C0:1234  C1:0  ".
        v.coefText += u"C"_s + QString::number(i) + u":"_s + floatToStr(v.coef[size_t(i)]) + u"  "_s;
    }
    return v;
}

} // namespace tarn::sales
