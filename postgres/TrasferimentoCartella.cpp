/*
 * Moves an archive between the program folder and the server by turning its name into the folder's
 * path and handing the whole transfer, its result and its exceptions to the store.
 */
#include "postgres/TrasferimentoCartella.h"

#include "archive/DepositoArchiviFile.h"

#include <QDir>

namespace TrasferimentoCartella {

int versoServer(DepositoArchiviPostgres &server, const QString &nome,
                const DepositoArchiviPostgres::Avanzamento &avanzamento, bool sostituisci)
{
    return server.trasferisciDaFile(DepositoArchiviFile::percorso(nome), nome, avanzamento, sostituisci);
}

int versoCartella(DepositoArchiviPostgres &server, const QString &nome,
                  const DepositoArchiviPostgres::Avanzamento &avanzamento, bool sostituisci)
{
    // Source comes first, so name and path swap places against versoServer; both are QString, and
    // a mix-up would still compile.
    return server.trasferisciInFile(nome, DepositoArchiviFile::percorso(nome), avanzamento, sostituisci);
}

QString fileMostrato(const QString &nome) { return QDir::toNativeSeparators(DepositoArchiviFile::percorso(nome)); }

}
