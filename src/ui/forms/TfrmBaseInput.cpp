/*
 * Builds the modal record editors. TfrmBaseInput lays out labelled fields in a grid, with the code
 * edit on row 0, then a separator and the Add, Save and Close buttons, and it orders tab focus by
 * grid position each time it is shown. TfrmBaseBaseInfoInput adds the three modes: AddRecord,
 * EditRecord and ViewRecord set FOpt and m_code, load the record where needed and run the dialog
 * through Prompt. Save runs CheckInput, then InsertRecord or UpdateRecord according to FOpt, and
 * emits recordSaved with m_code. After an add the form clears for the next entry; after an edit
 * the dialog closes.
 */
#include "TfrmBaseInput.h"

#include "common/Common.h"
#include "common/LxError.h"
#include "common/Prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBaseInput::TfrmBaseInput(QWidget* parent) : TfrmBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 12);
    outer->setSpacing(10);
    // With SetFixedSize the dialog takes exactly its layout's size hint, so it grows with each
    // added field and cannot be resized by hand.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    m_fields = new QGridLayout;
    m_fields->setHorizontalSpacing(8);
    m_fields->setVerticalSpacing(8);
    outer->addLayout(m_fields);

    edtCode = new QLineEdit(this);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    edtCode->setMinimumWidth(180);
    addField(QStringLiteral("编码"), edtCode, 0);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(Bevel1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAdd = new QPushButton(QStringLiteral("新增(&A)"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    for (QPushButton* b : {btnAdd, btnSave, btnClose}) {
        // With autoDefault off, a button does not become the dialog's default merely because it
        // received focus.
        b->setAutoDefault(false);
        b->setMinimumWidth(84);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(btnClose, &QPushButton::clicked, this, &TfrmBaseInput::btnCloseClick);
}

QLabel* TfrmBaseInput::addField(const QString& label, QWidget* control, int row, int pair, int pairs)
{
    auto* l = new QLabel(label, this);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    control->setParent(this);
    // A box holding an edit and its "..." button stands in for the edit: the
    // label names the edit, which is what takes the focus and what a screen
    // reader announces (it finds no label of its own inside the box).
    QWidget* named = control->focusProxy() ? control->focusProxy() : control;
    l->setBuddy(named);
    named->setAccessibleName(label);
    if (auto* de = qobject_cast<QDateEdit*>(control)) {
        de->setDisplayFormat(QString::fromLatin1(kShortDateFormat));
        de->setCalendarPopup(true);
    }
    m_fields->addWidget(l, row, pair * 2);
    // Pair p puts the label in column 2p and the control in column 2p+1, spanning pairs*2-1
    // columns. For example, with pair 0 and pairs 2, the label sits in column 0 and the control
    // starts at column 1 and spans 3 columns, covering the second pair's label and control
    // columns.
    m_fields->addWidget(control, row, pair * 2 + 1, 1, pairs * 2 - 1);
    // Both the control and its focus proxy map to the label, so setFieldLabel finds it through
    // either widget.
    m_labels.insert(control, l);
    m_labels.insert(named, l);
    return l;
}

void TfrmBaseInput::setFieldLabel(QWidget* control, const QString& text)
{
    if (QLabel* l = m_labels.value(control)) {
        l->setText(text);
        // The buddy is the widget that carries the accessible name, so the spoken name follows the
        // new caption.
        if (QWidget* named = l->buddy())
            named->setAccessibleName(text);
    }
}

void TfrmBaseInput::showEvent(QShowEvent* event)
{
    // Tab order is rebuilt just before showing, so fields that a subclass adds after construction
    // are included.
    orderTabs();
    TfrmBase::showEvent(event);
}

QList<QWidget*> TfrmBaseInput::fieldControls() const
{
    QList<QPair<QPair<int, int>, QWidget*>> cells;
    for (int i = 0; i < m_fields->count(); ++i) {
        QWidget* w = m_fields->itemAt(i)->widget();
        // Labels are skipped because they take no focus; only the controls enter the tab chain.
        if (!w || qobject_cast<QLabel*>(w))
            continue;
        int row, col, rs, cs;
        m_fields->getItemPosition(i, &row, &col, &rs, &cs);
        cells.append({{row, col}, w});
    }
    // Pairs compare row first and then column, which gives reading order. The stable sort keeps
    // widgets placed in the same cell in the order they were added.
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> controls;
    for (const auto& c : cells)
        controls << c.second;
    return controls;
}

void TfrmBaseInput::orderTabs()
{
    QWidget* prev = nullptr;
    for (QWidget* w : fieldControls()) {
        if (prev)
            setTabOrder(prev, w);
        prev = w;
    }
    // Save comes straight after the last field, so Enter, Enter reaches it.
    for (QWidget* b :
        {static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnClose)}) {
        if (prev)
            setTabOrder(prev, b);
        prev = b;
    }
}

void TfrmBaseInput::btnCloseClick()
{
    // A record editor drops unsaved entries without a question; the bill
    // entry windows ask first (their reject()).
    reject();
}

// ---------------------------------------------------------------------------

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(QWidget* parent) : TfrmBaseInput(parent)
{
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnSaveClick);
    edtCode->setFocus();
}

int TfrmBaseBaseInfoInput::ShowModal()
{
    return Prompt::current().exec(this);
}

void TfrmBaseBaseInfoInput::startNewRecord()
{
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
    // The mode and m_code are reset before the form is cleared. Focus moves to the code edit only
    // when it can actually take focus.
    ClearControls();
    m_code.clear();
    if (edtCode->isVisibleTo(this) && edtCode->isEnabled())
        edtCode->setFocus();
}

void TfrmBaseBaseInfoInput::AddRecord()
{
    startNewRecord();
    ShowModal();
}

bool TfrmBaseBaseInfoInput::loadCurrent()
{
    try {
        // A false result, or an LxError after its message has been shown, makes EditRecord and
        // ViewRecord return without ever opening the dialog.
        return LoadRecord(m_code);
    } catch (const LxError& e) {
        ShowError(e.message());
        return false;
    }
}

void TfrmBaseBaseInfoInput::EditRecord(const QString& ACode)
{
    FOpt = otEdit;
    // The key cannot change while editing, and Add stays off so an edit session cannot switch into
    // insert mode.
    edtCode->setEnabled(false);
    btnAdd->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
    m_code = ACode.trimmed();
    if (!loadCurrent())
        return;
    // Editing starts in the first field after the locked key.
    for (QWidget* w : fieldControls())
        if (w != edtCode && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus();
            break;
        }
    ShowModal();
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString& ACode)
{
    // Controls are locked before loading, so the loaded values appear read-only.
    LockControls();
    FOpt = otView;
    setWindowTitle(QStringLiteral("查看记录"));
    m_code = ACode.trimmed();
    if (!loadCurrent())
        return;
    btnClose->setFocus();
    ShowModal();
}

void TfrmBaseBaseInfoInput::Warn(const QString& text, QWidget* control)
{
    ShowWarning(text);
    if (control) {
        // For a combo the list drops open, so the operator can pick a value at once. For a line
        // edit the text is selected so that typing replaces it.
        if (auto* cb = qobject_cast<QComboBox*>(control)) {
            cb->setFocus();
            cb->showPopup();
        } else {
            control->setFocus();
            if (auto* le = qobject_cast<QLineEdit*>(control))
                le->selectAll();
        }
    }
    // Abort ends the calling check. btnSaveClick catches the EAbort from CheckInput and returns
    // without saving.
    Abort();
}

void TfrmBaseBaseInfoInput::btnAddClick()
{
    startNewRecord();
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
}

void TfrmBaseBaseInfoInput::btnSaveClick()
{
    try {
        CheckInput();
    } catch (const EAbort&) {
        return;
    } catch (const LxError& e) {
        ShowError(e.message());
        return;
    }
    // Runs one store step; a refusal (false or EAbort) ends the save quietly,
    // a failure is reported with the mode's own words.
    auto store = [this](bool (TfrmBaseBaseInfoInput::*step)(), const QString& failure) {
        try {
            return (this->*step)();
        } catch (const EAbort&) {
            return false;
        } catch (const std::exception& e) {
            // An LxError supplies its own message; any other exception falls back to what().
            const auto* lx = dynamic_cast<const LxError*>(&e);
            ShowError(failure + (lx ? lx->message() : QString::fromUtf8(e.what())));
            return false;
        }
    };
    switch (FOpt) {
    case otAdd:
        if (!store(&TfrmBaseBaseInfoInput::InsertRecord, QStringLiteral("保存失败，错误信息：")))
            return;
        emit recordSaved(m_code);
        ShowInfo(QStringLiteral("保存成功，可继续录入下笔记录。"));
        // btnAddClick clears the form, re-enables Save and disables Add, ready for the next
        // record.
        btnAddClick();
        break;
    case otEdit:
        if (!store(&TfrmBaseBaseInfoInput::UpdateRecord, QStringLiteral("修改失败，错误信息：")))
            return;
        emit recordSaved(m_code);
        ShowInfo(QStringLiteral("保存成功，即将关闭该窗口。"));
        accept();
        break;
    case otView:
        // In view mode nothing is stored; Save only reports the error.
        ShowError(QStringLiteral("保存失败，不是新增或修改状态。"));
        break;
    }
}
