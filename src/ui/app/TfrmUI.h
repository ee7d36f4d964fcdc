#pragma once
#include <QLabel>
#include <QWidget>

class QStackedWidget;
class QToolButton;

// A navigation label of the home page: clickable, and reachable with the
// keyboard (Tab, then Enter or Space).
class TNavLabel : public QLabel {
    Q_OBJECT
public:
    explicit TNavLabel(const QString& text, QWidget* parent = nullptr);
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_chosen = false;
};

// The home page: the first page tab of the main window, a navigation panel
// of functional areas and for the chosen area the buttons that open its
// modules. It refuses to be closed.
class TfrmUI : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUI(QWidget* parent = nullptr);

    TNavLabel* lbBase = nullptr;
    TNavLabel* lbBus = nullptr;
    TNavLabel* lbMoney = nullptr;
    TNavLabel* lbStock = nullptr;
    TNavLabel* lbSys = nullptr;
    TNavLabel* lbSerices = nullptr;
    TNavLabel* lbOut = nullptr;
    QLabel* lbTitle = nullptr;
    QStackedWidget* PageUi = nullptr;
    // The business at a glance, above the areas: each figure opens its
    // report or list, and all are read again when the books change.
    QToolButton* btnTodaySales = nullptr; // 今日销售
    QToolButton* btnMonthSales = nullptr; // 本月销售
    QToolButton* btnMonthProfit = nullptr; // 本月毛利
    QToolButton* btnReceivable = nullptr; // 应收账款
    QToolButton* btnPayable = nullptr; // 应付账款
    QToolButton* btnStockValue = nullptr; // 库存金额
    QToolButton* btnBelowLow = nullptr; // 低于下限
    // Reads the figures from the open set (a failure shows "—").
    void refreshFigures();

    // The button named `objectName` (btn3 … btn20).
    QToolButton* button(const QString& objectName) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void choose(TNavLabel* label);
    void pageChanged(int index);
    void openMenuItem(const QString& objectName);
    void clickMenuItem(const QString& objectName);

    QWidget* makeFigures(QWidget* parent);

    QList<TNavLabel*> m_labels;
    QHash<QWidget*, TNavLabel*> m_pageLabel;
    bool m_shown = false;
};
