#pragma once
#include "common/Prompt.h"

#include <QList>
#include <QStringList>
#include <functional>

// A Prompt for tests: answers come from a queue the test fills beforehand,
// and every message, question, input box and dialog shown is recorded.
// Installs itself on construction and restores the previous prompt after.
class ScriptedPrompt : public Prompt {
public:
    struct Shown {
        Icon icon;
        QString caption;
        QString text;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // The script, consumed in order of use.
    ScriptedPrompt& yes();
    ScriptedPrompt& no();
    ScriptedPrompt& cancel(); // 取消 of a 是/否/取消 question
    ScriptedPrompt& input(const QString& text); // answers an input box with OK
    ScriptedPrompt& cancelInput();
    ScriptedPrompt& file(const QString& path); // an empty path cancels
    // The next modal dialog is handed to `handler`, which may fill it in; its
    // return value is the dialog's result code.
    ScriptedPrompt& dialog(std::function<int(QDialog*)> handler);

    // What was shown, in order (questions and input boxes included).
    QList<Shown> shown;
    QStringList openedUrls;
    bool opens = true; // what openUrl answers: false as on a desktop without a program for the file
    struct FileDialog {
        QString caption;
        QString dir; // the folder or proposed file the dialog starts at
        QString filter;
    };
    QList<FileDialog> fileDialogs;
    QStringList dialogsRun; // objectNames of dialogs passed to exec()
    // Anything asked for that the script had no answer for, or the wrong kind.
    QStringList problems;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    QStringList texts() const;
    bool pending() const { return !m_answers.isEmpty(); }

    void message(Icon icon, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    Reply questionWithCancel(const QString& caption, const QString& text) override;
    bool inputText(const QString& caption, const QString& label, QString& value) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    int exec(QDialog* dialog) override;
    bool openUrl(const QString& url) override;

private:
    enum class Kind { Question, Input, File, Dialog };
    struct Answer {
        Kind kind;
        bool yes = false;
        QString text;
        bool ok = true;
        std::function<int(QDialog*)> handler;
    };
    bool take(Kind kind, const QString& what, Answer& out);

    QList<Answer> m_answers;
    Prompt* m_previous = nullptr;
};
