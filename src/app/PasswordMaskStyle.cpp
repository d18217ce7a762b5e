#include "PasswordMaskStyle.h"

PasswordMaskStyle::PasswordMaskStyle(QObject *parent)
{
    setParent(parent); // the widgets that use it do not own it
}

int PasswordMaskStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
    QStyleHintReturn *returnData) const
{
    if (hint == SH_LineEdit_PasswordCharacter)
        return u'*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
