#pragma once
#include <QDialog>

class QPushButton;
class QRadioButton;
class QTableWidget;

// "系统初始化\清除所有系统数据": the operator ticks the tables to empty and
// starts the run; each table's result shows in its row.
class TfrmInitSys : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInitSys(QWidget* parent = nullptr);

    QTableWidget* lstView = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr;
    QPushButton *btnYes = nullptr, *btnClose = nullptr;

public slots:
    void btnYesClick();

private:
    void tickAll(bool ticked);
};
