// The workstation's look that other windows share.
#include "workstation/AspettoBiglietti.h"

#include <QFrame>

QFrame *whiteBox(QWidget *parent, const QString &name)
{
    auto *box = new QFrame(parent);
    box->setObjectName(name);
    // The selector names the object, so the border stays on this frame; labels inside, being
    // QFrames too, would otherwise take it.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #9fb8d6;"
                                      " border-radius: 6px; }").arg(name));
    return box;
}
