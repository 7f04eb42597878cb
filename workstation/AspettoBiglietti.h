#pragma once
#include <QString>

class QFrame;
class QWidget;

// The workstation's look shared by its tool bar and its card.

// A white box with rounded corners, as the tool bar's groups and the card's
// employee and notes rows are drawn.
QFrame *whiteBox(QWidget *parent, const QString &name);
