/*
 * Implements the test prompt declared in the header: the builder calls queue answers, and each
 * override records what it was asked, then takes the front answer only when its kind matches. An
 * empty queue or a mismatched kind adds a line to problems and yields the refusing value (false,
 * Cancel, an empty string or Rejected), leaving the queue as it was. The constructor installs this
 * object as the prompt and the destructor reinstalls whatever install returned, so nested
 * instances must end in reverse order of creation.
 */
#include "ScriptedPrompt.h"

#include <QDialog>

ScriptedPrompt::ScriptedPrompt()
{
    // The prompt that install hands back is kept so the destructor can put it back.
    m_previous = Prompt::install(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    Prompt::install(m_previous);
}

ScriptedPrompt& ScriptedPrompt::yes()
{
    m_answers.append({Kind::Question, true, {}, true, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::no()
{
    m_answers.append({Kind::Question, false, {}, true, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::cancel()
{
    // ok false marks the cancel; question() treats it as a scripting mistake, since a plain yes/no
    // box has no 取消.
    m_answers.append({Kind::Question, false, {}, false, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::input(const QString& text)
{
    m_answers.append({Kind::Input, false, text, true, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::cancelInput()
{
    m_answers.append({Kind::Input, false, {}, false, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::file(const QString& path)
{
    // An empty path comes back from openFileName or saveFileName as an empty string, which callers
    // read as a cancelled dialog.
    m_answers.append({Kind::File, false, path, true, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::dialog(std::function<int(QDialog*)> handler)
{
    m_answers.append({Kind::Dialog, false, {}, true, std::move(handler)});
    return *this;
}

QStringList ScriptedPrompt::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

bool ScriptedPrompt::take(Kind kind, const QString& what, Answer& out)
{
    // The mismatched answer is not taken, so it still heads the queue for the next call.
    if (m_answers.isEmpty() || m_answers.first().kind != kind) {
        problems << QStringLiteral("no scripted answer for: ") + what;
        return false;
    }
    out = m_answers.takeFirst();
    return true;
}

void ScriptedPrompt::message(Icon icon, const QString& caption, const QString& text)
{
    shown.append({icon, caption, text});
}

bool ScriptedPrompt::question(const QString& caption, const QString& text)
{
    shown.append({Icon::Question, caption, text});
    Answer a;
    if (!take(Kind::Question, text, a))
        return false;
    // The call still answers no (yes is false for a cancel), but the test can see the mistake in
    // problems.
    if (!a.ok)
        problems << QStringLiteral("取消 scripted for a question without it: ") + text;
    return a.yes;
}

Prompt::Reply ScriptedPrompt::questionWithCancel(const QString& caption, const QString& text)
{
    shown.append({Icon::Question, caption, text});
    Answer a;
    if (!take(Kind::Question, text, a))
        return Reply::Cancel;
    // cancel() gives Cancel, no() gives No and yes() gives Yes.
    return !a.ok ? Reply::Cancel : a.yes ? Reply::Yes : Reply::No;
}

bool ScriptedPrompt::inputText(const QString& caption, const QString& label, QString& value)
{
    shown.append({Icon::Question, caption, label});
    Answer a;
    // On a cancelled or missing answer, value is left as the caller passed it.
    if (!take(Kind::Input, label, a) || !a.ok)
        return false;
    value = a.text;
    return true;
}

QString ScriptedPrompt::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    fileDialogs.append({caption, dir, filter});
    Answer a;
    return take(Kind::File, caption, a) ? a.text : QString();
}

QString ScriptedPrompt::saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    fileDialogs.append({caption, dir, filter});
    Answer a;
    return take(Kind::File, caption, a) ? a.text : QString();
}

int ScriptedPrompt::exec(QDialog* dialog)
{
    dialogsRun << dialog->objectName();
    Answer a;
    if (!take(Kind::Dialog, dialog->objectName(), a))
        return QDialog::Rejected;
    // A dialog answer without a handler counts as the dialog being rejected.
    return a.handler ? a.handler(dialog) : QDialog::Rejected;
}

bool ScriptedPrompt::openUrl(const QString& url)
{
    openedUrls << url;
    // Set opens to false to mimic a desktop with no program for the file.
    return opens;
}
