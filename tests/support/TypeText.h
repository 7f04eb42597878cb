#pragma once
#include <QString>
#include <QTest>
#include <QWidget>

// Types any text key by key, accented letters and signs beyond ASCII included
// (QTest::keyClicks accepts ASCII only).
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.toUpper().unicode();
        const Qt::Key key = u < 0x100 ? Qt::Key(u) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, widget, key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, key, QString(c), Qt::NoModifier);
    }
}
