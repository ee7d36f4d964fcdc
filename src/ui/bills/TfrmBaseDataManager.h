#pragma once
#include "bills/BillKinds.h"
#include "forms/TfrmBaseBaseInfoManager.h"

#include <QDate>

class QGroupBox;
class QListWidget;
class QRadioButton;

// Which bills a list shows by their posted flag. The last two belong to
// other lists and are not offered by the bill lists.
enum TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };

// What a bill list searches for: a date range (both days included, written
// yyyy-MM-dd), an optional field and text, partial or exact, and the posted
// filter.
struct TSearchObj {
    QString FBeginDate;
    QString FEndDate;
    QString FFieldName;
    QString FFieldValue;
    bool FLike = false;
    TBillState FBs = bsAll;

    // The state a list opens with: the month of `today`, every state.
    static TSearchObj Default(const QDate& today = QDate::currentDate());
};

// The range a year item ("今年", "去年", "前年", "上一年", "下一年") or a month
// item ("1月份".."12月份", "全年", "上半年", "下半年") gives; `shown` is the state
// now shown, `today` the calendar. An unknown item leaves the range as it is.
TSearchObj YearRange(TSearchObj shown, const QString& item, const QDate& today = QDate::currentDate());
TSearchObj MonthRange(TSearchObj shown, const QString& item);

// Base of the bill lists: the master-data list's grid, navigation, layouts,
// rights and export, with the bill tool bar (新建 … 审核, 去审, 退出, then the
// navigation) and its pop-up menu, whose items and shortcuts act only while
// their button is enabled.
class TfrmBaseDataManager : public TfrmBaseBaseInfoManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataManager(QWidget* parent = nullptr);

    DBGridEh* DBGridMain = nullptr; // the grid, under the name the bill lists know it by
    QToolButton* btnSh = nullptr;
    QToolButton* btnNoSh = nullptr;
    QAction *N13 = nullptr, *N14 = nullptr, *N15 = nullptr, *N16 = nullptr, *N17 = nullptr, *N18 = nullptr;

    // Captions of the columns summed in the footer after every reload.
    void setBillSums(const QString& captions)
    {
        m_billSums = captions;
        setSumCaptions(captions);
    }
    const QString& billSums() const { return m_billSums; }

    virtual void ConfirRecord() { }
    virtual void CancelRecord() { }
    void runPost();
    void runUnpost();

    // Whether a collection (sales bills) or payment (purchase bills) line
    // names the bill; a read failure is told and counts as named, so nothing
    // is un-posted on a guess.
    bool CheckSXSKBill(const QString& sBillCode);
    bool CheckJHFKBill(const QString& sBillCode);

protected:
    void FormShow() override;
    // The same for the money kind `settling` (the catalogue's settledBy of a
    // trade kind).
    bool namedBy(BillKindId settling, const QString& code);
    // What the list shows when it is first shown (it loaded at creation).
    virtual void InitialLoad() { }

private:
    void buildMenu();
    QString m_billSums;
};

// The bill list with the search pane: year and month lists for the date
// range, a field search and the posted filter, all kept in FSearchObj; each
// change runs SearchRecord with the whole state at once.
class TfrmBaseDataLeftManager : public TfrmBaseDataManager {
    Q_OBJECT
public:
    explicit TfrmBaseDataLeftManager(QWidget* parent = nullptr);

    QTabWidget* pgLeft = nullptr;
    QWidget* stLeft = nullptr;
    QFrame* Bevel1 = nullptr;
    QListWidget* lsbYear = nullptr;
    QListWidget* lsbMonth = nullptr;
    QLabel* Label1 = nullptr;
    TFieldCombo* cbbField = nullptr;
    QLineEdit* edtKey = nullptr;
    QCheckBox* cbxLike = nullptr;
    QPushButton* btnSearch = nullptr;
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* btnShed = nullptr;
    QRadioButton* btnNotSh = nullptr;
    QRadioButton* btnAll = nullptr;

    TSearchObj FSearchObj;

    virtual void FillComboBoxField() { }
    // Rebuilds the list's conditions from the state and reloads: the date
    // range (its last day whole, whatever time the stored date holds), the
    // field (one of the list's own search fields; the text bound, never
    // spliced), the posted filter.
    virtual void SearchRecord(const QString& ABeginDate, const QString& AEndDate, const QString& AFieldName,
        const QString& AFieldValue, bool ALike, TBillState ABs);
    // A new default state (the current month, all bills), then the search.
    void RefreshRecord(const SqlConditions& AWhere = {}) override;
    // Runs SearchRecord with the whole state.
    void Search();

    void addSearchField(const QString& caption, const QString& field);

public slots:
    void btnSearchClick();
    void lsbYearClick();
    void lsbMonthClick();

protected:
    void InitialLoad() override { Search(); }

private:
    QStringList m_fields; // the search fields the list offers
};
