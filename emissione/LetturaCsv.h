#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// One employee a batch issues vouchers to: the texts a card takes from the
// employee, and the row they came from (the file's line, or the table's row).
struct RigaDipendente
{
    int riga = 0;
    QString dipendente;
    QString via;
    QString citta;
    QString cellulare;
    QString beneficiario;
};

// Reads the employees of a batch from a CSV file: a header row naming the
// columns Dipendente, Via, Città, Cellulare and Beneficiario (case and
// accents ignored, other columns skipped, only Dipendente required), the
// separator ";", "," or tab taken from the header, fields in double quotes
// with "" for a quote, UTF-8 (with or without BOM) or else Windows-1252.
namespace LetturaCsv {
// Limits that turn a wrong file into a message instead of a long wait.
inline constexpr int kMassimoRighe = 10000;
inline constexpr int kMassimaLunghezzaRiga = 4096;
inline constexpr qint64 kMassimiByte = 8 * 1024 * 1024;

struct Esito
{
    QList<RigaDipendente> righe;
    // Empty when the file was read; otherwise why not, in Italian, naming
    // the row where it can.
    QString errore;
    bool ok() const { return errore.isEmpty(); }
};

Esito leggi(const QByteArray &bytes);
Esito leggiFile(const QString &path);
}
