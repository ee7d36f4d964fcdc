#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Wait cursor and, when the work takes longer than a moment, a progress
// window with a cancel button, for the duration of one scope.
//
//   LxProgress progress(this, "导出EXCEL文件", "正在导出数据...", rowCount);
//   for (...) if (!progress.step(done)) break; // cancelled
class LxProgress {
public:
    LxProgress(QWidget* parent, const QString& title, const QString& label, qint64 total = 0);
    ~LxProgress();
    LxProgress(const LxProgress&) = delete;
    LxProgress& operator=(const LxProgress&) = delete;

    // Reports the work done so far and lets the window repaint; false once
    // the operator has cancelled.
    bool step(qint64 done);
    // The same for work that cannot count its rows (one long statement): the
    // window shows that work goes on; cheap to call often, it looks at the
    // window only every few dozen milliseconds.
    bool pulse();
    bool cancelled() const { return m_cancelled; }

private:
    void showDialog(int maximum);

    QWidget* m_parent;
    QString m_title, m_label;
    qint64 m_total;
    QElapsedTimer m_clock;
    qint64 m_lastPulse = -1000;
    QPointer<QProgressDialog> m_dialog;
    bool m_cancelled = false;
};

// The wait panel shown while a list reads its data: a small box over the
// window with the text "正在从数据库读取数据...因使用环境因素，需少许时间，请稍后！ ",
// painted at once, and the wait cursor; both go when the scope ends. A
// progress window opening meanwhile replaces the panel: one busy box at a time.
class LxWaitPanel {
public:
    explicit LxWaitPanel(QWidget* over);
    ~LxWaitPanel();
    LxWaitPanel(const LxWaitPanel&) = delete;
    LxWaitPanel& operator=(const LxWaitPanel&) = delete;

private:
    QPointer<QWidget> m_panel;
};
