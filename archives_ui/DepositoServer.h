#pragma once
#include <QString>

class DepositoArchiviPostgres;

// The archive windows' view of the store in use when it is a PostgreSQL
// server: what their messages call it, and the store itself for the moves
// between the program folder and the server.
namespace DepositoServer {
// "host/database" when the archives are on a server; empty on files.
QString nome();
// The server's store, or nullptr on files (and in a build without it).
DepositoArchiviPostgres *deposito();
}
