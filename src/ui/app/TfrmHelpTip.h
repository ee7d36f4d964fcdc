#pragma once
#include <QDialog>

class QCheckBox;
class QPushButton;

// The quick-start offer shown once at start while HelpTip is 0.
class TfrmHelpTip : public QDialog {
    Q_OBJECT
public:
    explicit TfrmHelpTip(QWidget* parent = nullptr);

    QCheckBox* btnTip = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnGo = nullptr;

public slots:
    void btnCloseClick();
    void btnGoClick();

private:
    void saveHelpTip(int value);
};
