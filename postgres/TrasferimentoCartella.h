#pragma once
// The moves between the program folder's archive files and the server, by
// the archive's name: where the folder's file lies stays with the stores, and
// the windows only name the archive.
#include "postgres/DepositoArchiviPostgres.h"

#include <QString>

namespace TrasferimentoCartella {

// The folder's archive nome onto the server under the same name.
int versoServer(DepositoArchiviPostgres &server, const QString &nome,
                const DepositoArchiviPostgres::Avanzamento &avanzamento, bool sostituisci);
// The server's archive nome into the folder's file of that name.
int versoCartella(DepositoArchiviPostgres &server, const QString &nome,
                  const DepositoArchiviPostgres::Avanzamento &avanzamento, bool sostituisci);
// The folder's file of nome as the messages show it to the user.
QString fileMostrato(const QString &nome);

}
