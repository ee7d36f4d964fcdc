#pragma once
#include <QIcon>
#include <QString>

// Tool-bar pictures of the program, drawn in one style so that every window
// looks alike whatever icon theme the desktop has. Names: add, edit, delete,
// view, refresh, excel, print, first, prior, next, last, exit, search,
// confirm, cancel.
QIcon ToolIcon(const QString& name, int size = 24);

class QFrame;
class QToolButton;
class QWidget;

// The tool bar strip of the list and report windows (object name ttBar),
// in the program's one style.
QFrame* MakeToolBar(QWidget* parent);
// A button of that strip: picture above the caption, no focus, 44 high.
QToolButton* MakeToolButton(
    QFrame* bar, const QString& name, const QString& caption, const QString& hint, const QString& icon);
