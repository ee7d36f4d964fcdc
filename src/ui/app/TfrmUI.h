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

    QList<TNavLabel*> m_labels;
    QHash<QWidget*, TNavLabel*> m_pageLabel;
    bool m_shown = false;
};
