#include "search/RigheArchivio.h"

#include "archive/Scheda.h"
#include "search/RigaElenco.h"

RigheArchivio::RigheArchivio(const QString &path) { m_cache.open(path); }

QString RigheArchivio::riga(int posizione)
{
    // A file changed or cut short since the list was read gives a blank line.
    char record[TScheda::kSize];
    if (posizione < 1 || !m_cache.read(qint64(posizione - 1) * TScheda::kSize, TScheda::kSize, record))
        return QString();
    return RigaElencoDaRecord(record);
}
