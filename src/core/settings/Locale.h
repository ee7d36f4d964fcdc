#pragma once
#include <QString>

class QTranslator;

// The program speaks Chinese whatever language the system is set to: dates,
// month and weekday names and number input follow the Chinese locale from
// the first window on, and Qt's own texts (file, print and page setup
// dialogs, the command line's usage) come from Qt's Chinese translations.
void UseChineseLocale();

// Qt's own texts in Chinese, from the Qt translations in `dir` (the
// installed ones by default). Returns the installed translator, owned by the
// application; nullptr, and Qt's English texts, when the translations are not
// there.
QTranslator* InstallQtTranslations(const QString& dir = QString());
