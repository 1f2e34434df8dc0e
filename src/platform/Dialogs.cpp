/*
 * Supplies the desktop DialogHandler built from Qt message boxes, input dialogs and file dialogs,
 * and routes every static Dialogs call through handler(), which prefers an installed handler over
 * the built-in one. Each message, question, choice and error box is titled kProgramName and blocks
 * in exec until answered.
 */
#include "platform/Dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QWidget>

namespace tarn {

const QString Dialogs::kProgramName = QStringLiteral("TARN 자재 관리 프로그램");

namespace {

class DesktopDialogs final : public DialogHandler
{
public:
    void message(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, Dialogs::kProgramName, text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool question(QWidget* parent, const QString& text, DialogIcon icon) override
    {
        QMessageBox box(toQt(icon), Dialogs::kProgramName, text, QMessageBox::Yes | QMessageBox::No, parent);
        if (parent) {
            QWidget* top = parent->window();
            // Offsets are from the parent's top-level window in screen coordinates: a window at
            // (100, 50) puts the box's corner at (400, 150); without a parent Qt places the box.
            box.move(top->geometry().left() + 300, top->geometry().top() + 100);
        }
        return box.exec() == QMessageBox::Yes;
    }

    int choice(QWidget* parent, const QString& text, const QStringList& answers, DialogIcon icon) override
    {
        QMessageBox box(toQt(icon), Dialogs::kProgramName, text, QMessageBox::NoButton, parent);
        QList<QAbstractButton*> buttons;
        // Roles follow position: the first answer gets the Yes role, the second the No role, any
        // others the Action role.
        for (qsizetype i = 0; i < answers.size(); ++i)
            buttons << box.addButton(answers[i], i == 0   ? QMessageBox::YesRole
                                                 : i == 1 ? QMessageBox::NoRole
                                                          : QMessageBox::ActionRole);
        // The first answer becomes the default button, matching the handler's contract.
        if (!buttons.isEmpty())
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons.first()));
        // Escape chooses the second answer, the caller's "No".
        if (buttons.size() > 1)
            box.setEscapeButton(buttons[1]);
        if (parent) {
            QWidget* top = parent->window();
            box.move(top->geometry().left() + 300, top->geometry().top() + 100);
        }
        box.exec();
        // A box closed without a button click yields a null clickedButton, indexOf then gives -1,
        // and the answer is 1.
        const qsizetype at = buttons.indexOf(box.clickedButton());
        return at >= 0 ? int(at) : 1;
    }

    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& defaultText, bool masked) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, prompt,
                                                   masked ? QLineEdit::Password : QLineEdit::Normal, defaultText,
                                                   &ok);
        // ok separates Cancel from an accepted empty entry, which comes back as an empty string.
        if (!ok)
            return std::nullopt;
        return text;
    }

    QString saveFileName(QWidget* parent, const SaveFileRequest& r) override
    {
        QFileDialog::Options options;
        // Qt asks before overwriting by default; the confirmation is only switched off on request.
        if (!r.overwritePrompt)
            options |= QFileDialog::DontConfirmOverwrite;
        // Start path is the directory alone, the file name alone when there is no directory, or
        // both joined with a slash: "out" and "a.xlsx" give "out/a.xlsx".
        QString start = r.initialDir;
        if (!r.fileName.isEmpty())
            start = r.initialDir.isEmpty() ? r.fileName : r.initialDir + QLatin1Char('/') + r.fileName;
        return QFileDialog::getSaveFileName(parent, r.title, start, r.filter, nullptr, options);
    }

    QString openFileName(QWidget* parent, const OpenFileRequest& r) override
    {
        return QFileDialog::getOpenFileName(parent, r.title, r.initialDir, r.filter);
    }

    void error(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, Dialogs::kProgramName, text, QMessageBox::Ok, parent);
        box.exec();
    }

private:
    // Error maps to Qt's Critical icon; the return after the switch covers values outside the
    // enum.
    static QMessageBox::Icon toQt(DialogIcon icon)
    {
        switch (icon) {
        case DialogIcon::Information: return QMessageBox::Information;
        case DialogIcon::Warning: return QMessageBox::Warning;
        case DialogIcon::Question: return QMessageBox::Question;
        case DialogIcon::Error: return QMessageBox::Critical;
        }
        return QMessageBox::NoIcon;
    }
};

DesktopDialogs g_desktop;
// Not owned; setHandler stores it as given and nullptr restores the desktop dialogs.
DialogHandler* g_handler = nullptr;

} // namespace

DialogHandler& Dialogs::handler()
{
    if (g_handler)
        return *g_handler;
    return g_desktop;
}
void Dialogs::setHandler(DialogHandler* h) { g_handler = h; }

void Dialogs::message(QWidget* parent, const QString& text) { handler().message(parent, text); }
bool Dialogs::question(QWidget* parent, const QString& text, DialogIcon icon)
{
    return handler().question(parent, text, icon);
}
int Dialogs::choice(QWidget* parent, const QString& text, const QStringList& answers, DialogIcon icon)
{
    return handler().choice(parent, text, answers, icon);
}
std::optional<QString> Dialogs::input(QWidget* parent, const QString& caption, const QString& prompt,
                                      const QString& defaultText, bool masked)
{
    return handler().input(parent, caption, prompt, defaultText, masked);
}
QString Dialogs::inputBox(QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText,
                          bool masked)
{
    // Cancel and accepting the default text both return the default, so callers cannot tell them
    // apart.
    return input(parent, caption, prompt, defaultText, masked).value_or(defaultText);
}
QString Dialogs::saveFileName(QWidget* parent, const SaveFileRequest& r) { return handler().saveFileName(parent, r); }
QString Dialogs::openFileName(QWidget* parent, const OpenFileRequest& r) { return handler().openFileName(parent, r); }
void Dialogs::error(QWidget* parent, const QString& text) { handler().error(parent, text); }

// Base-class default shared by every handler that does not override it. The lambda holds paint by
// reference, which stays valid because exec does not return until the dialog closes;
// paintRequested may fire more than once, running paint again each time.
bool DialogHandler::printPreview(QWidget* parent, const QString& title, QPrinter& printer,
                                 const std::function<void(QPrinter&)>& paint)
{
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&paint](QPrinter* p) { paint(*p); });
    // The result is whether the preview ended accepted rather than closed.
    return preview.exec() == QDialog::Accepted;
}

bool Dialogs::printPreview(QWidget* parent, const QString& title, QPrinter& printer,
                           const std::function<void(QPrinter&)>& paint)
{
    return handler().printPreview(parent, title, printer, paint);
}

} // namespace tarn
