#pragma once
#include "reports/TfrmBaseQueryManager.h"

#include <QFrame>
#include <QPointer>
#include <QSet>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// "补货建议": the products in use whose stock is below their lower limit,
// with the quantity to buy, the last supplier and the last purchase price.
// The operator selects rows and 生成采购单 makes draft purchase receipts,
// one per supplier, which are edited and posted as any other.
class TfrmReorder : public TfrmBaseQueryNotLeftManager {
    Q_OBJECT
public:
    explicit TfrmReorder(QWidget* parent = nullptr);

    QToolButton* btnMake = nullptr;
    QLabel* lblHint = nullptr;

    void RefreshRecord() override;
    void PrintRecord() override;
    // Makes the drafts for the selected rows and tells which bills were made.
    void btnMakeClick();
    // Product codes of the selected rows, in grid order.
    QStringList selectedCodes() const;
};

// The stock alarm's note: a small panel in a corner of the main window's
// work area naming the products that run short. It takes no focus and asks
// for nothing; the operator closes it or opens the reorder list from it.
class TLowStockNote : public QFrame {
    Q_OBJECT
public:
    explicit TLowStockNote(QWidget* area);

    QLabel* lblText = nullptr;
    QPushButton* btnReorder = nullptr; // "补货建议"
    QToolButton* btnHide = nullptr;

    void showText(const QString& text);

signals:
    void reorderRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
};

// Runs the stock alarm while the switch StartWarning is on: at login every
// product running short is named; after a change of the books the products
// that have come to run short since the last look.
class LowStockAlarm : public QObject {
    Q_OBJECT
public:
    // The note shows over `area`; its 补货建议 button calls `openReorder`.
    LowStockAlarm(QWidget* area, std::function<void()> openReorder, QObject* parent = nullptr);

    // At login: every product running short.
    void checkAll();
    // After a change: those running short now that did not at the last look.
    void checkNew();
    TLowStockNote* note() const { return m_note; }

private:
    void check(bool all);

    QPointer<TLowStockNote> m_note;
    QSet<QString> m_short; // codes at the last look
};
