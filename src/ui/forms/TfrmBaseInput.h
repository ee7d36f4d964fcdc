#pragma once
#include "TfrmBase.h"

#include <QHash>
#include <QPointer>
#include <QSqlRecord>
#include <QVariantMap>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// Mode of a record editor.
enum TOpType { otAdd, otEdit, otView };

// Thrown by Abort() to end an action silently (its warning was already shown).
struct EAbort {};
[[noreturn]] inline void Abort() { throw EAbort{}; }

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

private:
    QGridLayout* m_fields = nullptr;
    QHash<QWidget*, QLabel*> m_labels;
};

class DBGridEh;

// Base of the master-data record editors. A concrete editor names its
// table and key, binds its controls to columns and writes its checks:
//
//   TfrmEditEmployee::TfrmEditEmployee(QWidget* parent) : TfrmBaseBaseInfoInput(parent) {
//       setObjectName("frmEditEmployee");
//       setTable("ZlEmployee", "EmpCode");        // edtCode is bound to the key
//       setFieldLabel(edtCode, "工号");
//       edtName = new QLineEdit; edtName->setObjectName("edtName");
//       addField("姓名", edtName, 0, 1);
//       bindField(edtName, "EmpName");
//       ...
//   }
//   void TfrmEditEmployee::CheckInput() {
//       if (edtCode->text().trimmed().isEmpty()) Warn("工号不能为空。", edtCode);
//       if (FOpt == otAdd && dm()->HaveValue("ZlEmployee", "EmpCode", edtCode->text()))
//           Warn("系统已存在相同的工号。", edtCode);
//   }
//
// The list window opens it with AddRecord(), EditRecord(key) or
// ViewRecord(key); each shows the window modally and returns when it
// closes. Saving runs CheckInput, then InsertRecord or UpdateRecord, which
// by default write the bound controls (trimmed) plus OperMan, InputDate and
// LastModDate/LastDate where the table has them, all as bound values. After
// a successful add the window stays open and empty for the next record;
// after a successful change it closes. recordSaved() tells the list.
class TfrmBaseBaseInfoInput : public TfrmBaseInput {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoInput(QWidget* parent = nullptr);

    TOpType FOpt = otAdd;

    // The table written and its key column; edtCode is bound to the key.
    void setTable(const QString& table, const QString& keyField);
    QString table() const { return m_table; }
    QString keyField() const { return m_keyField; }
    // The control shows and edits `field`. Line edits bound to REAL columns
    // read as amounts (fixed point, 4 decimals).
    void bindField(QWidget* control, const QString& field);
    // The list's grid: its current row is the record edited when the table
    // cannot be read by key.
    void setDataSet(DBGridEh* grid) { m_grid = grid; }
    // The key of the record being edited or viewed.
    QString currentCode() const { return m_code; }
    // For editors that store through their own rules instead of InsertRecord.
    void setCurrentCode(const QString& code) { m_code = code; }

    virtual bool InsertRecord();
    virtual bool UpdateRecord();
    // Checks the entries in order; the first failure warns, focuses the
    // control and aborts (Warn does all three).
    virtual void CheckInput() {}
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
    // Fills the controls from a stored record (texts trimmed). Override to
    // fill controls that are not simply bound (radio buttons, say) and call
    // the base for the rest.
    virtual void LoadRecord(const QSqlRecord& record);
    // The column values to write. Override to add or change values (a new
    // unit's balances, say) after calling the base.
    virtual void StoreValues(QVariantMap& values, bool inserting);
    // The record edited: read from the table by key, else the grid's row.
    QSqlRecord currentRecord() const;
    // Runs the window modally through the Prompt seam.
    int ShowModal();
    // Empties the form for a new record and puts the cursor in the key box.
    void startNewRecord();
    // Column -> declared type (upper case) of the table.
    const QHash<QString, QString>& tableColumns() const;
    QVariant controlValue(QWidget* control, const QString& field) const;
    void setControlValue(QWidget* control, const QVariant& value);

private:
    QString m_table;
    QString m_keyField;
    QString m_code;
    QList<QPair<QWidget*, QString>> m_bindings;
    QPointer<DBGridEh> m_grid;
    mutable QHash<QString, QString> m_columns;
};
