#pragma once

#include <QProxyStyle>

// The desktop's style, except that password boxes show one "*" per character instead of
// the style's own dot, as the settings panel is designed.
class PasswordMaskStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit PasswordMaskStyle(QObject *parent);

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override;
};
