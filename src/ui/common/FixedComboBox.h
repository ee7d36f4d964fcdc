#pragma once
#include <QComboBox>

// A combo box of fixed choices: only picking from the list, typed
// characters are dropped (no typing, no jump-by-letter either); Space
// opens the list.
//
//   cbbSex = new TFixedComboBox(this);
//   cbbSex->addItems({"男性", "女性", "未知"});
class TFixedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFixedComboBox(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
