#pragma once
#include "TfrmBase.h"

#include <QHash>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Mode of a record editor.
enum TOpType { otAdd, otEdit, otView };

// Thrown by Abort() to end an action silently (its warning was already shown).
struct EAbort { };
[[noreturn]] inline void Abort()
{
    throw EAbort{};
}

// Base of every modal input window: a fixed-size dialog with a field area,
// a line and the buttons btnAdd "新增(&A)", btnSave "保存(&S)", btnClose
// "关闭(&C)". The key box edtCode (label "编码", relabel with setFieldLabel)
// stands in the first row of the field area.
class TfrmBaseInput : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseInput(QWidget* parent = nullptr);

    QFrame* Bevel1 = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnClose = nullptr;
    QLineEdit* edtCode = nullptr;

    // The field area: labels in even grid columns, controls right of them.
    QGridLayout* fieldLayout() const { return m_fields; }
    // Puts `control` at (row, pair) with its label to the left; a control
    // spanning `pairs` label/control pairs. Returns the label.
    QLabel* addField(const QString& label, QWidget* control, int row, int pair = 0, int pairs = 1);
    QLabel* fieldLabel(QWidget* control) const { return m_labels.value(control); }
    void setFieldLabel(QWidget* control, const QString& text);

public slots:
    virtual void btnCloseClick();

protected:
    // Tab (and Enter) order follows the field area row by row, then the
    // buttons: save, add, close.
    void showEvent(QShowEvent* event) override;
    void orderTabs();
    // The controls of the field area, row by row.
    QList<QWidget*> fieldControls() const;

private:
    QGridLayout* m_fields = nullptr;
    QHash<QWidget*, QLabel*> m_labels;
};

// Base of the master-data record editors. A concrete editor lays out its
// controls and hands what they hold to the core, which owns the rules and
// the table; the base runs the modes, the save and the messages:
//
//   TfrmEditEmployee::TfrmEditEmployee(QWidget* parent) : TfrmBaseBaseInfoInput(parent) {
//       setObjectName("frmEditEmployee");
//       setFieldLabel(edtCode, "工号");
//       edtName = new QLineEdit; edtName->setObjectName("edtName");
//       addField("姓名", edtName, 0, 1);
//       ...
//   }
//   bool TfrmEditEmployee::LoadRecord(const QString& code) {
//       const auto e = Employees::Load(code);   // a failed read throws
//       if (!e) return false;
//       edtName->setText(e->name); ...
//       return true;
//   }
//   void TfrmEditEmployee::CheckInput() {
//       if (auto f = Employees::CheckInput(input(), FOpt == otAdd)) RefuseInput(this, *f);
//   }
//   bool TfrmEditEmployee::InsertRecord() { Employees::Insert(input()); setCurrentCode(...); return true; }
//   bool TfrmEditEmployee::UpdateRecord() { Employees::Update(...); return true; }
//
// The list window opens it with AddRecord(), EditRecord(key) or
// ViewRecord(key); each shows the window modally and returns when it
// closes. A record that cannot be read is reported and the window stays
// shut. Saving runs CheckInput, then InsertRecord or UpdateRecord. After a
// successful add the window stays open and empty for the next record;
// after a successful change it closes. recordSaved() tells the list.
class TfrmBaseBaseInfoInput : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(QWidget* parent = nullptr);

    TOpType FOpt = otAdd;

    // The key of the record being edited or viewed, or of the one just added.
    QString currentCode() const { return m_code; }
    void setCurrentCode(const QString& code) { m_code = code; }

    // Store the entries through the core; a refusal or failure throws
    // (LxError) or returns false after telling the operator.
    virtual bool InsertRecord() = 0;
    virtual bool UpdateRecord() = 0;
    // Checks the entries in order; the first failure warns, focuses the
    // control and aborts (Warn does all three).
    virtual void CheckInput() { }
    virtual void AddRecord();
    virtual void EditRecord(const QString& ACode);
    virtual void ViewRecord(const QString& ACode);

    // ShowWarning(text), focus `control` (a combo box drops its list down,
    // a line edit gets its text selected), then Abort().
    [[noreturn]] void Warn(const QString& text, QWidget* control = nullptr);

public slots:
    virtual void btnAddClick();
    virtual void btnSaveClick();

signals:
    void recordSaved(const QString& key);

protected:
    // Reads the record with key `code` through the core and fills the
    // controls (texts trimmed). False when there is no such record; a read
    // that fails throws LxError, so it is never taken for a missing record.
    virtual bool LoadRecord(const QString& code) = 0;
    // Runs the window modally through the Prompt seam.
    int ShowModal();
    // Empties the form for a new record and puts the cursor in the key box.
    void startNewRecord();

private:
    // LoadRecord for the edit and view modes; a failed read is shown.
    bool loadCurrent();

    QString m_code;
};
