/*
 * Overrides two answers of the proxied style and passes every other one to the base style. Dialog
 * button boxes are told to draw no icons. The four message-box pictures are looked up in the
 * desktop's icon theme by their standard names.
 */
#include "DesktopStyle.h"

#include <QApplication>

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
    QStyleHintReturn* returnData) const
{
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QIcon DesktopStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    const char* themed = nullptr;
    switch (icon) {
    case SP_MessageBoxInformation:
        themed = "dialog-information";
        break;
    case SP_MessageBoxWarning:
        themed = "dialog-warning";
        break;
    case SP_MessageBoxCritical:
        themed = "dialog-error";
        break;
    case SP_MessageBoxQuestion:
        themed = "dialog-question";
        break;
    default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
    // When the theme has no icon of that name, fromTheme gives an empty icon, so the box shows no
    // picture.
    return QIcon::fromTheme(QLatin1String(themed));
}

void UseDesktopStyle()
{
    // Without a base the proxy stands over the style the platform chose.
    QApplication::setStyle(new DesktopStyle);
}
