/*
 * Finds the PostgreSQL store by a dynamic_cast of the store in use: on files, or in a build
 * without VELMORA_POSTGRES, the pointer is null and the name empty.
 */
#include "archives_ui/DepositoServer.h"

#include "app/DepositoScelto.h"
#include "archive/DepositoArchivi.h"

#ifdef VELMORA_POSTGRES
#include "postgres/DepositoArchiviPostgres.h"
#endif

namespace DepositoServer {

DepositoArchiviPostgres *deposito()
{
#ifdef VELMORA_POSTGRES
    return dynamic_cast<DepositoArchiviPostgres *>(&DepositoScelto::deposito());
#else
    return nullptr;
#endif
}

QString nome()
{
#ifdef VELMORA_POSTGRES
    if (DepositoArchiviPostgres *d = deposito())
        return d->hostDatabase();
#endif
    return QString();
}

}
