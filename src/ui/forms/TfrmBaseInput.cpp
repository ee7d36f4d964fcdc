#include "TfrmBaseInput.h"

#include "common/Common.h"
#include "common/DBGridEh.h"
#include "common/LxError.h"
#include "common/Prompt.h"
#include "db/Tdm.h"
#include "money/Money.h"
#include "settings/RunTime.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>
#include <QVBoxLayout>

TfrmBaseInput::TfrmBaseInput(QWidget* parent)
    : TfrmBase(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 14, 16, 12);
    outer->setSpacing(10);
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
    l->setBuddy(control);
    control->setParent(this);
    if (auto* de = qobject_cast<QDateEdit*>(control)) {
        de->setDisplayFormat(QString::fromLatin1(kShortDateFormat));
        de->setCalendarPopup(true);
    }
    m_fields->addWidget(l, row, pair * 2);
    m_fields->addWidget(control, row, pair * 2 + 1, 1, pairs * 2 - 1);
    m_labels.insert(control, l);
    return l;
}

void TfrmBaseInput::setFieldLabel(QWidget* control, const QString& text)
{
    if (QLabel* l = m_labels.value(control))
        l->setText(text);
}

void TfrmBaseInput::showEvent(QShowEvent* event)
{
    orderTabs();
    TfrmBase::showEvent(event);
}

void TfrmBaseInput::orderTabs()
{
    QList<QPair<QPair<int, int>, QWidget*>> cells;
    for (int i = 0; i < m_fields->count(); ++i) {
        QWidget* w = m_fields->itemAt(i)->widget();
        if (!w || qobject_cast<QLabel*>(w))
            continue;
        int row, col, rs, cs;
        m_fields->getItemPosition(i, &row, &col, &rs, &cs);
        cells.append({{row, col}, w});
    }
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QWidget* prev = nullptr;
    for (const auto& c : cells) {
        if (prev)
            setTabOrder(prev, c.second);
        prev = c.second;
    }
    // Save comes straight after the last field, so Enter, Enter reaches it.
    for (QWidget* b : {static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnClose)}) {
        if (prev)
            setTabOrder(prev, b);
        prev = b;
    }
}

void TfrmBaseInput::btnCloseClick()
{
    // Unsaved entries are dropped without a question.
    reject();
}

// ---------------------------------------------------------------------------

TfrmBaseBaseInfoInput::TfrmBaseBaseInfoInput(QWidget* parent)
    : TfrmBaseInput(parent)
{
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnAddClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmBaseBaseInfoInput::btnSaveClick);
    edtCode->setFocus();
}

void TfrmBaseBaseInfoInput::setTable(const QString& table, const QString& keyField)
{
    m_table = table;
    m_keyField = keyField;
    m_columns.clear();
    for (auto& b : m_bindings)
        if (b.first == edtCode)
            return;
    m_bindings.prepend({edtCode, keyField});
}

void TfrmBaseBaseInfoInput::bindField(QWidget* control, const QString& field)
{
    m_bindings.append({control, field});
}

const QHash<QString, QString>& TfrmBaseBaseInfoInput::tableColumns() const
{
    if (m_columns.isEmpty() && !m_table.isEmpty()) {
        const QString table = dm()->checkedTable(m_table);
        QSqlQuery q(dm()->db());
        if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(QuotedIdent(table))))
            while (q.next())
                m_columns.insert(q.value(1).toString().toLower(), q.value(2).toString().toUpper());
    }
    return m_columns;
}

QVariant TfrmBaseBaseInfoInput::controlValue(QWidget* w, const QString& field) const
{
    const QString type = tableColumns().value(field.toLower());
    auto typed = [&](const QString& text) -> QVariant {
        if (type == QLatin1String("REAL"))
            return Money::parse(text).toVariant();
        if (type == QLatin1String("INTEGER"))
            return text.isEmpty() ? QVariant(0) : QVariant(text.toLongLong());
        return text;
    };
    if (auto* le = qobject_cast<QLineEdit*>(w))
        return typed(le->text().trimmed());
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return typed(cb->currentText().trimmed());
    if (auto* te = qobject_cast<QTextEdit*>(w))
        return te->toPlainText().trimmed();
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        return pe->toPlainText().trimmed();
    if (auto* de = qobject_cast<QDateEdit*>(w))
        return de->date().toString(QLatin1String(kShortDateFormat));
    if (auto* dte = qobject_cast<QDateTimeEdit*>(w))
        return dte->dateTime().toString(QLatin1String(kTimestampFormat));
    if (auto* ck = qobject_cast<QCheckBox*>(w))
        return ck->isChecked() ? 1 : 0;
    if (auto* ds = qobject_cast<QDoubleSpinBox*>(w))
        return Money::fromDouble(ds->value()).toVariant();
    if (auto* sb = qobject_cast<QSpinBox*>(w))
        return sb->value();
    return {};
}

void TfrmBaseBaseInfoInput::setControlValue(QWidget* w, const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        if (value.typeId() == QMetaType::Double)
            le->setText(NumberText(value.toDouble()));
        else
            le->setText(text);
    } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
        const int i = cb->findText(text, Qt::MatchFixedString);
        if (i >= 0)
            cb->setCurrentIndex(i);
        else if (cb->isEditable())
            cb->setEditText(text);
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        te->setPlainText(text);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        pe->setPlainText(text);
    } else if (auto* de = qobject_cast<QDateEdit*>(w)) {
        const QDate d = ParseShortDate(text.left(10));
        if (d.isValid())
            de->setDate(d);
    } else if (auto* dte = qobject_cast<QDateTimeEdit*>(w)) {
        QDateTime dt = QDateTime::fromString(text, QLatin1String(kTimestampFormat));
        if (!dt.isValid())
            dt = QDateTime(ParseShortDate(text.left(10)), QTime(0, 0));
        if (dt.isValid())
            dte->setDateTime(dt);
    } else if (auto* ck = qobject_cast<QCheckBox*>(w)) {
        ck->setChecked(value.toInt() != 0);
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(w)) {
        ds->setValue(value.toDouble());
    } else if (auto* sb = qobject_cast<QSpinBox*>(w)) {
        sb->setValue(value.toInt());
    }
}

QSqlRecord TfrmBaseBaseInfoInput::currentRecord() const
{
    if (!m_table.isEmpty() && !m_keyField.isEmpty() && !m_code.isEmpty()) {
        const QString table = dm()->checkedTable(m_table);
        const QString key = dm()->checkedColumn(m_table, m_keyField);
        QSqlQuery q(dm()->db());
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = :key").arg(QuotedIdent(table), QuotedIdent(key)));
        q.bindValue(QStringLiteral(":key"), m_code);
        if (q.exec() && q.next())
            return q.record();
        return {};
    }
    return m_grid ? m_grid->currentRecord() : QSqlRecord();
}

void TfrmBaseBaseInfoInput::LoadRecord(const QSqlRecord& record)
{
    for (const auto& [control, field] : m_bindings)
        if (record.indexOf(field) >= 0)
            setControlValue(control, record.value(field));
}

void TfrmBaseBaseInfoInput::StoreValues(QVariantMap& values, bool inserting)
{
    for (const auto& [control, field] : m_bindings)
        values.insert(field, controlValue(control, field));
    const auto& cols = tableColumns();
    const QString now = CurrentTimestamp();
    if (cols.contains(QStringLiteral("operman")))
        values.insert(QStringLiteral("OperMan"), rt().CurUserName.trimmed());
    if (inserting && cols.contains(QStringLiteral("inputdate")))
        values.insert(QStringLiteral("InputDate"), now);
    if (cols.contains(QStringLiteral("lastmoddate")))
        values.insert(QStringLiteral("LastModDate"), now);
    if (cols.contains(QStringLiteral("lastdate")))
        values.insert(QStringLiteral("LastDate"), now);
}

namespace {
// Runs an INSERT or UPDATE composed from checked column names; values bound.
void execWrite(const QString& sql, const QVariantList& values)
{
    QSqlQuery q(dm()->db());
    if (!q.prepare(sql))
        throw LxError(q.lastError().text());
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw LxError(q.lastError().databaseText().isEmpty() ? q.lastError().text() : q.lastError().databaseText());
}
} // namespace

bool TfrmBaseBaseInfoInput::InsertRecord()
{
    if (m_table.isEmpty())
        return true;
    QVariantMap values;
    StoreValues(values, true);
    const QString table = dm()->checkedTable(m_table);
    QStringList cols, marks;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << QuotedIdent(dm()->checkedColumn(m_table, it.key()));
        marks << QStringLiteral("?");
        binds << it.value();
    }
    execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(QuotedIdent(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
              binds);
    m_code = values.value(m_keyField).toString();
    return true;
}

bool TfrmBaseBaseInfoInput::UpdateRecord()
{
    if (m_table.isEmpty())
        return true;
    QVariantMap values;
    StoreValues(values, false);
    const QString table = dm()->checkedTable(m_table);
    QStringList sets;
    QVariantList binds;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().compare(m_keyField, Qt::CaseInsensitive) == 0)
            continue; // a record is never re-keyed
        sets << QuotedIdent(dm()->checkedColumn(m_table, it.key())) + QStringLiteral(" = ?");
        binds << it.value();
    }
    if (sets.isEmpty())
        return true;
    binds << m_code;
    execWrite(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(QuotedIdent(table), sets.join(QStringLiteral(", ")),
                       QuotedIdent(dm()->checkedColumn(m_table, m_keyField))),
              binds);
    return true;
}

int TfrmBaseBaseInfoInput::ShowModal()
{
    return Prompt::current().exec(this);
}

void TfrmBaseBaseInfoInput::startNewRecord()
{
    FOpt = otAdd;
    setWindowTitle(QStringLiteral("新增记录"));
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

void TfrmBaseBaseInfoInput::EditRecord(const QString& ACode)
{
    FOpt = otEdit;
    edtCode->setEnabled(false);
    btnAdd->setEnabled(false);
    setWindowTitle(QStringLiteral("修改记录"));
    m_code = ACode.trimmed();
    try {
        const QSqlRecord rec = currentRecord();
        if (rec.isEmpty())
            return;
        LoadRecord(rec);
        for (const auto& b : m_bindings)
            if (b.first != edtCode && b.first->isEnabled()) {
                b.first->setFocus();
                break;
            }
        ShowModal();
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmBaseBaseInfoInput::ViewRecord(const QString& ACode)
{
    LockControls();
    FOpt = otView;
    setWindowTitle(QStringLiteral("查看记录"));
    m_code = ACode.trimmed();
    try {
        const QSqlRecord rec = currentRecord();
        if (rec.isEmpty())
            return;
        LoadRecord(rec);
        btnClose->setFocus();
        ShowModal();
    } catch (const LxError& e) {
        ShowError(e.message());
    }
}

void TfrmBaseBaseInfoInput::Warn(const QString& text, QWidget* control)
{
    ShowWarning(text);
    if (control) {
        if (auto* cb = qobject_cast<QComboBox*>(control)) {
            cb->setFocus();
            cb->showPopup();
        } else {
            control->setFocus();
            if (auto* le = qobject_cast<QLineEdit*>(control))
                le->selectAll();
        }
    }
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
        ShowError(QStringLiteral("保存失败，不是新增或修改状态。"));
        break;
    }
}
