/*
 * Keeps archives as rows of the velmora_archivi table on a PostgreSQL server, identified by the
 * nome column. One connection, held by shared pointer, serves the store's own queries and is
 * passed to each ArchivioPostgres made here. Methods that query call assicura first, and crea and
 * elimina tell success by the rows that RETURNING gives back. Work on the records and transfers to
 * or from files are left to ArchivioPostgres.
 */
#include "archive/DepositoArchiviPostgres.h"

#include "archive/ArchivioPostgres.h"
#include "archive/ConnessionePostgres.h"

using C = ConnessionePostgres;

DepositoArchiviPostgres::DepositoArchiviPostgres(const QByteArray &connessione)
    : m_c(std::make_shared<ConnessionePostgres>(connessione))
{
}

DepositoArchiviPostgres::~DepositoArchiviPostgres() = default;

QString DepositoArchiviPostgres::server() const { return m_c->server(); }

QStringList DepositoArchiviPostgres::nomi(bool *ok)
{
    QStringList nomi;
    // A database failure is caught here and reported through *ok instead of reaching the caller as
    // IoError. If the connection or the query fails, the list is still empty.
    try {
        m_c->assicura();
        const C::Risultato r = m_c->esegui("SELECT nome FROM velmora_archivi ORDER BY nome");
        for (int i = 0; i < r.righe(); ++i)
            nomi << r.testo(i, 0);
    } catch (const IoError &) {
        if (ok)
            *ok = false;
        return nomi;
    }
    if (ok)
        *ok = true;
    return nomi;
}

bool DepositoArchiviPostgres::esiste(const QString &nome)
{
    m_c->assicura();
    // The name travels as parameter $1, so a quote in it cannot change the statement.
    return m_c->esegui("SELECT 1 FROM velmora_archivi WHERE nome = $1", {C::testo(nome)}).righe() == 1;
}

void DepositoArchiviPostgres::crea(const QString &nome)
{
    m_c->assicura();
    // A name already present yields no row. Check and insertion are one statement, so two
    // workstations creating the same name at once cannot both succeed, as they could with esiste
    // followed by an insert.
    const C::Risultato r = m_c->esegui(
        "INSERT INTO velmora_archivi (nome) VALUES ($1) ON CONFLICT (nome) DO NOTHING RETURNING id", {C::testo(nome)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server %1 esiste gi\u00E0 un archivio %2.").arg(m_c->server(), nome));
}

// Its records go with it (ON DELETE CASCADE); its logos stay, filed by name.
void DepositoArchiviPostgres::elimina(const QString &nome)
{
    m_c->assicura();
    // No returned row means that no archive had this name.
    const C::Risultato r = m_c->esegui("DELETE FROM velmora_archivi WHERE nome = $1 RETURNING id", {C::testo(nome)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server %1 non c'\u00E8 l'archivio %2.").arg(m_c->server(), nome));
}

std::unique_ptr<ArchivioSchede> DepositoArchiviPostgres::archivio(const QString &nome)
{
    return std::make_unique<ArchivioPostgres>(m_c, nome);
}

QString DepositoArchiviPostgres::salvaBackup(const QString &, int)
{
    throw IoError(QStringLiteral("Il backup degli archivi sul server %1 non \u00E8 ancora disponibile.").arg(m_c->server()));
}

void DepositoArchiviPostgres::ripristinaBackup(const QString &, const QString &, int, const Ripristino::Scelte &,
                                               Ripristino::Resoconto *)
{
    throw IoError(QStringLiteral("Il ripristino di un backup sul server %1 non \u00E8 ancora disponibile.")
                      .arg(m_c->server()));
}

int DepositoArchiviPostgres::trasferisciDaFile(const QString &percorso, const QString &nome)
{
    // The name is not looked up or created beforehand; creaDaFile receives it as given.
    return ArchivioPostgres(m_c, nome).creaDaFile(percorso);
}

int DepositoArchiviPostgres::trasferisciInFile(const QString &nome, const QString &percorso)
{
    // Checked first, so that a missing archive is reported before scriviInFile is given the
    // destination path.
    if (!esiste(nome))
        throw IoError(QStringLiteral("Sul server %1 non c'\u00E8 l'archivio %2.").arg(m_c->server(), nome));
    return ArchivioPostgres(m_c, nome).scriviInFile(percorso);
}
