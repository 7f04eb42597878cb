#pragma once
#include "archive/Scheda.h"

#include <QList>
#include <QString>

// Characters the archive's code page cannot hold are stored as "?": before a
// save the user is told which fields hold some.

// The card's name for a text field (Dipendente .. Note), as its label reads.
QString nomeCampo(int field);

// The text fields, in card order, whose text holds such characters.
QList<int> campiConCaratteriSostituiti(const TScheda &scheda);

// The question asked before saving such fields.
QString avvisoCaratteriSostituiti(const QList<int> &fields);
