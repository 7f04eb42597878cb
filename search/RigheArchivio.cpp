#include "search/RigheArchivio.h"

#include "archive/ArchivioSchede.h"
#include "archive/Scheda.h"
#include "search/RigaElenco.h"

RigheArchivio::RigheArchivio(std::unique_ptr<LetturaArchivio> lettura) : m_lettura(std::move(lettura)) {}

RigheArchivio::~RigheArchivio() = default;

QString RigheArchivio::riga(int posizione)
{
    // An archive changed or cut short since the list was read gives a blank line.
    char record[TScheda::kSize];
    if (!m_lettura || !m_lettura->leggi(posizione, record))
        return QString();
    return RigaElencoDaRecord(record);
}
