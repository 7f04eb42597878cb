#pragma once
#include <QString>

class DepositoArchivi;

// Where this installation keeps its archives: Velmora.cfg, section
// [Archivio], key Connessione, a libpq connection string ("host=... port=...
// dbname=... user=...") for a PostgreSQL server; without it the files of
// the program folder, as always. A password never comes from the cfg: libpq
// reads it from the user's .pgpass or PGPASSFILE.
namespace DepositoScelto {

struct Scelta
{
    // The connection string to use (any password taken out); empty: the files.
    QByteArray connessione;
    // What the user must be told about the setting, in Italian; empty when
    // nothing. With an empty connessione and a text here, the setting could
    // not be used and the program must not guess a store.
    QString avviso;
};
Scelta leggi();

// The store of this run, made at the first call from the settings of that
// moment and kept for the run, so that every window shares its connection.
DepositoArchivi &deposito();
// Forgets the store, so that the next deposito() reads the settings again
// (the program folder changed: the tests).
void dimentica();

// "Archivi sul server <host>/<database>" when the archives are on a
// server, else an empty text.
QString indicazione();
}
