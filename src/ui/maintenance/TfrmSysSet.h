#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// "系统设置": the company's data, the display decimals and the switches of
// SysSet.ini, one page each. Saving writes only the page showing; a page
// is read afresh whenever it is shown, so edits left unsaved are dropped.
class TfrmSysSet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysSet(QWidget* parent = nullptr);

    QTabWidget* MainPage = nullptr;
    QWidget *tbCompany = nullptr, *tbFloat = nullptr, *tbSysSet = nullptr;
    QLineEdit *edtName = nullptr, *edtAddr = nullptr, *edtMan = nullptr, *edtPhone = nullptr, *edtFax = nullptr,
              *edtEmail = nullptr, *edtYB = nullptr, *edtURL = nullptr, *edtNote = nullptr;
    QComboBox *cbbPrice = nullptr, *cbbCnt = nullptr, *cbbMoney = nullptr;
    QCheckBox *btnOutTip = nullptr, *btnZero = nullptr, *btnIfOut = nullptr, *btnUpUser = nullptr,
              *btnAutoBackup = nullptr, *btnWarning = nullptr;
    QPushButton *btnSave = nullptr, *btnClose = nullptr;

    // False when the stored company data could not be read: the dialog is
    // then not shown, and its company page never saves, so that blank boxes
    // cannot overwrite what is stored.
    bool companyRead() const { return m_companyRead; }

public slots:
    void MainPageChange();
    void btnSaveClick();

private:
    QString pageCaption() const;
    bool m_companyRead = true;
};
