/*
 * Shows local HTML help in a single window, reached through the function-static QPointer from
 * current(). ShowPage creates the window when there is none, loads the page and brings the window
 * forward. The window deletes itself on close, which clears the pointer, so the next ShowPage
 * builds a new one.
 */
#include "TfrmHelp.h"

#include "common/Prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// The QPointer clears itself when the window is destroyed, so a closed window is never reused.
QPointer<TfrmHelp>& current()
{
    static QPointer<TfrmHelp> window;
    return window;
}
} // namespace

TfrmHelp::TfrmHelp()
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("岚序进销存精简版帮助"));
    // Without this, a closed window would stay alive and current() would keep returning it.
    setAttribute(Qt::WA_DeleteOnClose);
    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setAccessibleName(QStringLiteral("帮助内容"));
    // The page's anchors move within it; anything else leaves for the desktop.
    browser->setOpenLinks(false);
    // The link is resolved against the current page. When it differs only by fragment, the view
    // scrolls there; for example "#backup" in Help.html scrolls to "backup". Any other link goes
    // to Prompt::openUrl, with a warning if it fails.
    connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QUrl page = browser->source();
        const QUrl target = page.resolved(url);
        if (target.adjusted(QUrl::RemoveFragment) == page.adjusted(QUrl::RemoveFragment)) {
            browser->scrollToAnchor(target.fragment());
            return;
        }
        if (!Prompt::current().openUrl(target.toString(QUrl::FullyEncoded)))
            ShowWarning(QStringLiteral("无法打开链接：") + target.toDisplayString());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // With a screen, the size is min(900, 3/4 of the width) by 4/5 of the height, so 1920×1040
    // gives 900×832. Without one, it is 900×700.
    const QRect screen
        = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect();
    resize(screen.isValid() ? QSize(qMin(900, screen.width() * 3 / 4), screen.height() * 4 / 5) : QSize(900, 700));
}

TfrmHelp* TfrmHelp::instance()
{
    return current().data();
}

bool TfrmHelp::ShowPage(const QString& path)
{
    // A missing file is only warned about; no window is created.
    if (!QFileInfo::exists(path)) {
        ShowWarning(QStringLiteral("帮助文件不存在：") + QDir::toNativeSeparators(path));
        return false;
    }
    if (!current())
        current() = new TfrmHelp();
    TfrmHelp* w = current();
    // A window that is already open loads the new page, then is raised and activated.
    w->browser->setSource(QUrl::fromLocalFile(path));
    w->show();
    w->raise();
    w->activateWindow();
    return true;
}
