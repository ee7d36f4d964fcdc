#pragma once
#include <QString>
#include <QWidget>
#include <QtTest>

// Pictures of the windows for a person to look at, when asked for: with
// LANXU_SCREENSHOTS set to a folder, `w` is shown and saved there as
// `name`.png.
inline void maybeGrab(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("LANXU_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    w->show();
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}
