#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// The about box with the program's version from the build.
class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* lbl1 = nullptr;
    QPushButton* btnOK = nullptr;
};
