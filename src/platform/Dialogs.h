#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPrinter;
class QWidget;

namespace tarn {

enum class DialogIcon { Information, Warning, Question, Error };

struct SaveFileRequest
{
    QString title;
    QString initialDir;
    QString fileName;
    QString filter;          // Qt filter text, e.g. "Valid Files (*.XLSX *.xlsx)"
    bool overwritePrompt = true;
};

struct OpenFileRequest
{
    QString title;
    QString initialDir;
    QString filter;
};

// Where message boxes, input boxes and file dialogs come from. The program uses the desktop's dialogs; the
// test kit installs a scripted handler that records every text and answers from a queue, so no test ever
// blocks on a modal box.
class DialogHandler
{
public:
    virtual ~DialogHandler() = default;
    // A plain message at the default position (ShowMessage).
    virtual void message(QWidget* parent, const QString& text) = 0;
    // A Yes/No question placed at the window's left + 300, top + 100. True for Yes.
    virtual bool question(QWidget* parent, const QString& text, DialogIcon icon) = 0;
    // A question with answers of the caller's own (buttons in the given order, the first the default), placed as
    // a Yes/No question is. The index of the answer; closing the box gives 1, the second answer (the caller's
    // "No"). A handler that knows no such box asks the Yes/No question instead (Yes 0, No 1).
    virtual int choice(QWidget* parent, const QString& text, const QStringList& answers, DialogIcon icon)
    {
        (void)answers;
        return question(parent, text, icon) ? 0 : 1;
    }
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                         const QString& defaultText, bool masked) = 0;
    // Empty when cancelled.
    virtual QString saveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
    virtual QString openFileName(QWidget* parent, const OpenFileRequest& request) = 0;
    // The error box the guard shows for an exception that reached an event handler.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // A print preview of what `paint` draws on `printer` (its page set up by the caller), from which the user
    // prints. True when it was printed.
    virtual bool printPreview(QWidget* parent, const QString& title, QPrinter& printer,
                              const std::function<void(QPrinter&)>& paint);
};

class Dialogs
{
public:
    // The title of every message and question box: the program's name in full.
    static const QString kProgramName;

    static void message(QWidget* parent, const QString& text);
    static bool question(QWidget* parent, const QString& text, DialogIcon icon = DialogIcon::Warning);
    static int choice(QWidget* parent, const QString& text, const QStringList& answers,
                      DialogIcon icon = DialogIcon::Warning);
    static std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                        const QString& defaultText = {}, bool masked = false);
    // InputBox semantics: Cancel gives the default text.
    static QString inputBox(QWidget* parent, const QString& caption, const QString& prompt,
                            const QString& defaultText = {}, bool masked = false);
    static QString saveFileName(QWidget* parent, const SaveFileRequest& request);
    static QString openFileName(QWidget* parent, const OpenFileRequest& request);
    static void error(QWidget* parent, const QString& text);
    static bool printPreview(QWidget* parent, const QString& title, QPrinter& printer,
                             const std::function<void(QPrinter&)>& paint);

    // Installs a handler (not owned); nullptr restores the desktop dialogs.
    static void setHandler(DialogHandler* handler);
    static DialogHandler& handler();
};

} // namespace tarn
