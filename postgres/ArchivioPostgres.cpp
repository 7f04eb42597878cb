#include "postgres/ArchivioPostgres.h"

#include "archive/Archivio.h"
#include "postgres/ConnessionePostgres.h"
#include "archive/LogoStore.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "platform/RecordCopyFile.h"
#include "text/TextRules.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <cstring>
#include <list>

namespace {

using C = ConnessionePostgres;

// The Numero of an encoded record as stored, trimmed: what "the same
// number" compares, kept in a column of its own for the look-ups.
QByteArray numeroDi(const char *record)
{
    return TScheda::campo(record, TScheda::Numero).senzaSpazi().bytes();
}

// Numbers handed to a query as one text: "x<hex>,x<hex>,..." (the x keeps an
// empty number in the list).
void aggiungiNumero(QByteArray &lista, const QByteArray &numero)
{
    if (!lista.isEmpty())
        lista += ',';
    lista += 'x' + numero.toHex();
}

template <typename T> void aggiungi(QByteArray &pezzo, T n)
{
    char b[sizeof(T)];
    qToBigEndian(n, b);
    pezzo.append(b, int(sizeof(T)));
}

// Records go in by COPY's binary form: a header, then one row per record.
const char kCopia[] = "COPY velmora_schede (archivio, posizione, dati, numero, versione) FROM STDIN (FORMAT binary)";

QByteArray inizioCopia()
{
    QByteArray pezzo("PGCOPY\n\377\r\n\0", 11);
    aggiungi<qint32>(pezzo, 0);
    aggiungi<qint32>(pezzo, 0);
    return pezzo;
}

void aggiungiRiga(QByteArray &pezzo, qint64 archivio, int posizione, const char *record)
{
    const QByteArray numero = numeroDi(record);
    aggiungi<qint16>(pezzo, 5);
    aggiungi<qint32>(pezzo, 8);
    aggiungi<qint64>(pezzo, archivio);
    aggiungi<qint32>(pezzo, 4);
    aggiungi<qint32>(pezzo, posizione);
    aggiungi<qint32>(pezzo, TScheda::kSize);
    pezzo.append(record, TScheda::kSize);
    aggiungi<qint32>(pezzo, qint32(numero.size()));
    pezzo.append(numero);
    aggiungi<qint32>(pezzo, 4);
    aggiungi<qint32>(pezzo, 1);
}

}

// A copy of each archive's records as the server last gave them, in a file
// of the program folder's cache folder (RecordCopyFile), so that a list, an
// export or a summary takes from the server only what changed since: a
// pass over a million records is otherwise seconds of the server sending
// them (about 1 GB), however the client takes them. A file, not the
// process's memory: the records are read through a few cached blocks as
// the archive files are, so that a session stays small whatever the
// archives' size, and the copy outlives the program (a start reads only
// what changed since the last session). The file's header names whose
// records it holds (ConnessionePostgres::identita: the server's system
// identifier, start and database; the records' table and the archive's
// id): a copy of another server or database (a program folder copied and
// pointed elsewhere), of the same server before a restart or restore, or of
// an archive made again under its name is not trusted and built again.
//
// Brought up to date (aggiorna) in one snapshot (REPEATABLE READ, read
// only): the archive's count, the oldest transaction still running then
// (the sync point), and the rows written by the copy's sync point or later
// ones; rows beyond the count are dropped. Every row committed after the
// last snapshot was written by a transaction running then or begun since,
// whose id is at least that snapshot's oldest: none is missed, however the
// commits interleave; a few rows committed just before are asked for twice.
//
// Two program processes of one workstation folder share the file: each
// update holds the copy's lock file alone (taken before the snapshot, so
// that the copy only ever moves forward), and each piece read holds it
// shared. One file per archive rather than one per process: a copy per
// process would be a gigabyte per program open on the workstation, and one
// left by every process that ended.
//
// No room for the copy (a full disk, a read-only folder): the reads go to
// the server as they would without it, and nothing is said (it is only a
// cache); a copy that could not be built is not tried again for a minute.
struct CopiaSchede
{
    QMutex mutex;
    QString percorso;
    qint64 archivio = 0;
    int schede = 0;
    QElapsedTimer senzaSpazio;
};

namespace {

enum class Copia { NonCe, Locale, Server };

QString cartellaCopie() { return ProgramFolder::path() + QStringLiteral("CopieServer"); }

// The entries of the archives read in this process; small (no records).
class RegistroCopie
{
public:
    std::shared_ptr<CopiaSchede> copia(const QByteArray &chiave, const QString &percorso)
    {
        QMutexLocker l(&m_mutex);
        for (auto it = m_copie.begin(); it != m_copie.end(); ++it)
            if (it->first == chiave && it->second->percorso == percorso)
                return it->second;
        m_copie.emplace_back(chiave, std::make_shared<CopiaSchede>());
        m_copie.back().second->percorso = percorso;
        return m_copie.back().second;
    }
    void dimentica()
    {
        QMutexLocker l(&m_mutex);
        m_copie.clear();
    }

private:
    QMutex m_mutex;
    std::list<std::pair<QByteArray, std::shared_ptr<CopiaSchede>>> m_copie;
};

RegistroCopie &registro()
{
    static RegistroCopie r;
    return r;
}

// One file per database name and archive name: a folder pointed at
// another server finds the file of the same name and its header tells it
// apart.
std::shared_ptr<CopiaSchede> copiaDi(ConnessionePostgres &c, const QString &nome)
{
    const QString server = c.server();
    const QByteArray database = server.mid(server.lastIndexOf(QLatin1Char('/')) + 1).toUtf8();
    const QString file = QString::fromLatin1(
        QCryptographicHash::hash(database + '\0' + nome.toUtf8(), QCryptographicHash::Sha1).toHex().left(24));
    return registro().copia(c.identita() + '#' + nome.toUtf8(),
                            cartellaCopie() + QLatin1Char('/') + file + QStringLiteral(".copia"));
}

void controllaRiga(const QList<QPair<const char *, int>> &campi)
{
    if (campi.size() != 2 || campi[0].second != 4 || campi[1].second != TScheda::kSize)
        throw IoError(QStringLiteral("Scheda incompleta."));
}

// Brings the file of k (its mutex held) up to the server's archive nome.
// NonCe when the server has no archive of that name; Server when the copy
// cannot be kept (the reads then go to the server); Locale when the file
// holds the archive as of this snapshot (k.schede records). Outside any
// transaction of the caller's. Throws IoError for the server's failures;
// the file is then left as its protocol leaves it (marked being updated
// when records had changed).
Copia aggiorna(ConnessionePostgres &c, const QString &nome, CopiaSchede &k)
{
    const QByteArray server = c.identita();
    RecordCopyFile file(k.percorso, TScheda::kSize);
    const bool bloccata = FileSystem::makePath(cartellaCopie()) && file.lock();
    c.esegui("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    try {
        const C::Risultato r = c.esegui(
            "SELECT id, schede, pg_snapshot_xmin(pg_current_snapshot())::text::bigint, "
            "'velmora_schede'::regclass::oid::bigint FROM velmora_archivi WHERE nome = $1",
            {C::testo(nome)});
        if (r.righe() != 1) {
            c.esegui("COMMIT");
            k.archivio = 0;
            k.schede = 0;
            return Copia::NonCe;
        }
        const qint64 archivio = r.intero(0, 0), schede = r.intero(0, 1), soglia = r.intero(0, 2),
                     tabella = r.intero(0, 3);
        if (schede > TArchivio::kMassimoSchede)
            throw ArchivioTroppoGrande();
        k.archivio = archivio;
        k.schede = int(schede);
        const RecordCopyFile::Header nuova{server + "/tabella " + QByteArray::number(tabella) + "/archivio " +
                                               QByteArray::number(archivio),
                                           schede, soglia};
        const auto alServer = [&] {
            c.letturaChiudi();
            c.esegui("COMMIT");
            return Copia::Server;
        };
        if (!bloccata)
            return alServer();
        RecordCopyFile::Header h;
        QList<QPair<const char *, int>> campi;
        // A copy from a snapshot this one does not follow is built again.
        if (file.readClean(&h) && h.identity == nuova.identity && h.syncPoint <= soglia) {
            const qint64 prima = qMin<qint64>(h.count, schede);
            c.letturaInizia("COPY (SELECT posizione, dati FROM velmora_schede WHERE archivio = " +
                            QByteArray::number(archivio) + " AND posizione <= " + QByteArray::number(schede) +
                            " AND cambio >= " + QByteArray::number(h.syncPoint) +
                            " ORDER BY posizione) TO STDOUT (FORMAT binary)");
            // Every position past the copy's end must come: counted, as the
            // table keeps each position once.
            qint64 nuove = 0, ultima = 0;
            bool iniziato = false;
            while (c.letturaRiga(campi)) {
                controllaRiga(campi);
                const qint64 posizione = qFromBigEndian<qint32>(campi[0].first);
                if (posizione <= ultima || posizione < 1 || posizione > schede)
                    throw IoError(QStringLiteral("Scheda incompleta."));
                ultima = posizione;
                if (posizione > prima)
                    ++nuove;
                if ((!iniziato && !(iniziato = file.beginUpdate())) || !file.writeRecord(posizione, campi[1].first)) {
                    file.discard();
                    return alServer();
                }
            }
            if (nuove != schede - prima)
                throw IoError(QStringLiteral("Scheda incompleta."));
            if (!iniziato && schede != h.count && !(iniziato = file.beginUpdate())) {
                file.discard();
                return alServer();
            }
            if (iniziato && !file.finishUpdate(nuova)) {
                file.discard();
                return alServer();
            }
            if (!iniziato && soglia != h.syncPoint)
                file.writeSyncPoint(nuova);
            c.esegui("COMMIT");
            return Copia::Locale;
        }
        // Built again whole, when there is room for it. A build cut off (a
        // program killed midway) left its temporary file: one nothing has
        // written to for ten minutes is no build under way.
        for (const QString &n : FileSystem::filesWithSuffix(cartellaCopie(), QStringLiteral(".tmp"))) {
            const QString t = cartellaCopie() + QLatin1Char('/') + n;
            QString ignorato;
            if (FileSystem::isTemporaryName(n) &&
                QDateTime::currentMSecsSinceEpoch() - FileSystem::modifiedMsecs(t) > 10 * 60 * 1000)
                FileSystem::removeFile(t, &ignorato);
        }
        const qint64 bisogno = RecordCopyFile::kHeaderSize + schede * TScheda::kSize;
        const qint64 libero = FileSystem::freeBytes(cartellaCopie());
        if ((k.senzaSpazio.isValid() && !k.senzaSpazio.hasExpired(60000)) || (libero >= 0 && libero < bisogno)) {
            file.discard();
            return alServer();
        }
        c.letturaInizia("COPY (SELECT posizione, dati FROM velmora_schede WHERE archivio = " +
                        QByteArray::number(archivio) + " AND posizione <= " + QByteArray::number(schede) +
                        " ORDER BY posizione) TO STDOUT (FORMAT binary)");
        const bool fatta = file.build(nuova, [&](const RecordCopyFile::Append &accoda) {
            qint64 attesa = 1;
            while (c.letturaRiga(campi)) {
                controllaRiga(campi);
                if (qFromBigEndian<qint32>(campi[0].first) != attesa++)
                    throw IoError(QStringLiteral("Scheda incompleta."));
                if (!accoda(campi[1].first))
                    return false;
            }
            if (attesa != schede + 1)
                throw IoError(QStringLiteral("Scheda incompleta."));
            return true;
        });
        if (!fatta) {
            k.senzaSpazio.start();
            file.discard();
            return alServer();
        }
        k.senzaSpazio.invalidate();
        c.esegui("COMMIT");
        return Copia::Locale;
    } catch (...) {
        try {
            c.letturaChiudi();
            if (c.inTransazione())
                c.esegui("ROLLBACK");
        } catch (const IoError &) {
        }
        throw;
    }
}

}

ArchivioPostgres::ArchivioPostgres(std::shared_ptr<ConnessionePostgres> connessione, const QString &nome)
    : m_c(std::move(connessione)), m_nome(nome)
{
}

ArchivioPostgres::~ArchivioPostgres() { chiudiLettura(); }

void ArchivioPostgres::dimenticaCopie(bool files)
{
    registro().dimentica();
    if (files)
        FileSystem::removeFolder(cartellaCopie());
}

void ArchivioPostgres::chiudiLettura()
{
    if (m_lettura && m_c->letturaInCorso() == m_lettura) {
        try {
            m_c->letturaChiudi();
        } catch (const IoError &) {
            // A session lost has no read left.
        }
    }
    m_lettura = 0;
    m_letturaSeguente = 0;
}

QString ArchivioPostgres::identita() const { return QStringLiteral("postgresql://") + m_c->server() + QLatin1Char('#') + m_nome; }

bool ArchivioPostgres::esiste()
{
    m_c->assicura();
    return m_c->esegui("SELECT 1 FROM velmora_archivi WHERE nome = $1", {C::testo(m_nome)}).righe() == 1;
}

void ArchivioPostgres::apri()
{
    chiudiLettura();
    m_id = 0;
    m_c->assicura();
    m_c->esegui("INSERT INTO velmora_archivi (nome) VALUES ($1) ON CONFLICT (nome) DO NOTHING", {C::testo(m_nome)});
    const C::Risultato r = m_c->esegui("SELECT id FROM velmora_archivi WHERE nome = $1", {C::testo(m_nome)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("L'archivio %1 non si trova sul server %2.").arg(m_nome, m_c->server()));
    m_id = r.intero(0, 0);
}

// Nothing is held between actions: every write was committed when it
// returned; a read ahead left by a pass that stopped midway is ended.
void ArchivioPostgres::chiudi()
{
    chiudiLettura();
    m_id = 0;
}

void ArchivioPostgres::abbandona()
{
    chiudiLettura();
    m_id = 0;
}

qint64 ArchivioPostgres::id() const
{
    if (!m_id)
        throw IoError(QStringLiteral("Archivio non aperto."));
    return m_id;
}

int ArchivioPostgres::numeroSchede()
{
    const qint64 archivio = id();
    m_c->assicura();
    const C::Risultato r = m_c->esegui("SELECT schede FROM velmora_archivi WHERE id = $1", {C::intero(archivio)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("L'archivio %1 non si trova pi\u00F9 sul server %2.").arg(m_nome, m_c->server()));
    const qint64 n = r.intero(0, 0);
    if (n > TArchivio::kMassimoSchede)
        throw ArchivioTroppoGrande();
    return int(n);
}

int ArchivioPostgres::schedeBloccate(bool perAccodare)
{
    const C::Risultato r = m_c->esegui(perAccodare ? "SELECT schede FROM velmora_archivi WHERE id = $1 FOR UPDATE"
                                                   : "SELECT schede FROM velmora_archivi WHERE id = $1 FOR SHARE",
                                       {C::intero(id())});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("L'archivio %1 non si trova pi\u00F9 sul server %2.").arg(m_nome, m_c->server()));
    return int(r.intero(0, 0));
}

// Outside a transaction a pass reads from the archive's copy file (see
// CopiaSchede): its first block brings the copy up to date, the blocks
// after it are the file's, and a block past the copy's end or after a
// write of this archive object brings it up to date again. Without a copy
// (no room for it) the blocks come from the server as inside a transaction.
void ArchivioPostgres::leggiBlocco(int posizione, int quante, QByteArray &into)
{
    const qint64 archivio = id();
    if (posizione < 1 || quante < 0)
        throw IoError(QStringLiteral("Posizione non valida."));
    into.resize(qsizetype(quante) * TScheda::kSize);
    if (quante == 0)
        return;
    if (m_c->inTransazione()) {
        m_copiaLocale.reset();
        leggiDalServer(archivio, posizione, quante, into);
        return;
    }
    const bool seguito = posizione == m_letturaSeguente && m_letturaArchivio == archivio;
    if (seguito && !m_copiaLocale && m_lettura) {
        leggiDalServer(archivio, posizione, quante, into);
        return;
    }
    if (seguito && m_copiaLocale && qint64(posizione) + quante - 1 <= m_schedeCopia &&
        m_copiaLocale->read(posizione, quante, into.data())) {
        m_letturaSeguente = qint64(posizione) + quante;
        return;
    }
    chiudiLettura();
    m_copiaLocale.reset();
    m_c->assicura();
    const std::shared_ptr<CopiaSchede> copia = copiaDi(*m_c, m_nome);
    QMutexLocker l(&copia->mutex);
    const Copia esito = aggiorna(*m_c, m_nome, *copia);
    if (esito == Copia::NonCe || copia->archivio != archivio)
        throw IoError(QStringLiteral("L'archivio %1 non si trova pi\u00F9 sul server %2.").arg(m_nome, m_c->server()));
    m_letturaArchivio = archivio;
    if (esito == Copia::Locale) {
        if (qint64(posizione) + quante - 1 > copia->schede)
            throw IoError(QStringLiteral("Scheda incompleta."));
        auto lettore = std::make_unique<RecordCopyReader>(TScheda::kSize);
        if (lettore->open(copia->percorso) && lettore->read(posizione, quante, into.data())) {
            m_copiaLocale = std::move(lettore);
            m_schedeCopia = copia->schede;
            m_letturaSeguente = qint64(posizione) + quante;
            return;
        }
    }
    l.unlock();
    leggiDalServer(archivio, posizione, quante, into);
}

// Inside a transaction (the transaction's own snapshot), or without a copy
// file: the records come by
// COPY in binary form, each row its position and its bytes as stored: no
// result of a block's size built and freed per block, and no query per
// block in a pass. A read that goes on from where the one before ended
// takes the next records ahead in the same COPY (up to kAvanti), which the
// following reads then take as they arrive; a read that is not the next,
// any other command on the connection, or the archive object closed or
// dropped ends it.
void ArchivioPostgres::leggiDalServer(qint64 archivio, int posizione, int quante, QByteArray &into)
{
    const bool seguito = archivio == m_letturaArchivio && posizione == m_letturaSeguente;
    m_letturaSeguente = 0;
    if (!(seguito && m_lettura && m_c->letturaInCorso() == m_lettura && m_letturaProssima == posizione)) {
        m_lettura = 0;
        m_c->assicura();
    }
    bool nuova = false;
    QList<QPair<const char *, int>> campi;
    for (int letti = 0; letti < quante;) {
        const qint64 da = qint64(posizione) + letti;
        if (!m_lettura || m_c->letturaInCorso() != m_lettura) {
            qint64 a = da + (quante - letti) - 1;
            if (seguito)
                a = qMax(a, da + qMin<qint64>(qint64(quante) * 16, kAvanti) - 1);
            m_letturaInTransazione = m_c->inTransazione();
            m_lettura = m_c->letturaInizia(
                "COPY (SELECT posizione, dati FROM velmora_schede WHERE archivio = " + QByteArray::number(archivio) +
                " AND posizione BETWEEN " + QByteArray::number(da) + " AND " + QByteArray::number(a) +
                " ORDER BY posizione) TO STDOUT (FORMAT binary)");
            m_letturaArchivio = archivio;
            m_letturaProssima = da;
            nuova = true;
        }
        bool riga = false;
        try {
            riga = m_c->letturaRiga(campi);
        } catch (const IoError &) {
            // A session lost between the blocks of a pass (a server
            // restarted, an administrator) is taken up again, as any
            // action after one would be; not inside a transaction, whose
            // one snapshot a new session would not continue.
            if (nuova || m_letturaInTransazione)
                throw;
            m_lettura = 0;
            m_c->assicura();
            continue;
        }
        if (!riga) {
            m_lettura = 0;
            // A read taken ahead sees the archive as it was then: records
            // added since are asked for again.
            if (nuova)
                throw IoError(QStringLiteral("Scheda incompleta."));
            m_c->assicura();
            continue;
        }
        if (campi.size() != 2 || campi[0].second != 4 || campi[1].second != TScheda::kSize ||
            qFromBigEndian<qint32>(campi[0].first) != da) {
            m_lettura = 0;
            m_c->letturaChiudi();
            throw IoError(QStringLiteral("Scheda incompleta."));
        }
        std::memcpy(into.data() + qsizetype(letti) * TScheda::kSize, campi[1].first, size_t(TScheda::kSize));
        ++m_letturaProssima;
        ++letti;
    }
    m_letturaSeguente = qint64(posizione) + quante;
}

void ArchivioPostgres::riscriviScheda(int posizione, const TScheda &scheda, const TScheda *caricata)
{
    // A pass read after a write asks the server again.
    m_letturaSeguente = 0;
    const qint64 archivio = id();
    if (posizione < 1)
        throw IoError(QStringLiteral("Posizione non valida."));
    const QByteArray record = scheda.encode();
    m_c->assicura();
    TransazionePostgres t(*m_c);
    // Appends and batches wait meanwhile, as they wait for the file's lock.
    schedeBloccate(false);
    const C::Risultato r = m_c->esegui(
        "SELECT dati FROM velmora_schede WHERE archivio = $1 AND posizione = $2 FOR UPDATE",
        {C::intero(archivio), C::intero(posizione)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione));
    const TScheda ora = TScheda::decode(r.dati(0, 0));
    if (caricata && ora != *caricata)
        throw SchedaModificata(ora);
    m_c->esegui("UPDATE velmora_schede SET dati = $3, numero = $4, versione = versione + 1 "
                "WHERE archivio = $1 AND posizione = $2",
                {C::intero(archivio), C::intero(posizione), C::dati(record), C::dati(numeroDi(record.constData()))});
    t.conferma();
}

int ArchivioPostgres::accoda(const QByteArray &record)
{
    const int n = schedeBloccate(true);
    if (n >= TArchivio::kMassimoSchede)
        throw ArchivioTroppoGrande();
    m_c->esegui("INSERT INTO velmora_schede (archivio, posizione, dati, numero) VALUES ($1, $2, $3, $4)",
                {C::intero(m_id), C::intero(n + 1), C::dati(record), C::dati(numeroDi(record.constData()))});
    m_c->esegui("UPDATE velmora_archivi SET schede = $2 WHERE id = $1", {C::intero(m_id), C::intero(n + 1)});
    return n + 1;
}

int ArchivioPostgres::accodaScheda(const TScheda &scheda)
{
    // A pass read after a write asks the server again.
    m_letturaSeguente = 0;
    id();
    const QByteArray record = scheda.encode();
    m_c->assicura();
    TransazionePostgres t(*m_c);
    const int posizione = accoda(record);
    t.conferma();
    return posizione;
}

int ArchivioPostgres::accodaSchedaNumeroNuovo(const TScheda &scheda, int *doppione)
{
    // A pass read after a write asks the server again.
    m_letturaSeguente = 0;
    const qint64 archivio = id();
    const QByteArray record = scheda.encode();
    m_c->assicura();
    TransazionePostgres t(*m_c);
    // The look and the append under the archive's row lock: one step.
    schedeBloccate(true);
    const C::Risultato r = m_c->esegui(
        "SELECT posizione FROM velmora_schede WHERE archivio = $1 AND numero = $2 ORDER BY posizione LIMIT 1",
        {C::intero(archivio), C::dati(numeroDi(record.constData()))});
    if (r.righe() == 1) {
        *doppione = int(r.intero(0, 0));
        return 0;
    }
    *doppione = 0;
    const int posizione = accoda(record);
    t.conferma();
    return posizione;
}

QList<NumeriGiaAssegnati::Doppione> ArchivioPostgres::doppioni(const QByteArray &numeriEsadecimali)
{
    const C::Risultato r = m_c->esegui(
        "SELECT posizione, dati FROM velmora_schede WHERE archivio = $1 AND numero = ANY ("
        "SELECT decode(substr(n, 2), 'hex') FROM unnest(string_to_array($2, ',')) AS n) ORDER BY posizione",
        {C::intero(id()), C::testo(QString::fromLatin1(numeriEsadecimali))});
    QList<NumeriGiaAssegnati::Doppione> trovati;
    for (int i = 0; i < r.righe(); ++i)
        trovati.append({TScheda::decode(r.dati(i, 1))[TScheda::Numero].trimmed(), int(r.intero(i, 0))});
    return trovati;
}

QList<NumeriGiaAssegnati::Doppione> ArchivioPostgres::numeriUsati(const QSet<QString> &numeri)
{
    id();
    QByteArray lista;
    for (const QString &numero : numeri) {
        TScheda s;
        s[TScheda::Numero] = numero;
        aggiungiNumero(lista, numeroDi(s.encode().constData()));
    }
    if (numeri.isEmpty())
        return {};
    m_c->assicura();
    return doppioni(lista);
}

EsitoLottoSchede ArchivioPostgres::accodaLotto(const LottoSchede &lotto)
{
    // A pass read after a write asks the server again.
    m_letturaSeguente = 0;
    const qint64 archivio = id();
    const int quante = lotto.quante;
    m_c->assicura();
    TransazionePostgres t(*m_c);
    const int prima = schedeBloccate(true);
    if (lotto.schedeAttese >= 0 && prima != lotto.schedeAttese)
        throw ArchivioCambiato();
    if (qint64(prima) + qMax(0, quante) > TArchivio::kMassimoSchede)
        throw ArchivioTroppoGrande();
    EsitoLottoSchede esito;
    if (quante <= 0)
        return esito;
    if (lotto.controllaNumeri) {
        QByteArray lista;
        for (int i = 0; i < quante; ++i)
            aggiungiNumero(lista, numeroDi(lotto.scheda(i).encode().constData()));
        QList<NumeriGiaAssegnati::Doppione> trovati;
        for (const NumeriGiaAssegnati::Doppione &d : doppioni(lista))
            if (!lotto.numeriAccettati.contains(d.numero))
                trovati.append(d);
        if (!trovati.isEmpty())
            throw NumeriGiaAssegnati(trovati);
    }

    // The records go in by COPY's binary form, a block at a time, so that
    // a batch of any size is never held whole; all in the one transaction.
    m_c->copiaInizia(kCopia);
    bool inCopia = true;
    try {
        QByteArray pezzo = inizioCopia();
        char record[TScheda::kSize];
        const int perBlocco = 1024;
        for (int primo = 0; primo < quante; primo += perBlocco) {
            const int n = qMin(perBlocco, quante - primo);
            for (int i = 0; i < n; ++i) {
                lotto.scheda(primo + i).encodeInto(record);
                aggiungiRiga(pezzo, archivio, prima + 1 + primo + i, record);
            }
            m_c->copiaDati(pezzo);
            pezzo.clear();
            if (lotto.avanzamento && !lotto.avanzamento(primo + n)) {
                m_c->copiaInterrompi();
                return esito;
            }
        }
        aggiungi<qint16>(pezzo, -1);
        m_c->copiaDati(pezzo);
        inCopia = false;
        m_c->copiaFine();
        m_c->esegui("UPDATE velmora_archivi SET schede = $2 WHERE id = $1",
                    {C::intero(archivio), C::intero(qint64(prima) + quante)});
        if (!lotto.logo.isNull()) {
            // In the batch's transaction: its logos go with its records or not at all.
            const QByteArray jpeg = LogoStore::encoded(lotto.logo);
            if (jpeg.isEmpty())
                esito.loghiNonSalvati = quante;
            else
                m_c->esegui("INSERT INTO velmora_loghi (archivio, posizione, jpeg) "
                            "SELECT $1, g, $4 FROM generate_series($2::integer, $3::integer) AS g "
                            "ON CONFLICT (archivio, posizione) DO UPDATE SET jpeg = EXCLUDED.jpeg",
                            {C::testo(m_nome.trimmed()), C::intero(prima + 1), C::intero(qint64(prima) + quante),
                             C::dati(jpeg)});
            if (lotto.avanzamentoLoghi)
                lotto.avanzamentoLoghi(quante);
        } else if (lotto.loghi) {
            esito.loghiNonSalvati = lotto.loghi(prima + 1);
        }
    } catch (...) {
        if (inCopia)
            m_c->copiaInterrompi();
        throw;
    }
    t.conferma();
    esito.primaPosizione = prima + 1;
    return esito;
}

// Logos are filed under the archive's name, as the files are: they stay
// when its records are deleted.
bool ArchivioPostgres::caricaLogo(int posizione, QImage *out)
{
    try {
        m_c->assicura();
        const C::Risultato r = m_c->esegui("SELECT jpeg FROM velmora_loghi WHERE archivio = $1 AND posizione = $2",
                                           {C::testo(m_nome.trimmed()), C::intero(posizione)});
        if (r.righe() != 1)
            return false;
        const QImage logo = LogoStore::fitted(LogoStore::decode(r.dati(0, 0), "jpg"));
        if (logo.isNull())
            return false;
        *out = logo;
        return true;
    } catch (const IoError &) {
        return false;
    }
}

QByteArray ArchivioPostgres::datiLogo(int posizione)
{
    try {
        m_c->assicura();
        const C::Risultato r = m_c->esegui("SELECT jpeg FROM velmora_loghi WHERE archivio = $1 AND posizione = $2",
                                           {C::testo(m_nome.trimmed()), C::intero(posizione)});
        return r.righe() == 1 ? r.dati(0, 0) : QByteArray();
    } catch (const IoError &) {
        return QByteArray();
    }
}

bool ArchivioPostgres::salvaLogo(int posizione, const QImage &logo)
{
    const QByteArray jpeg = LogoStore::encoded(logo);
    if (jpeg.isEmpty())
        return false;
    try {
        m_c->assicura();
        m_c->esegui("INSERT INTO velmora_loghi (archivio, posizione, jpeg) VALUES ($1, $2, $3) "
                    "ON CONFLICT (archivio, posizione) DO UPDATE SET jpeg = EXCLUDED.jpeg",
                    {C::testo(m_nome.trimmed()), C::intero(posizione), C::dati(jpeg)});
        return true;
    } catch (const IoError &) {
        return false;
    }
}

namespace {
// As the file's log keeps a cell: trimmed, control characters as blanks.
QString cella(const QString &testo) { return TextRules::blankControls(TextRules::trimmed(testo)); }

VoceIncasso voceDi(const C::Risultato &r, int riga)
{
    VoceIncasso v;
    v.data = QDate::fromString(r.testo(riga, 0), QStringLiteral("dd/MM/yyyy"));
    v.ora = QTime::fromString(r.testo(riga, 1), QStringLiteral("HH:mm:ss"));
    v.posizione = int(r.intero(riga, 2));
    v.numero = r.testo(riga, 3);
    v.valore = r.testo(riga, 4);
    return v;
}
}

class IncassiPostgres : public IncassiArchivio
{
public:
    explicit IncassiPostgres(ArchivioPostgres &archivio) : m_archivio(archivio) {}
    std::optional<VoceIncasso> pagato(int posizione, const QString &numero) override
    {
        return m_archivio.pagato(posizione, numero);
    }
    std::optional<VoceIncasso> incassa(int posizione, const TScheda &letta, const QDateTime &quando) override
    {
        return m_archivio.incassa(posizione, letta, quando);
    }

private:
    ArchivioPostgres &m_archivio;
};

namespace {
// A list's lines from the archive's copy file (see CopiaSchede), through a
// small block cache: brought up to date by the first line asked for, by a
// line past the copy's end, and by a line that is not the one after the
// last (a list scrolled, a window shown again) once a second has gone since
// the last time, so that what a list shows is what the server held when it
// was shown, as the file store's reader shows the file as it is. The lines
// a list or an export takes one after the other, and the many a sort or a
// find-as-you-type takes all over the list within that second, are the
// copy's. Inside a transaction someone else holds on the connection the
// copy serves as it is. Without a copy (no room for it) the lines come
// from the server, a block of them at a time.
class LetturaPostgres : public LetturaArchivio
{
public:
    LetturaPostgres(std::shared_ptr<ConnessionePostgres> c, const QString &nome)
        : m_c(std::move(c)), m_nome(nome), m_lettore(TScheda::kSize)
    {
    }

    bool leggi(int posizione, char *record) override
    {
        if (posizione < 1)
            return false;
        const bool seguito = m_modo != Copia::NonCe &&
                             (posizione == m_prossima || (m_aggiornata.isValid() && !m_aggiornata.hasExpired(1000)));
        m_prossima = 0;
        try {
            for (bool aggiornata = false;; aggiornata = true) {
                if (!seguito || aggiornata) {
                    if (m_c->inTransazione()) {
                        if (m_modo == Copia::NonCe)
                            return false;
                    } else {
                        m_c->assicura();
                        const std::shared_ptr<CopiaSchede> copia = copiaDi(*m_c, m_nome);
                        QMutexLocker l(&copia->mutex);
                        m_aggiornata.invalidate();
                        m_modo = Copia::NonCe;
                        m_lettore.close();
                        m_primo = 0;
                        const Copia esito = aggiorna(*m_c, m_nome, *copia);
                        m_schede = copia->schede;
                        m_modo = esito == Copia::Locale && !m_lettore.open(copia->percorso) ? Copia::Server : esito;
                        m_aggiornata.start();
                        if (m_modo == Copia::NonCe)
                            return false;
                    }
                }
                if (posizione <= m_schede &&
                    (m_modo == Copia::Locale ? m_lettore.record(posizione, record) : dalServer(posizione, record)))
                    break;
                if (!seguito || aggiornata)
                    return false;
            }
        } catch (const IoError &) {
            return false;
        }
        m_prossima = posizione + 1;
        return true;
    }

private:
    // The block of kBlocco lines that holds posizione, from the server.
    bool dalServer(int posizione, char *record)
    {
        const int primo = (posizione - 1) / kBlocco * kBlocco + 1;
        if (primo != m_primo) {
            m_primo = 0;
            m_blocco.clear();
            const C::Risultato r = m_c->esegui(
                "SELECT s.dati FROM velmora_schede s JOIN velmora_archivi a ON a.id = s.archivio "
                "WHERE a.nome = $1 AND s.posizione BETWEEN $2 AND $3 ORDER BY s.posizione",
                {C::testo(m_nome), C::intero(primo), C::intero(primo + kBlocco - 1)});
            for (int i = 0; i < r.righe(); ++i) {
                int n = 0;
                const char *dati = r.valore(i, 0, &n);
                if (n != TScheda::kSize)
                    break;
                m_blocco.append(dati, n);
            }
            m_primo = primo;
        }
        const qsizetype inizio = qsizetype(posizione - m_primo) * TScheda::kSize;
        if (inizio + TScheda::kSize > m_blocco.size())
            return false;
        std::memcpy(record, m_blocco.constData() + inizio, TScheda::kSize);
        return true;
    }

    static constexpr int kBlocco = 256;
    std::shared_ptr<ConnessionePostgres> m_c;
    QString m_nome;
    RecordCopyReader m_lettore;
    Copia m_modo = Copia::NonCe;
    int m_schede = 0, m_prossima = 0, m_primo = 0;
    QByteArray m_blocco;
    QElapsedTimer m_aggiornata;
};
}

std::unique_ptr<LetturaArchivio> ArchivioPostgres::lettura() { return std::make_unique<LetturaPostgres>(m_c, m_nome); }

void ArchivioPostgres::assicuraTabelle()
{
    m_c->assicura();
    if (m_tabelle)
        return;
    const C::Risultato c = m_c->esegui("SELECT to_regclass('velmora_impostazioni') IS NOT NULL");
    if (c.righe() != 1 || !c.intero(0, 0)) {
        TransazionePostgres t(*m_c);
        // Two workstations at once make them once.
        m_c->esegui("SELECT pg_advisory_xact_lock(7236002)");
        m_c->esegui("CREATE TABLE IF NOT EXISTS velmora_incassi ("
                    "riga bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, archivio text NOT NULL, "
                    "data text NOT NULL, ora text NOT NULL, posizione integer NOT NULL, "
                    "numero text NOT NULL, valore text NOT NULL)");
        m_c->esegui("CREATE INDEX IF NOT EXISTS velmora_incassi_posizione ON velmora_incassi (archivio, posizione)");
        m_c->esegui("CREATE TABLE IF NOT EXISTS velmora_predefiniti (archivio text PRIMARY KEY, "
                    "inizio text NOT NULL, scadenza text NOT NULL, valore text NOT NULL, luogo text NOT NULL, "
                    "condizioni text NOT NULL)");
        m_c->esegui("CREATE TABLE IF NOT EXISTS velmora_impostazioni (archivio text NOT NULL, sezione text NOT NULL, "
                    "chiave text NOT NULL, valore text NOT NULL, PRIMARY KEY (archivio, sezione, chiave))");
        t.conferma();
    }
    m_tabelle = true;
}

std::unique_ptr<IncassiArchivio> ArchivioPostgres::incassi()
{
    id();
    assicuraTabelle();
    return std::make_unique<IncassiPostgres>(*this);
}

std::optional<VoceIncasso> ArchivioPostgres::pagato(int posizione, const QString &numero)
{
    assicuraTabelle();
    const C::Risultato r = m_c->esegui(
        "SELECT data, ora, posizione, numero, valore FROM velmora_incassi WHERE archivio = $1 AND posizione = $2 "
        "ORDER BY riga",
        {C::testo(m_nome.trimmed()), C::intero(posizione)});
    QList<VoceIncasso> voci;
    for (int i = 0; i < r.righe(); ++i)
        voci.append(voceDi(r, i));
    return IncassiArchivio::pagatoIn(voci, posizione, numero);
}

std::optional<VoceIncasso> ArchivioPostgres::incassa(int posizione, const TScheda &letta, const QDateTime &quando)
{
    // A pass read after a write asks the server again.
    m_letturaSeguente = 0;
    const qint64 archivio = id();
    if (posizione < 1)
        throw IoError(QStringLiteral("Posizione non valida."));
    assicuraTabelle();
    TransazionePostgres t(*m_c);
    schedeBloccate(false);
    // The record's row lock: a second workstation cashing it waits here,
    // then finds the first one's line.
    const C::Risultato r = m_c->esegui(
        "SELECT dati FROM velmora_schede WHERE archivio = $1 AND posizione = $2 FOR UPDATE",
        {C::intero(archivio), C::intero(posizione)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("La scheda %1 non esiste in archivio.").arg(posizione));
    if (const auto voce = pagato(posizione, letta[TScheda::Numero]))
        return voce;
    const TScheda ora = TScheda::decode(r.dati(0, 0));
    if (ora != letta)
        throw SchedaModificata(ora);
    TScheda scritta = letta;
    scritta[TScheda::Incassato] = incassatoSi();
    const QByteArray record = scritta.encode();
    m_c->esegui("UPDATE velmora_schede SET dati = $3, numero = $4, versione = versione + 1 "
                "WHERE archivio = $1 AND posizione = $2",
                {C::intero(archivio), C::intero(posizione), C::dati(record), C::dati(numeroDi(record.constData()))});
    m_c->esegui("INSERT INTO velmora_incassi (archivio, data, ora, posizione, numero, valore) "
                "VALUES ($1, $2, $3, $4, $5, $6)",
                {C::testo(m_nome.trimmed()), C::testo(quando.toString(QStringLiteral("dd/MM/yyyy"))),
                 C::testo(quando.toString(QStringLiteral("HH:mm:ss"))), C::intero(posizione),
                 C::testo(cella(scritta[TScheda::Numero])), C::testo(cella(scritta[TScheda::Valore]))});
    t.conferma();
    return std::nullopt;
}

QList<VoceIncasso> ArchivioPostgres::registroIncassi()
{
    QList<VoceIncasso> voci;
    try {
        assicuraTabelle();
        const C::Risultato r = m_c->esegui(
            "SELECT data, ora, posizione, numero, valore FROM velmora_incassi WHERE archivio = $1 ORDER BY riga",
            {C::testo(m_nome.trimmed())});
        for (int i = 0; i < r.righe(); ++i)
            voci.append(voceDi(r, i));
    } catch (const ErroreRegistroIncassi &) {
        throw;
    } catch (const IoError &e) {
        throw ErroreRegistroIncassi(e.message());
    }
    return voci;
}

DatiBuono ArchivioPostgres::datiBuono()
{
    assicuraTabelle();
    const C::Risultato r = m_c->esegui(
        "SELECT inizio, scadenza, valore, luogo, condizioni FROM velmora_predefiniti WHERE archivio = $1",
        {C::testo(m_nome.trimmed())});
    DatiBuono d;
    if (r.righe() == 1) {
        d.inizio = r.testo(0, 0);
        d.scadenza = r.testo(0, 1);
        d.valore = r.testo(0, 2);
        d.luogo = r.testo(0, 3);
        d.condizioni = r.testo(0, 4);
    }
    return d;
}

void ArchivioPostgres::scriviDatiBuono(const DatiBuono &dati)
{
    assicuraTabelle();
    m_c->esegui("INSERT INTO velmora_predefiniti (archivio, inizio, scadenza, valore, luogo, condizioni) "
                "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (archivio) DO UPDATE SET inizio = EXCLUDED.inizio, "
                "scadenza = EXCLUDED.scadenza, valore = EXCLUDED.valore, luogo = EXCLUDED.luogo, "
                "condizioni = EXCLUDED.condizioni",
                {C::testo(m_nome.trimmed()), C::testo(TextRules::trimmed(dati.inizio)),
                 C::testo(TextRules::trimmed(dati.scadenza)), C::testo(TextRules::trimmed(dati.valore)),
                 C::testo(TextRules::trimmed(dati.luogo)), C::testo(TextRules::trimmed(dati.condizioni))});
}

QString ArchivioPostgres::luogoDatiBuono() const
{
    return QStringLiteral("%1 (%2)").arg(m_c->server(), m_nome.trimmed());
}

QString ArchivioPostgres::impostazione(const QString &sezione, const QString &chiave)
{
    assicuraTabelle();
    const C::Risultato r = m_c->esegui(
        "SELECT valore FROM velmora_impostazioni WHERE archivio = $1 AND sezione = $2 AND chiave = $3",
        {C::testo(m_nome.trimmed()), C::testo(sezione), C::testo(chiave)});
    return r.righe() == 1 ? r.testo(0, 0) : QString();
}

void ArchivioPostgres::scriviImpostazioni(const QString &sezione, const QList<QPair<QString, QString>> &valori)
{
    assicuraTabelle();
    TransazionePostgres t(*m_c);
    for (const auto &v : valori)
        m_c->esegui("INSERT INTO velmora_impostazioni (archivio, sezione, chiave, valore) VALUES ($1, $2, $3, $4) "
                    "ON CONFLICT (archivio, sezione, chiave) DO UPDATE SET valore = EXCLUDED.valore",
                    {C::testo(m_nome.trimmed()), C::testo(sezione), C::testo(v.first), C::testo(v.second)});
    t.conferma();
}

int ArchivioPostgres::creaDaFile(const QString &percorso)
{
    if (!FileSystem::isFile(percorso))
        throw IoError(QStringLiteral("Il file %1 non esiste.").arg(percorso));
    // A record cut short at the end would not come back.
    if (FileSystem::size(percorso) % TScheda::kSize != 0)
        throw IoError(QStringLiteral("Il file %1 termina con una scheda incompleta: non viene trasferito.").arg(percorso));
    TArchivio file;
    file.Apri(percorso);
    const int quante = file.NumeroSchede();
    m_c->assicura();
    TransazionePostgres t(*m_c);
    const C::Risultato r = m_c->esegui(
        "INSERT INTO velmora_archivi (nome, schede) VALUES ($1, $2) ON CONFLICT (nome) DO NOTHING RETURNING id",
        {C::testo(m_nome), C::intero(quante)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server %1 esiste gi\u00E0 un archivio %2: non viene trasferito di nuovo.")
                          .arg(m_c->server(), m_nome));
    const qint64 archivio = r.intero(0, 0);
    copiaSchede(*m_c, archivio, quante, [&file](int primo, int n, QByteArray &blocco) { file.LeggiBlocco(primo, n, blocco); });
    t.conferma();
    file.Chiudi();
    return quante;
}

void ArchivioPostgres::copiaSchede(ConnessionePostgres &c, qint64 archivio, int quante,
                                   const std::function<void(int primo, int n, QByteArray &blocco)> &leggi)
{
    c.copiaInizia(kCopia);
    try {
        QByteArray pezzo = inizioCopia();
        QByteArray blocco;
        const int perBlocco = 1024;
        for (int primo = 1; primo <= quante; primo += perBlocco) {
            const int n = qMin(perBlocco, quante - primo + 1);
            leggi(primo, n, blocco);
            for (int i = 0; i < n; ++i)
                aggiungiRiga(pezzo, archivio, primo + i, blocco.constData() + qsizetype(i) * TScheda::kSize);
            c.copiaDati(pezzo);
            pezzo.clear();
        }
        aggiungi<qint16>(pezzo, -1);
        c.copiaDati(pezzo);
    } catch (...) {
        c.copiaInterrompi();
        throw;
    }
    c.copiaFine();
}

int ArchivioPostgres::scriviInFile(const QString &percorso)
{
    if (FileSystem::exists(percorso))
        throw IoError(QStringLiteral("Il file %1 esiste gi\u00E0.").arg(percorso));
    // Written beside and renamed into place once whole: a transfer cut off
    // leaves no archive file.
    const QString provvisorio = percorso + QStringLiteral(".trasferimento");
    FileSystem::removeFile(provvisorio, nullptr);
    int quante = 0;
    try {
        apri();
        TransazionePostgres t(*m_c);
        // One snapshot for every block, whatever other workstations write.
        m_c->esegui("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        quante = numeroSchede();
        TArchivio file;
        file.Apri(provvisorio);
        QByteArray blocco;
        const int perBlocco = 1024;
        for (int primo = 1; primo <= quante; primo += perBlocco) {
            const int n = qMin(perBlocco, quante - primo + 1);
            leggiBlocco(primo, n, blocco);
            file.AccodaBlocco(blocco);
        }
        file.Chiudi();
        t.conferma();
        chiudi();
        QString errore;
        if (!FileSystem::replaceFile(provvisorio, percorso, &errore))
            throw IoError(errore);
    } catch (...) {
        abbandona();
        FileSystem::removeFile(provvisorio, nullptr);
        throw;
    }
    return quante;
}
