#pragma once
#include "forms/TfrmBase.h"

class DBGridEh;
class QLabel;
class QPushButton;

// The pick of one business bill for a collection or payment line: the
// posted open trade bills of one trading unit, returns negated. The caller
// sets FType ("IN" purchases, "OUT" sales) and FCode (the unit), runs
// ShowModal and reads GetBillCode (empty when nothing was chosen). It runs
// through Prompt::current().exec, so a test can script the pick.
class TfrmSelectBill : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectBill(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnClose = nullptr;
    DBGridEh* DBGrid = nullptr;

    QString FType;
    QString FCode;
    QString FStrCode;

    int ShowModal();
    QString GetBillCode() const { return FStrCode.trimmed(); }
    // Opens the list for FType and FCode; an empty or unknown side lists
    // nothing and says nothing.
    void ShowBillInfo();
    void Pick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    // Widens the dialog to the columns' width (within the screen); fitted
    // columns that still do not fit are narrowed, the widest first.
    void openWideEnough(bool fitted);
};
