#pragma once
#include <QProxyStyle>

// The program's windows in the desktop's own look: message boxes carry the
// icon theme's standard pictures (none where the theme has none, rather
// than Qt's built-in ones from another era), and dialog buttons carry text
// only, as the desktop's own programs show them.
class DesktopStyle : public QProxyStyle {
    Q_OBJECT
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
};

// Puts DesktopStyle over the application's style; call once the application exists.
void UseDesktopStyle();
