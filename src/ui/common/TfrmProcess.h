#pragma once
#include <QWidget>

class QLabel;

// The borderless "please wait" panel shown over the program while long work
// runs on the user-interface thread; shows the busy cursor meanwhile.
class TfrmProcess : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProcess(const QString& text, QWidget* parent = nullptr);
    ~TfrmProcess() override;

    // Shows the panel centred on the active window and paints it at once.
    void showBusy();
    void hideBusy();

    QLabel* lbText = nullptr;

private:
    bool m_busy = false;
};
