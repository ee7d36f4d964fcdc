#pragma once
#include <QString>

class QDialog;
class QWidget;

// Every message box, input box, file dialog and modal dialog of the program
// goes through the current Prompt. The program installs QtPrompt, which
// shows real dialogs; tests install a scripted one that answers from a queue
// and records what was shown.
class Prompt {
public:
    enum class Icon { Information, Warning, Error, Question };
    enum class Reply { Yes, No, Cancel };

    virtual ~Prompt() = default;

    virtual void message(Icon icon, const QString& caption, const QString& text) = 0;
    // Yes/No question; true on Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // 是/否/取消 question, for "save the changes?" on closing, where 取消
    // keeps the window open. A prompt without its own asks Yes/No.
    virtual Reply questionWithCancel(const QString& caption, const QString& text)
    {
        return question(caption, text) ? Reply::Yes : Reply::No;
    }
    // Input box; false when cancelled. `value` holds the default on entry.
    virtual bool inputText(const QString& caption, const QString& label, QString& value) = 0;
    // The same with the typed characters masked (passwords).
    virtual bool inputPassword(const QString& caption, const QString& label, QString& value)
    {
        return inputText(caption, label, value);
    }
    // File dialogs; empty when cancelled. `filter` uses "描述|*.ext" pairs.
    virtual QString openFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFileName(const QString& caption, const QString& dir, const QString& filter) = 0;
    // Runs a modal dialog the caller made and returns its result code.
    virtual int exec(QDialog* dialog) = 0;
    // Opens a document or address with the desktop's default program.
    virtual bool openUrl(const QString& url) = 0;

    static Prompt& current();
    // Installs `prompt` (not owned) and returns the previous one; nullptr
    // goes back to the real dialogs.
    static Prompt* install(Prompt* prompt);
};

// The real dialogs.
class QtPrompt : public Prompt {
public:
    void message(Icon icon, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    Reply questionWithCancel(const QString& caption, const QString& text) override;
    bool inputText(const QString& caption, const QString& label, QString& value) override;
    bool inputPassword(const QString& caption, const QString& label, QString& value) override;
    QString openFileName(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& dir, const QString& filter) override;
    int exec(QDialog* dialog) override;
    bool openUrl(const QString& url) override;

    // "Excel文件类型|*.xlsx" -> "Excel文件类型 (*.xlsx)".
    static QString qtFilter(const QString& filter);
};

// The four message boxes with their fixed captions.
void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
bool AskQuestion(const QString& text);
// The question with 是, 否 and 取消 (caption "系统询问").
Prompt::Reply AskYesNoCancel(const QString& text);

inline const QString kCaptionInfo = QStringLiteral("友情提示");
inline const QString kCaptionWarning = QStringLiteral("系统警告");
inline const QString kCaptionError = QStringLiteral("错误提示");
inline const QString kCaptionQuestion = QStringLiteral("系统询问");
