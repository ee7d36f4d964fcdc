/*
 * Keeps one installable Prompt pointer, with a QtPrompt as fallback. QtPrompt is built on Qt's
 * message, input and file dialogs, with Chinese button texts and the active window as parent.
 * ShowInfo, ShowWarning, ShowError, AskQuestion and AskYesNoCancel all go through
 * Prompt::current(), so whichever prompt is installed at call time answers them. File filters in
 * the "description|pattern" form become Qt's "description (patterns)" form before a file dialog
 * opens.
 */
#include "Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

namespace {
QtPrompt g_qtPrompt;
// Not owned; nullptr selects g_qtPrompt.
Prompt* g_current = nullptr;

QWidget* dialogParent()
{
    // Null when no window of the application is active; the dialogs then open as top-level
    // windows.
    return QApplication::activeWindow();
}
} // namespace

Prompt& Prompt::current()
{
    return g_current ? *g_current : g_qtPrompt;
}

Prompt* Prompt::install(Prompt* prompt)
{
    Prompt* old = g_current;
    g_current = prompt;
    return old;
}

void QtPrompt::message(Icon icon, const QString& caption, const QString& text)
{
    QMessageBox::Icon qi = QMessageBox::Information;
    if (icon == Icon::Warning)
        qi = QMessageBox::Warning;
    else if (icon == Icon::Error)
        qi = QMessageBox::Critical;
    else if (icon == Icon::Question)
        qi = QMessageBox::Question;
    QMessageBox box(qi, caption, text, QMessageBox::Ok, dialogParent());
    // The standard button is relabelled after the box has created it.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool QtPrompt::question(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Prompt::Reply QtPrompt::questionWithCancel(const QString& caption, const QString& text)
{
    QMessageBox box(
        QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape and closing the window give Cancel, and any result other than Yes or No also maps to
    // Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    const int r = box.exec();
    return r == QMessageBox::Yes ? Reply::Yes : r == QMessageBox::No ? Reply::No : Reply::Cancel;
}

namespace {
bool runInputBox(const QString& caption, const QString& label, QString& value, QLineEdit::EchoMode echo)
{
    QInputDialog dlg(dialogParent());
    dlg.setTextEchoMode(echo);
    dlg.setWindowTitle(caption);
    dlg.setLabelText(label);
    dlg.setTextValue(value);
    dlg.setOkButtonText(QStringLiteral("确定"));
    dlg.setCancelButtonText(QStringLiteral("取消"));
    // On cancel, `value` keeps the caller's default.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    value = dlg.textValue();
    return true;
}
} // namespace

bool QtPrompt::inputText(const QString& caption, const QString& label, QString& value)
{
    return runInputBox(caption, label, value, QLineEdit::Normal);
}

bool QtPrompt::inputPassword(const QString& caption, const QString& label, QString& value)
{
    return runInputBox(caption, label, value, QLineEdit::Password);
}

QString QtPrompt::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken two at a time, so "Excel|*.xlsx;*.xls|All|*.*" gives "Excel (*.xlsx
    // *.xls);;All (*.*)". A trailing part without a partner is dropped. A string with no '|' is
    // returned unchanged.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))
                + QLatin1Char(')');
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

QString QtPrompt::openFileName(const QString& caption, const QString& dir, const QString& filter)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, dir, qtFilter(filter));
}

QString QtPrompt::saveFileName(const QString& caption, const QString& dir, const QString& filter)
{
    // The dialog asks nothing about overwriting an existing file; that is left to the caller.
    return QFileDialog::getSaveFileName(
        dialogParent(), caption, dir, qtFilter(filter), nullptr, QFileDialog::DontConfirmOverwrite);
}

int QtPrompt::exec(QDialog* dialog)
{
    // Only runs the dialog; the caller keeps ownership of it.
    return dialog->exec();
}

bool QtPrompt::openUrl(const QString& url)
{
    // fromUserInput accepts plain file paths as well as web addresses.
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

void ShowInfo(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Information, kCaptionInfo, text);
}

void ShowWarning(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Warning, kCaptionWarning, text);
}

void ShowError(const QString& text)
{
    Prompt::current().message(Prompt::Icon::Error, kCaptionError, text);
}

bool AskQuestion(const QString& text)
{
    return Prompt::current().question(kCaptionQuestion, text);
}

Prompt::Reply AskYesNoCancel(const QString& text)
{
    return Prompt::current().questionWithCancel(kCaptionQuestion, text);
}
