#pragma once
// Small pieces the dialogs share so they look and behave alike.
#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <initializer_list>

// The wait cursor while it lives.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A dialog's buttons at the right, equally wide. Enter is left to the
// fields' own walk, so none of them presses on Enter by itself.
inline QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        row->addWidget(b);
    }
    return row;
}
