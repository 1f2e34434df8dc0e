/*
 * Implements the scripted dialog handler. Each override first appends a ShownDialog record, then
 * takes the front of its own answer queue. When that queue is empty it counts the dialog in
 * m_unexpected and returns the negative answer: false, nullopt, an empty path, or index 1. Answers
 * are used in the order they were scripted, and the query methods filter m_shown by kind.
 */
#include "ScriptedDialogs.h"

#include <QPrinter>

namespace tarn::test {

QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    // Input, file and print dialogs are left out; only message, question and error boxes count.
    for (const ShownDialog& d : m_shown)
        if (d.kind == ShownDialog::Message || d.kind == ShownDialog::Question || d.kind == ShownDialog::Error)
            out << d.text;
    return out;
}

QStringList ScriptedDialogs::messages() const
{
    QStringList out;
    for (const ShownDialog& d : m_shown)
        if (d.kind == ShownDialog::Message)
            out << d.text;
    return out;
}

QStringList ScriptedDialogs::errors() const
{
    QStringList out;
    for (const ShownDialog& d : m_shown)
        if (d.kind == ShownDialog::Error)
            out << d.text;
    return out;
}

bool ScriptedDialogs::pendingAnswers() const
{
    // This is true while any scripted answer is unused, so a test can check that every answer it
    // scripted was asked for.
    return !m_questions.empty() || !m_choices.empty() || !m_inputs.empty() || !m_saveFiles.empty() ||
           !m_openFiles.empty() || !m_prints.empty();
}

// The handler registration is not touched; only the records, the queues and the counter are reset.
void ScriptedDialogs::clear()
{
    m_shown.clear();
    m_questions.clear();
    m_choices.clear();
    m_inputs.clear();
    m_saveFiles.clear();
    m_openFiles.clear();
    m_prints.clear();
    m_unexpected = 0;
}

void ScriptedDialogs::message(QWidget*, const QString& text)
{
    // A message needs no answer, so it is never counted as unexpected.
    m_shown.append({ShownDialog::Message, text, {}, DialogIcon::Information, false, {}, {}});
}

bool ScriptedDialogs::question(QWidget*, const QString& text, DialogIcon icon)
{
    // The dialog is recorded before the queue is checked, so unanswered questions still appear in
    // shown().
    m_shown.append({ShownDialog::Question, text, {}, icon, false, {}, {}});
    if (m_questions.empty()) {
        ++m_unexpected;
        return false;
    }
    const bool yes = m_questions.front();
    m_questions.pop_front();
    return yes;
}

int ScriptedDialogs::choice(QWidget*, const QString& text, const QStringList& answers, DialogIcon icon)
{
    // The answer labels go into caption joined by '|', for example "Save|Discard|Cancel".
    m_shown.append({ShownDialog::Question, text, answers.join(u'|'), icon, false, {}, {}});
    if (!m_choices.empty()) {
        const int index = m_choices.front();
        m_choices.pop_front();
        return index;
    }
    // With no choice scripted, a Yes/No answer is used instead: answerQuestion(false) makes this
    // return 1.
    if (!m_questions.empty()) {
        const bool yes = m_questions.front();
        m_questions.pop_front();
        return yes ? 0 : 1;
    }
    ++m_unexpected;
    // Index 1 is the second answer, the one a No maps to.
    return 1;
}

std::optional<QString> ScriptedDialogs::input(QWidget*, const QString& caption, const QString& prompt,
                                              const QString&, bool masked)
{
    m_shown.append({ShownDialog::Input, prompt, caption, DialogIcon::Information, masked, {}, {}});
    if (m_inputs.empty()) {
        ++m_unexpected;
        return std::nullopt;
    }
    // A scripted nullopt acts as Cancel. Unlike an empty queue, it is not counted as unexpected.
    const bool given = m_inputs.front().has_value();
    const QString text = given ? *m_inputs.front() : QString();
    m_inputs.pop_front();
    return given ? std::optional<QString>(text) : std::nullopt;
}

QString ScriptedDialogs::saveFileName(QWidget*, const SaveFileRequest& r)
{
    // The proposed file name is kept in caption, and the initial folder and filter are recorded as
    // well.
    m_shown.append({ShownDialog::SaveFile, r.title, r.fileName, DialogIcon::Information, false, r.initialDir, r.filter});
    if (m_saveFiles.empty()) {
        ++m_unexpected;
        return {};
    }
    const QString path = m_saveFiles.front();
    m_saveFiles.pop_front();
    return path;
}

bool ScriptedDialogs::printPreview(QWidget*, const QString& title, QPrinter& printer,
                                   const std::function<void(QPrinter&)>& paint)
{
    m_shown.append({ShownDialog::Print, title, QString(), DialogIcon::Information, false, QString(), QString()});
    if (m_prints.empty()) {
        ++m_unexpected;
        return false;
    }
    const QString path = m_prints.front();
    m_prints.pop_front();
    // An empty scripted path closes the preview without calling paint, and it is not counted as
    // unexpected.
    if (path.isEmpty())
        return false;
    // What the printer would have received, as a file the test can look at.
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Printing goes to a PDF file so the test can inspect what paint drew.
    printer.setOutputFileName(path);
    paint(printer);
    return true;
}

QString ScriptedDialogs::openFileName(QWidget*, const OpenFileRequest& r)
{
    m_shown.append({ShownDialog::OpenFile, r.title, {}, DialogIcon::Information, false, r.initialDir, r.filter});
    if (m_openFiles.empty()) {
        ++m_unexpected;
        return {};
    }
    const QString path = m_openFiles.front();
    m_openFiles.pop_front();
    return path;
}

void ScriptedDialogs::error(QWidget*, const QString& text)
{
    m_shown.append({ShownDialog::Error, text, {}, DialogIcon::Error, false, {}, {}});
}

} // namespace tarn::test
