#pragma once
// Records and files for the tests: records built from the fields that matter,
// archives written and read back, a file's bytes. What a test asserts on stays
// in the test; these only make and read what it looks at.
#include "archive/Scheda.h"
#include "emissione/PianoEmissione.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class ArchivioSchede;

namespace SchedeProva {

using Campo = std::pair<TScheda::Field, QString>;

// A record with just these fields; every other field is empty.
TScheda scheda(std::initializer_list<Campo> campi);
// Record n of a test archive: Dipendente "Dipendente n", Numero n, not
// cashed; the given fields are set on top.
TScheda numerata(int n, std::initializer_list<Campo> campi = {});
// A record whose every field tells which record it is.
TScheda completa(int n, const QString &incassato = incassatoNo());
// Records completa(1) to completa(count).
QList<TScheda> complete(int count);
// A record from its fields in the file's order (Dipendente, Via, Citta, ...);
// the missing ones are empty.
TScheda inOrdine(const QStringList &campi);

// The fields a test batch shares: March 2026, "Trattoria Centrale", the
// usual conditions, no note; the value as given.
PianoEmissione::CampiComuni campiComuni(const QString &valore = QStringLiteral("7,5"));

// Writes the archive at path with just these records, in one go.
bool scriviArchivio(const QString &path, const QList<TScheda> &schede);
// Appends the records through the archive, as the program does.
void accoda(const QString &path, const QList<TScheda> &schede);
// Overwrites the record at posizione (from 1) through the archive.
void riscrivi(const QString &path, int posizione, const TScheda &scheda);

// Reads back through the archive: all records, one, how many.
QList<TScheda> leggiArchivio(const QString &path);
TScheda leggiScheda(const QString &path, int posizione);
int numeroSchede(const QString &path);

// Where the archive lies: its file's path for a file, else its name in its
// store (a server's).
QString luogo(const ArchivioSchede &archivio);

// A file's bytes; seManca when it cannot be read, so that a test can tell a
// missing file from an empty one where that matters.
QByteArray contenuto(const QString &path, const QByteArray &seManca = QByteArray());
// Writes the file whole, its folder made first; false if any of it failed.
bool scriviFile(const QString &path, const QByteArray &bytes);
// n bytes of a fixed random sequence.
QByteArray casuali(qint64 n, quint32 seed);

}
