#include "FixedComboBox.h"

#include <QKeyEvent>

TFixedComboBox::TFixedComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
}

void TFixedComboBox::keyPressEvent(QKeyEvent* event)
{
    // Space opens the list, as on any closed combo; it types nothing.
    if (event->key() == Qt::Key_Space && !isEditable()) {
        QComboBox::keyPressEvent(event);
        return;
    }
    if (!event->text().isEmpty() && event->text().at(0).isPrint()) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}
