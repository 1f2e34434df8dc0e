/*
 * Prints part labels after asking the user how. Codes are trimmed and blank ones dropped, the
 * parts are looked up through a ScanResolver under a wait cursor, and partLabels builds the
 * labels; their count, layout and size make up the question. The answer picks either a print
 * preview, whose paint callback draws through paintLabels, or a PDF written by writeLabelsPdf to a
 * path from a save dialog. Every cancelled or failed path returns 0, with a message where there is
 * a reason to give, and success returns the label count.
 */
#include "stock/LabelPrint.h"

#include "platform/Dialogs.h"
#include "platform/Guard.h"

#include <QFileInfo>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace tarn::stock {

int printPartLabels(QWidget* window, Catalogue catalogue, const QStringList& codes, const LabelSettings& settings)
{
    // Codes are trimmed both for the blank test and for the lookup, so " 12 " is looked up as
    // "12"; blank entries are dropped without a word.
    QStringList wanted;
    for (const QString& c : codes)
        if (!c.trimmed().isEmpty())
            wanted << c.trimmed();
    if (wanted.isEmpty()) {
        Dialogs::message(window, u"라벨을 인쇄할 품목이 없습니다. 목록에서 품목을 선택하세요."_s);
        return 0;
    }
    std::vector<PartRecord> parts;
    {
        // The wait cursor is scoped to the lookup alone, so it is gone before any message box
        // below appears.
        WaitCursor wait;
        parts = ScanResolver(catalogue).partsByCode(wanted);
    }
    if (parts.empty()) {
        Dialogs::message(window, u"선택한 품목이 데이터베이스에 없어 라벨을 인쇄하지 않았습니다."_s);
        return 0;
    }
    const std::vector<Label> labels = partLabels(parts, settings.locationLabels);
    // partLabels returns one label per part followed by the location labels, so the difference is
    // the location count: 3 parts in 2 distinct bins, with location labels on, give 5 labels and 2
    // here.
    const int locations = int(labels.size() - parts.size());
    QString what = u"라벨 "_s + QString::number(labels.size()) + u"장 (품목 "_s + QString::number(parts.size());
    if (locations > 0)
        what += u", 위치 "_s + QString::number(locations);
    what += u")"_s;
    const LabelGrid grid = labelGrid(settings);
    what += settings.layout == LabelSettings::Layout::Single
                ? u", 한 장에 하나씩 "_s
                : u", A4 한 장에 "_s + QString::number(grid.perPage()) + u"개씩 "_s;
    what += u"("_s + QString::number(settings.widthMm) + u" x "_s + QString::number(settings.heightMm) + u" mm)"_s;
    QString intro = what + u"을 인쇄합니다."_s;
    // The shortfall between codes asked for and parts found is added to the question as a count; 4
    // codes giving 3 parts report 1.
    if (int(parts.size()) < wanted.size())
        intro += u"\r\n데이터베이스에 없는 품목 "_s + QString::number(wanted.size() - int(parts.size())) +
                 u"개는 빠졌습니다."_s;

    // The buttons are indexed in order: 0 previews and prints, 1 cancels, 2 saves a PDF; any value
    // other than 0 and 2 ends with 0 at the test below.
    const int how = Dialogs::choice(window, intro, {u"미리보기·인쇄"_s, u"취소"_s, u"PDF 저장"_s}, DialogIcon::Question);
    if (how == 0) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(u"라벨"_s);
        printer.setFullPage(true);
        setLabelPage(printer, settings);
        // painted starts true and is ANDed with each pass of the callback, so a single failed
        // paint makes the result false even if a later pass succeeds.
        bool painted = true;
        const bool printed = Dialogs::printPreview(window, u"라벨 인쇄"_s, printer, [&](QPrinter& p) {
            WaitCursor wait;
            painted = paintLabels(p, labels, settings) && painted;
        });
        // False from printPreview counts as cancelled and returns 0 without a message.
        if (!printed)
            return 0;
        if (!painted) {
            Dialogs::message(window, u"라벨을 프린터로 보내지 못했습니다."_s);
            return 0;
        }
        return int(labels.size());
    }
    if (how != 2)
        return 0;
    SaveFileRequest request;
    request.title = u"라벨 PDF 저장"_s;
    request.fileName = u"라벨.pdf"_s;
    request.filter = u"PDF (*.pdf *.PDF)"_s;
    QString path = Dialogs::saveFileName(window, request);
    if (path.isEmpty())
        return 0;
    // A name typed without an extension gets ".pdf"; a name with any other suffix is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".pdf"_s;
    bool ok = false;
    {
        WaitCursor wait;
        ok = writeLabelsPdf(path, labels, settings);
    }
    if (!ok) {
        Dialogs::message(window, u"PDF 파일을 저장할 수 없습니다: "_s + path);
        return 0;
    }
    return int(labels.size());
}

} // namespace tarn::stock
