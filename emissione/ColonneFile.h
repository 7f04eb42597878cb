#pragma once
#include "emissione/LetturaCsv.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class ArchivioSchede;

// Which column of a file fills each employee field of a batch: a column, two
// columns joined with a blank (Cognome then Nome), or one text for every row
// (the firm's name as Beneficiario). Found from the header's names, chosen
// by the user, remembered per archive in the archive's .ini file.
namespace ColonneFile {

enum Campo { Dipendente, Via, Citta, Cellulare, Beneficiario, NumeroCampi };
// The field's name as the card shows it: "Dipendente", "Città", ...
QString nomeCampo(int campo);

struct Fonte
{
    enum Tipo { Nessuna, Colonna, Unite, Testo };
    Tipo tipo = Nessuna;
    int colonna = -1; // Colonna and Unite: the column (from 0)
    int seconda = -1; // Unite: the column joined after it
    QString testo;    // Testo

    static Fonte daColonna(int c) { return {Colonna, c, -1, QString()}; }
    static Fonte unite(int a, int b) { return {Unite, a, b, QString()}; }
    static Fonte daTesto(const QString &t) { return {Testo, -1, -1, t}; }
    bool operator==(const Fonte &o) const
    {
        return tipo == o.tipo && colonna == o.colonna && seconda == o.seconda && testo == o.testo;
    }
    bool operator!=(const Fonte &o) const { return !(*this == o); }
};
using Scelta = std::array<Fonte, NumeroCampi>;

struct Proposta
{
    Scelta scelta;
    // What the user should know about the guess, e.g. a header named twice.
    QStringList note;
    // The archive's remembered choice for a file with these very columns.
    bool ricordata = false;
    // False only for a file whose header names the fields as the program
    // does, required ones included, with nothing remembered otherwise:
    // such a file needs no column step.
    bool daConfermare = true;
    // Some column was recognised by its name.
    bool riconosciuta = false;
};

// The fields found by the header's names: case, accents, blanks and the
// usual other names ignored (Cognome and Nome joined for Dipendente,
// Indirizzo for Via, Comune for Città, Telefono for Cellulare...).
Proposta automatica(const QStringList &intestazione);
// The remembered choice for these columns if the archive's settings file
// holds one, the automatic one otherwise.
Proposta proponi(const QStringList &intestazione, ArchivioSchede &archivio);
// The same with the settings file fileIni.
Proposta proponi(const QStringList &intestazione, const QString &fileIni);
// Remembers scelta for files with these columns. Throws IoError.
void ricorda(ArchivioSchede &archivio, const QStringList &intestazione, const Scelta &scelta);
void ricorda(const QString &fileIni, const QStringList &intestazione, const Scelta &scelta);

// A column's name as shown: its header, or "Colonna N" when blank.
QString nomeColonna(const QStringList &intestazione, int colonna);
// The text fonte gives for a row's fields, trimmed.
QString valore(const Fonte &fonte, const QStringList &campi);
// Why scelta cannot be used (a required field without a column or text),
// in Italian; empty when it can.
QString mancante(const Scelta &scelta);

struct Esito
{
    QList<RigaDipendente> righe;
    // Each employee named on more than one row: "Rossi Mario: righe 2 e 5".
    QStringList doppi;
    // The rows (their file lines) that repeat an employee named earlier.
    QList<int> righeRipetute;
};
Esito applica(const TabellaCsv &tabella, const Scelta &scelta);
// The employees named twice as told before issuing, the first 15 listed.
QString messaggioRipetuti(const Esito &esito);
// What the user reads when the choice cannot be written to fileIni (where
// the archive keeps its settings: ArchivioSchede::luogoDatiBuono).
QString messaggioNonRicordata(const QString &fileIni);
}
