#pragma once
// What every archive of records promises, whatever holds it: the cases of
// ContrattoArchivi.cpp run through ArchivioSchede and DepositoArchivi only,
// on the store chosen with usa(). One source for the Linux suite
// (archive/tst_archivioschede: files, memory, a private server) and the
// Windows one (windows/tst_serverarchive under Wine: files, and the server
// run_wine.sh starts, through libpq.dll).
#include "archive/ArchivioSchede.h"
#include "archive/DepositoArchivi.h"

#include <QByteArray>
#include <QList>
#include <memory>

namespace ContrattoArchivi {

enum class Deposito { File, Memoria, Postgres };
// The store the next stores are made on; for the server, a connection
// string to a database where each store gets a schema of its own, as a
// fresh database.
void usa(Deposito deposito, const QByteArray &server = QByteArray());
// A new, empty store of the kind in use.
std::unique_ptr<DepositoArchivi> deposito();
// On the server: the connection string of the last store made.
QByteArray connessione();

// An archive nome made in the store and holding records numerata(1) to (quante).
std::unique_ptr<ArchivioSchede> conSchede(DepositoArchivi &d, const QString &nome, int quante);
QList<TScheda> tutte(ArchivioSchede &a);
QList<TScheda> numerate(int da, int a);

// Runs every case on the store in use; QTest::qExec's result.
int esegui(int argc, char **argv);

}
