#pragma once
#include "search/ModelloElenco.h"

class QWidget;

// Prints the list through the print dialog on the default printer; a
// printer failure is told to the user.
void StampaElenco(QWidget *parent, const QString &titolo, const QStringList &righe);
