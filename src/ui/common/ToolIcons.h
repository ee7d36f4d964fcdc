#pragma once
#include <QIcon>
#include <QString>

// Tool-bar pictures of the program, drawn in one style so that every window
// looks alike whatever icon theme the desktop has. Names: add, edit, delete,
// view, refresh, excel, print, first, prior, next, last, exit, search,
// confirm, cancel.
QIcon ToolIcon(const QString& name, int size = 24);
