#pragma once
#include "TfrmBase.h"
#include "TfrmBaseInput.h"

#include "common/DBGridEh.h"
#include "common/FixedComboBox.h"

#include <QComboBox>
#include <QMetaType>
#include <QPointer>
#include <QVariantMap>
#include <functional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// One entry of a list's search-field combo: the database column and the
// caption shown. A caption containing "日期" makes it a date search.
struct TFieldObj {
    QString FEnName;
    QString FChName;
};
Q_DECLARE_METATYPE(TFieldObj)

// Base of the master-data list windows (employees, trading units, product
// classes, products, fee items): the tool bar btnAdd … btnClose, the grid
// DBGrid with its context menu PopupMenu, navigation, double click to view,
// title-click sorting and the reload with the wait panel. A concrete list
// gives its query, columns, texts and editor:
//
//   TfrmZlEmployee::TfrmZlEmployee(QWidget* parent) : TfrmBaseBaseInfoLeftManager(parent) {
//       setObjectName("frmZlEmployee");            // also names GridDB/frmZlEmployee.db
//       setWindowTitle("公司职员信息管理");
//       setModuleKey("mmEmp");                      // rights, applied on first show
//       setBaseSql(MasterListQuery(MasterList::Employees));
//       setKeyField("EmpCode");
//       setEmptyText("当前没有职员记录。");
//       DBGrid->addColumn("EmpCode", "工号");
//       ...
//       // trading units: DBGrid->addColumn("YsMoney", "应收账款", ColumnFormat::Money);
//       //                setSumCaptions("应收账款,应付账款");
//   }
//   void TfrmZlEmployee::FillFieldCombo() { addSearchField("工号", "EmpCode"); ... }
//   void TfrmZlEmployee::AddRecord()  { OpenEditor<TfrmEditEmployee>(otAdd); }
//   void TfrmZlEmployee::EditRecord() { OpenEditor<TfrmEditEmployee>(otEdit); }
//   void TfrmZlEmployee::ViewRecord() { OpenEditor<TfrmEditEmployee>(otView); }
//   void TfrmZlEmployee::DelRecord() {
//       DeleteWithRules("是否真的要删除该人事资料。", Employees::DeleteRefusal, Employees::Delete);
//   }
//
// The grid reads through the core's list query (the base statement the
// core names for the list); every other read and every write goes through
// the core too.
//
// RefreshRecord(AWhere) reloads the grid with the base query and the
// conditions AWhere (composed by the core over the base's columns, operator
// values bound), e.g. RefreshRecord({TradingUnitTypeCondition(type)}); an
// empty list shows the whole table. Display masks of Money/Price/Count
// columns and the footer sums of setSumCaptions follow every reload.
class TfrmBaseBaseInfoManager : public TfrmBaseManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoManager(QWidget* parent = nullptr);
    ~TfrmBaseBaseInfoManager() override;

    // Set up by the concrete list.
    void setModuleKey(const QString& key) { m_moduleKey = key; }
    QString moduleKey() const { return m_moduleKey; }
    void setBaseSql(const QString& sql) { DBGrid->dataSet()->setBase(sql); }
    // The column that tells the records apart; it also breaks ties when the
    // list is sorted by another column.
    void setKeyField(const QString& field)
    {
        m_keyField = field;
        DBGrid->dataSet()->setKeyColumns({field});
    }
    QString keyField() const { return m_keyField; }
    void setEmptyText(const QString& text) { m_emptyText = text; }
    void setSumCaptions(const QString& captions) { m_sumCaptions = captions; }

    // Tool bar, grid, menu.
    QFrame* ttBar = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnMod = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnView = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnExcel = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnUp = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QToolButton* btnClose = nullptr;
    QFrame* Panel1 = nullptr;
    DBGridEh* DBGrid = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr, *N3 = nullptr, *N4 = nullptr, *N5 = nullptr, *N6 = nullptr, *N7 = nullptr,
            *N8 = nullptr, *N9 = nullptr, *N10 = nullptr, *N11 = nullptr, *N12 = nullptr;

    // The record operations a concrete list overrides.
    virtual void AddRecord() { }
    virtual void EditRecord() { }
    virtual void DelRecord() { }
    virtual void ViewRecord() { }
    virtual void RefreshRecord(const SqlConditions& AWhere = {});
    // The conditions of the last RefreshRecord.
    const SqlConditions& filter() const { return m_filter; }
    virtual void PrintRecord() { }

    // What the tool buttons run, each only when its button is enabled and
    // visible (the rights switch buttons off by name).
    void runAdd();
    void runEdit();
    void runDelete();
    void runView();
    void runRefresh();
    void runExcel();
    void runPrint();
    void runFirst();
    void runPrior();
    void runNext();
    void runLast();

    // Helpers for concrete lists.
    // Warns with the empty-list text when there is no current row.
    bool CheckHaveRecord();
    // Trimmed text of a field of the current row.
    QString CurrentText(const QString& field) const;
    // The delete of a list, on the current row's key: the rule's refusal
    // (a warning), the question, then the core's delete, which asks the
    // rule again in the same transaction as the delete; "删除成功。" or
    // "删除失败。错误信息：…". The list reloads keeping its place. True when
    // the record was deleted.
    bool DeleteWithRules(const QString& question, const std::function<QString(const QString&)>& refusal,
        const std::function<void(const QString&)>& remove);
    // Reloads keeping the order and the search condition, then goes to the
    // row with `locateKey` (the current row's key when empty), or with
    // locate false to the same row position.
    void Reload(const QString& locateKey = QString(), bool locate = true);
    // After an editor saved the record `key`: reloads and selects it. A
    // record the current filter leaves out stays listed beside the rows the
    // filter gives, until the next search or refresh, so the operator sees
    // what was saved.
    void ShowSavedRecord(const QString& key);
    // The same for several records saved in one editor session; the last
    // one is selected.
    void ShowSavedRecords(const QStringList& keys);

    // Runs an editor of class E in the given mode on the current row;
    // "打开窗体失败。" when it cannot be made or shown. The list follows
    // every saved record.
    template <class E> void OpenEditor(TOpType mode)
    {
        QString key;
        if (mode != otAdd) {
            if (!CheckHaveRecord())
                return;
            key = CurrentText(m_keyField);
            if (key.isEmpty())
                return;
        }
        try {
            E editor(this);
            prepareEditor(&editor);
            if (mode == otAdd)
                editor.AddRecord();
            else if (mode == otEdit)
                editor.EditRecord(key);
            else
                editor.ViewRecord(key);
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            editorFailed(e);
        }
    }

protected:
    void showEvent(QShowEvent* event) override;
    void FormClose() override;
    // First showing: rights, load, the saved grid layout (without one,
    // columns fitted to what they hold).
    virtual void FormShow();
    // A new filter from a search or refresh, not yet read: the records kept
    // in view beside the last filter go.
    void setFilter(const SqlConditions& where);

    // While an action of the list runs (its questions and editors run the
    // event loop, and it may still act on the row it started on), re-reads
    // announced by other windows wait; the list catches up when it ends.
    class ActionScope {
    public:
        explicit ActionScope(TfrmBaseBaseInfoManager* list);
        ~ActionScope();
        ActionScope(const ActionScope&) = delete;
        ActionScope& operator=(const ActionScope&) = delete;

    private:
        QPointer<TfrmBaseBaseInfoManager> m_list;
    };
    void prepareEditor(TfrmBaseBaseInfoInput* editor);
    void editorFailed(const std::exception& e);
    // Room for the left pane of the variants.
    QSplitter* BaseLeft = nullptr;
    QVBoxLayout* m_body = nullptr;

private:
    QToolButton* makeButton(const QString& name, const QString& caption, const QString& hint, const QString& icon);
    void updateNavigation();
    bool usable(QToolButton* b) const;
    // Reads the query again and goes to the row with `key`; without it, or
    // when the row is gone, to the same row position. No wait panel.
    bool reread(const QVariant& key);
    // The books changed: read again, staying on the row, unless the list
    // read after the change or is in the middle of an action.
    void booksChanged();

    QString m_moduleKey;
    QString m_keyField;
    QString m_emptyText;
    QString m_sumCaptions;
    SqlConditions m_filter;
    QStringList m_kept; // saved records shown although the filter leaves them out
    bool m_shown = false;
    quint64 m_readAt = 0; // the books' generation when the list last read
    int m_acting = 0; // actions running (nested: an action may start another)
};

// The search-field combo: refilled each time its list drops down, no typing.
class TFieldCombo : public TFixedComboBox {
    Q_OBJECT
public:
    using TFixedComboBox::TFixedComboBox;
    void showPopup() override;
signals:
    void aboutToDropDown();

protected:
    // While still empty, the arrow keys open the list (which fills it), so
    // a field can be chosen without the mouse.
    void keyPressEvent(QKeyEvent* event) override;
};

// The master-data list with the search pane at the left ("查询信息"): a
// field, the key text, exact or partial match. Concrete lists add their
// fields in FillFieldCombo with addSearchField; controls of their own go
// below the search button through leftLayout().
class TfrmBaseBaseInfoLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    explicit TfrmBaseBaseInfoLeftManager(QWidget* parent = nullptr);

    QTabWidget* pgLeft = nullptr;
    QWidget* tsLeft = nullptr;
    QFrame* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    TFieldCombo* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;

    virtual void FillFieldCombo() { }
    // Builds the condition (values bound) and reloads; an empty key shows
    // the whole table, a date field matches the whole day of the date typed.
    virtual void FindRecord(const QString& AFieldName, const QString& AFieldValue, bool AExact);

    void addSearchField(const QString& caption, const QString& field);
    QVBoxLayout* leftLayout() const { return m_left; }

public slots:
    void btnSearchClick();
    void cbbFieldDropDown();

private:
    QVBoxLayout* m_left = nullptr;
};

// The master-data list without the search pane (product classes, fee items).
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    using TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager;
};
