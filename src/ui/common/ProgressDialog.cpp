/*
 * LxProgress and LxWaitPanel each hold the wait cursor for their lifetime, since cursor overrides
 * stack and each constructor's set is matched by its destructor's restore. LxProgress opens a
 * window-modal progress dialog only when a step or pulse finds more than 400 ms gone. LxWaitPanel
 * paints a centred notice frame at once. Live panels sit in one shared list: a progress dialog
 * hides every panel in it when shown, and each panel removes itself when destroyed.
 */
#include "ProgressDialog.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QProgressDialog>
#include <QVBoxLayout>

namespace {
constexpr int kShowAfterMs = 400;

// The wait panels showing now. A progress window opening inside a panel's
// scope (a report's run that goes on to count its rows) takes over from it:
// two busy boxes over one window read as two jobs.
QList<QPointer<QWidget>>& waitPanels()
{
    static QList<QPointer<QWidget>> panels;
    return panels;
}
} // namespace

LxProgress::LxProgress(QWidget* parent, const QString& title, const QString& label, qint64 total)
    : m_parent(parent), m_title(title), m_label(label), m_total(total)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_clock.start();
}

LxProgress::~LxProgress()
{
    // m_dialog is a QPointer, so if the dialog is already gone this deletes a null pointer.
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

void LxProgress::showDialog(int maximum)
{
    m_dialog = new QProgressDialog(m_label, QStringLiteral("取消"), 0, maximum, m_parent);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(0);
    // Without this, reaching the maximum would reset and hide the dialog before the work ends.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumWidth(360);
    for (const QPointer<QWidget>& panel : waitPanels())
        if (panel)
            panel->hide();
    m_dialog->show();
}

bool LxProgress::step(qint64 done)
{
    if (!m_dialog && m_clock.elapsed() > kShowAfterMs)
        showDialog(1000);
    if (m_dialog) {
        if (m_total > 0)
            m_dialog->setValue(int(qMin<qint64>(1000, done * 1000 / m_total)));
        m_dialog->setLabelText(m_label + QStringLiteral("  已完成 %1 行").arg(done));
        QApplication::processEvents();
        if (m_dialog->wasCanceled())
            m_cancelled = true;
    }
    return !m_cancelled;
}

bool LxProgress::pulse()
{
    const qint64 now = m_clock.elapsed();
    // The first call always passes, because m_lastPulse starts at -1000.
    if (now - m_lastPulse < 40)
        return !m_cancelled;
    m_lastPulse = now;
    if (!m_dialog && now > kShowAfterMs)
        showDialog(0); // no end known: the bar runs to and fro
    if (m_dialog) {
        QApplication::processEvents();
        if (m_dialog->wasCanceled())
            m_cancelled = true;
    }
    return !m_cancelled;
}

LxWaitPanel::LxWaitPanel(QWidget* over)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Without a visible window only the cursor is set, and m_panel stays null.
    if (!over || !over->isVisible())
        return;
    auto* panel = new QFrame(over);
    panel->setObjectName(QStringLiteral("WaitPanel"));
    panel->setWindowTitle(QStringLiteral("下载数据"));
    panel->setStyleSheet(QStringLiteral("#WaitPanel { background: #FFFFF0; border: 1px solid #8FA3BF; }"));
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(24, 16, 24, 16);
    auto* label = new QLabel(QStringLiteral("正在从数据库读取数据...因使用环境因素，需少许时间，请稍后！ "), panel);
    lay->addWidget(label);
    panel->adjustSize();
    panel->move((over->width() - panel->width()) / 2, (over->height() - panel->height()) / 2);
    panel->raise();
    panel->show();
    // repaint paints the panel now instead of waiting for the event loop.
    panel->repaint();
    m_panel = panel;
    waitPanels().append(m_panel);
}

LxWaitPanel::~LxWaitPanel()
{
    waitPanels().removeAll(m_panel);
    delete m_panel;
    QApplication::restoreOverrideCursor();
}
