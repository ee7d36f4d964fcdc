/*
 * A frameless, application-modal panel holding one wrapped label. showBusy centres and paints the
 * panel and sets the wait cursor, and hideBusy hides it and restores the cursor. The destructor
 * calls hideBusy, so destroying a shown panel never leaves the wait cursor behind.
 */
#include "TfrmProcess.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

TfrmProcess::TfrmProcess(const QString& text, QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmProcess"));
    setWindowModality(Qt::ApplicationModal);
    setStyleSheet(QStringLiteral("#frmProcess { background: #FFFFFF; border: 2px solid #5B98DD; }"));
    lbText = new QLabel(text, this);
    lbText->setObjectName(QStringLiteral("lbText"));
    lbText->setWordWrap(true);
    lbText->setStyleSheet(QStringLiteral("color:#144ABA; font-size:14px;"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(lbText);
    setFixedWidth(420);
    setAttribute(Qt::WA_StyledBackground);
}

TfrmProcess::~TfrmProcess()
{
    hideBusy();
}

void TfrmProcess::showBusy()
{
    // Sizes to the text first, so the centring below uses the final height.
    adjustSize();
    const QWidget* over = QApplication::activeWindow();
    const QRect area = over
        ? over->frameGeometry()
        : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - rect().center());
    show();
    raise();
    // m_busy makes repeated calls push the override cursor only once, matching the single restore
    // in hideBusy.
    if (!m_busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busy = true;
    }
    // Paints the panel at once while keeping clicks and keys away from the busy window.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmProcess::hideBusy()
{
    hide();
    if (m_busy) {
        QApplication::restoreOverrideCursor();
        m_busy = false;
    }
}
