#pragma once
#include <QWidget>

class QTextBrowser;

// The help page inside the program: no browser needs to be installed, and
// the page's own links move within it. Links that leave the page (mail, the
// web site) go to the desktop. One window; opening it again brings it up.
class TfrmHelp : public QWidget {
    Q_OBJECT
public:
    // Shows `path` in the help window, made on first use. False, after a
    // warning naming the file, when the page is not there.
    static bool ShowPage(const QString& path);
    // The open help window, if any.
    static TfrmHelp* instance();

    QTextBrowser* browser = nullptr;

private:
    TfrmHelp();
};
