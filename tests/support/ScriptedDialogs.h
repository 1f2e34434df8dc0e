#pragma once

#include "platform/Desktop.h"
#include "platform/Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

namespace tarn::test {

// One box the program showed.
struct ShownDialog
{
    enum Kind { Message, Question, Input, SaveFile, OpenFile, Error, Print } kind;
    QString text;    // message / question / prompt, or the dialog title for file dialogs
    QString caption; // input caption; save dialog: the proposed file name; a choice: its answers joined by "|"
    DialogIcon icon = DialogIcon::Information;
    bool masked = false;
    QString initialDir;
    QString filter;
};

// Answers the program's dialogs from a script and records every one shown. A dialog with no scripted answer
// is answered No / Cancel and counted in unexpected(), so a test can fail on it.
class ScriptedDialogs final : public DialogHandler
{
public:
    ScriptedDialogs() { Dialogs::setHandler(this); }
    ~ScriptedDialogs() override { Dialogs::setHandler(nullptr); }

    void answerQuestion(bool yes) { m_questions.push_back(yes); }
    // The answer (its index) to the next question with answers of its own; with none scripted such a question
    // takes the next Yes/No answer (Yes the first answer, No the second).
    void answerChoice(int index) { m_choices.push_back(index); }
    void answerInput(std::optional<QString> text) { m_inputs.push_back(std::move(text)); }
    void answerSaveFile(const QString& path) { m_saveFiles.push_back(path); }
    void answerOpenFile(const QString& path) { m_openFiles.push_back(path); }
    // The next print preview is "printed" into this PDF file; an empty path closes the preview without printing.
    void answerPrint(const QString& pdfPath) { m_prints.push_back(pdfPath); }

    const QList<ShownDialog>& shown() const { return m_shown; }
    // Texts of every message, question and error box, in order.
    QStringList texts() const;
    QStringList messages() const;  // plain messages only
    QStringList errors() const;    // boxes shown by the handler guard
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int unexpected() const { return m_unexpected; }
    bool pendingAnswers() const;
    void clear();

    void message(QWidget* parent, const QString& text) override;
    bool question(QWidget* parent, const QString& text, DialogIcon icon) override;
    int choice(QWidget* parent, const QString& text, const QStringList& answers, DialogIcon icon) override;
    std::optional<QString> input(QWidget* parent, const QString& caption, const QString& prompt,
                                 const QString& defaultText, bool masked) override;
    QString saveFileName(QWidget* parent, const SaveFileRequest& request) override;
    QString openFileName(QWidget* parent, const OpenFileRequest& request) override;
    void error(QWidget* parent, const QString& text) override;
    bool printPreview(QWidget* parent, const QString& title, QPrinter& printer,
                      const std::function<void(QPrinter&)>& paint) override;

private:
    QList<ShownDialog> m_shown;
    std::deque<bool> m_questions;
    std::deque<int> m_choices;
    std::deque<std::optional<QString>> m_inputs;
    std::deque<QString> m_saveFiles;
    std::deque<QString> m_openFiles;
    std::deque<QString> m_prints;
    int m_unexpected = 0;
};

// Records what the program asked of the desktop instead of doing it.
class RecordingDesktop final : public DesktopHandler
{
public:
    RecordingDesktop() { Desktop::setHandler(this); }
    ~RecordingDesktop() override { Desktop::setHandler(nullptr); }

    struct Call
    {
        QString what; // "open", "show", "start"
        QString path;
        QStringList arguments;
    };
    QList<Call> calls;
    bool connected = true;  // what internetConnected() answers
    qint64 startResult = 4242; // the "process id" startProgram() returns

    bool openFile(const QString& path) override
    {
        calls.append({QStringLiteral("open"), path, {}});
        return true;
    }
    bool showInFileManager(const QString& path) override
    {
        calls.append({QStringLiteral("show"), path, {}});
        return true;
    }
    qint64 startProgram(const QString& program, const QStringList& arguments) override
    {
        calls.append({QStringLiteral("start"), program, arguments});
        return startResult;
    }
    bool internetConnected() override { return connected; }
};

} // namespace tarn::test
