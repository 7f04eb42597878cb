#pragma once
#include <QString>

// The five voucher fields an archive remembers from one use to the next, in
// the file <program folder><archive name>.ini, section "Dati Buono".
struct DatiBuono {
    QString inizio;
    QString scadenza;
    QString valore;
    QString luogo;
    QString condizioni;

    bool operator==(const DatiBuono &o) const
    {
        return inizio == o.inizio && scadenza == o.scadenza && valore == o.valore
               && luogo == o.luogo && condizioni == o.condizioni;
    }
};

// Path of the defaults file of the archive named nomeArchivio (trimmed).
QString FileDatiBuono(const QString &nomeArchivio);

// Values as the file holds them; anything missing reads as empty.
DatiBuono LeggiDatiBuono(const QString &path);

// Writes the five keys, each value trimmed, in one replacement of the file
// that keeps every other line. Throws IoError.
void ScriviDatiBuono(const QString &path, const DatiBuono &dati);

// What the user reads when the defaults cannot be written.
QString messaggioErroreDatiBuono(const QString &path);
