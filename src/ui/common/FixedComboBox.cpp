#include "FixedComboBox.h"

#include <QKeyEvent>

TFixedComboBox::TFixedComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(false);
}

void TFixedComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
