#pragma once
#include "archive/TipiArchivio.h"

#include <QString>

// The file store's defaults of an archive (DatiBuono): the file
// <program folder><archive name>.ini, section "Dati Buono".

// Path of the defaults file of the archive named nomeArchivio (trimmed).
QString FileDatiBuono(const QString &nomeArchivio);

// Values as the file holds them; anything missing reads as empty.
DatiBuono LeggiDatiBuono(const QString &path);

// Writes the five keys, each value trimmed, in one replacement of the file
// that keeps every other line. Throws IoError.
void ScriviDatiBuono(const QString &path, const DatiBuono &dati);

// What the user reads when the defaults cannot be written.
QString messaggioErroreDatiBuono(const QString &path);
