#pragma once
#include <QDateTime>
#include <QString>

// The cashing log of an archive, "<archive name>_Incassi.csv" in the program
// folder: one line per cashed voucher (date, time, position, number, value),
// so that the firm can show which vouchers it paid when. Lines are only ever
// appended, each brought to the disk before the cashing is reported done.
namespace RegistroIncassi {

QString percorso(const QString &archivio);
QString intestazione();
QString riga(const QDateTime &quando, int posizione, const QString &numero, const QString &valore);

// Appends one line (the header first when the log is new). Throws IoError;
// a line that could not be written whole is taken back.
void registra(const QString &archivio, const QDateTime &quando, int posizione, const QString &numero,
              const QString &valore);

}
