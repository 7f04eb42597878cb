#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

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

// A CSV file read as a table, before its columns are given to the fields:
// the first row that is not blank is the header, blank rows are left out.
struct TabellaCsv
{
    struct Riga
    {
        int riga = 0; // the file's line
        QStringList campi;
    };
    QStringList intestazione;
    // May be empty: a file of a header alone.
    QList<Riga> righe;
    // Why the file cannot be read at all (its encoding, a quote left open,
    // its size), in Italian.
    QString errore;
    // Every row that cannot be read, each "Riga N del file: ...", all found
    // in one reading.
    QStringList problemi;
    bool ok() const { return errore.isEmpty() && problemi.isEmpty(); }
};

// Reads the employees of a batch from a CSV file: the separator ";", "," or
// tab taken from the header, fields in double quotes with "" for a quote,
// UTF-8 (with or without BOM) or else Windows-1252. leggi gives the columns
// to the fields as ColonneFile::automatica does (Dipendente, Via, Città,
// Cellulare and Beneficiario with case, accents and the usual other names
// ignored, other columns skipped, only Dipendente required).
namespace LetturaCsv {
// Limits that turn a wrong file into a message instead of a long wait.
inline constexpr int kMassimoRighe = 10000;
inline constexpr int kMassimaLunghezzaRiga = 4096;
inline constexpr qint64 kMassimiByte = 8 * 1024 * 1024;

struct Esito
{
    QList<RigaDipendente> righe;
    // Empty when the file was read; otherwise why not, in Italian, naming
    // the row where it can: every problem, one a line.
    QString errore;
    bool ok() const { return errore.isEmpty(); }
};

Esito leggi(const QByteArray &bytes);
Esito leggiFile(const QString &path);

TabellaCsv leggiTabella(const QByteArray &bytes);
// The problems of a file as one message, the first 15 listed.
QString messaggioProblemi(const QStringList &problemi);
// "Il file non contiene nessun dipendente dopo la riga di intestazione."
QString messaggioNessunDipendente();
// Only a regular file is read: a folder, a device or a pipe is refused at
// once, without waiting on it.
TabellaCsv leggiTabellaFile(const QString &path);
}
