#include "postgres/DepositoArchiviPostgres.h"

#include "postgres/ArchivioPostgres.h"
#include "archive/Archivio.h"
#include "postgres/ConnessionePostgres.h"
#include "archive/LogoStore.h"
#include "archive/Scheda.h"
#include "backup/BackupAutomatico.h"
#include "backup/Conservazione.h"
#include "backup/ContenutoBackup.h"
#include "backup/LetturaBackup.h"
#include "backup/NomiBackup.h"
#include "backup/Ripristino.h"
#include "backup/ScritturaBackup.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "verifica/RegistroIncassi.h"
#include "verifica/ChiaveVerifica.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>

using C = ConnessionePostgres;

namespace {

QTemporaryDir cartellaDiLavoro()
{
    return QTemporaryDir(QDir::tempPath() + QStringLiteral("/velmora-server-XXXXXX"));
}

}

DepositoArchiviPostgres::DepositoArchiviPostgres(const QByteArray &connessione)
    : m_c(std::make_shared<ConnessionePostgres>(connessione))
{
}

DepositoArchiviPostgres::~DepositoArchiviPostgres() = default;

QString DepositoArchiviPostgres::server() const { return m_c->server(); }

QString DepositoArchiviPostgres::hostDatabase() const { return m_c->hostDatabase(); }

QStringList DepositoArchiviPostgres::nomi(bool *ok)
{
    QStringList nomi;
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
    return m_c->esegui("SELECT 1 FROM velmora_archivi WHERE nome = $1", {C::testo(nome)}).righe() == 1;
}

void DepositoArchiviPostgres::crea(const QString &nome)
{
    m_c->assicura();
    const C::Risultato r = m_c->esegui(
        "INSERT INTO velmora_archivi (nome) VALUES ($1) ON CONFLICT (nome) DO NOTHING RETURNING id", {C::testo(nome)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server %1 esiste gi\u00E0 un archivio %2.").arg(m_c->server(), nome));
}

// Its records go with it (ON DELETE CASCADE); its logos stay, filed by name.
void DepositoArchiviPostgres::elimina(const QString &nome)
{
    m_c->assicura();
    const C::Risultato r = m_c->esegui("DELETE FROM velmora_archivi WHERE nome = $1 RETURNING id", {C::testo(nome)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server %1 non c'\u00E8 l'archivio %2.").arg(m_c->server(), nome));
}

std::unique_ptr<ArchivioSchede> DepositoArchiviPostgres::archivio(const QString &nome)
{
    return std::make_unique<ArchivioPostgres>(m_c, nome);
}

QString DepositoArchiviPostgres::salvaBackup(const QString &nome, int conservati)
{
    return backup(nome, conservati, QString());
}

// The records as one snapshot written as the archive file would be, the
// logos of those records as files, then the same zip the file store writes.
QString DepositoArchiviPostgres::backup(const QString &nome, int conservati, const QString &protetto,
                                        const QByteArray &impronta)
{
    if (!esiste(nome))
        throw IoError(QStringLiteral("Sul server %1 non c'\u00E8 l'archivio %2.").arg(m_c->server(), nome));
    QTemporaryDir dir = cartellaDiLavoro();
    if (!dir.isValid())
        throw IoError(QStringLiteral("Impossibile creare una cartella temporanea per il backup: %1").arg(dir.errorString()));
    ScritturaBackup::Sorgente sorgente;
    sorgente.commento = impronta;
    // The log before the records: every voucher it shows paid is cashed in them.
    const QList<VoceIncasso> registro = ArchivioPostgres(m_c, nome).registroIncassi();
    if (!registro.isEmpty()) {
        QString testo = RegistroIncassi::intestazione();
        for (const VoceIncasso &v : registro)
            testo += RegistroIncassi::riga(QDateTime(v.data, v.ora), v.posizione, v.numero, v.valore);
        sorgente.incassi = dir.filePath(LetturaBackup::voceIncassi(nome));
        QString errore;
        if (!FileSystem::writeAtomically(sorgente.incassi, testo.toUtf8(), &errore))
            throw IoError(errore);
    }
    sorgente.archivio = dir.filePath(NomiBackup::voceArchivio(nome));
    const int schede = ArchivioPostgres(m_c, nome).scriviInFile(sorgente.archivio);
    const C::Risultato loghi = m_c->esegui(
        "SELECT posizione, jpeg FROM velmora_loghi WHERE archivio = $1 AND posizione BETWEEN 1 AND $2 ORDER BY posizione",
        {C::testo(nome.trimmed()), C::intero(schede)});
    for (int i = 0; i < loghi.righe(); ++i) {
        const QString posizione = QString::number(loghi.intero(i, 0));
        const QString file = dir.filePath(QStringLiteral("logo_") + posizione + QStringLiteral(".jpg"));
        QString errore;
        if (!FileSystem::writeAtomically(file, loghi.dati(i, 1), &errore))
            throw IoError(errore);
        sorgente.loghi.append({posizione, file});
    }
    QString errore;
    const QString zip = ScritturaBackup::eseguiDa(nome, sorgente, conservati, &errore, protetto);
    if (zip.isEmpty())
        throw IoError(errore);
    return zip;
}

QByteArray DepositoArchiviPostgres::impronta(const QString &nome)
{
    m_c->assicura();
    const C::Risultato r = m_c->esegui(
        "SELECT a.id::text || ' ' || (SELECT count(*) || ' ' || coalesce(sum(xmin::text::bigint), 0) FROM velmora_schede "
        "WHERE archivio = a.id) || ' ' || coalesce((SELECT md5(string_agg(posizione || ':' || md5(jpeg), ',' ORDER BY "
        "posizione)) FROM velmora_loghi WHERE archivio = $2 AND posizione BETWEEN 1 AND a.schede), '-') "
        "FROM velmora_archivi a WHERE a.nome = $1",
        {C::testo(nome), C::testo(nome.trimmed())});
    if (r.righe() != 1)
        return QByteArray();
    QCryptographicHash file(QCryptographicHash::Sha256);
    for (const QString &f : {ProgramFolder::path() + NomiBackup::voceDefaults(nome), ChiaveVerifica::fileChiave()}) {
        QByteArray bytes;
        file.addData(FileSystem::isFile(f) && FileSystem::readAll(f, &bytes, LetturaBackup::kMassimoIncassi)
                         ? QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)
                         : QByteArray("-"));
    }
    return "server " + r.testo(0, 0).toUtf8() + ' ' + file.result().toHex();
}

// Taken as the file store takes them (BackupAutomatico): at opening unless
// the newest backup recorded the state the archive is in, at closing when
// that state changed since the opening. The state is read before the
// snapshot, so that a write in between only makes the next opening take
// one more backup.
bool DepositoArchiviPostgres::backupApertura(ArchivioSchede &archivio, QString *messaggio)
{
    if (!dynamic_cast<ArchivioPostgres *>(&archivio))
        return true;
    const QString nome = archivio.nome();
    try {
        const QByteArray ora = impronta(nome);
        if (ora.isEmpty())
            return true;
        m_aperture.insert(nome, ora);
        const QList<Conservazione::Backup> backups = Conservazione::elenco(nome);
        if (!backups.isEmpty() && LetturaBackup::commento(backups.last().percorso) == ora)
            return true;
        backup(nome, BackupAutomatico::conservati(), QString(), ora);
    } catch (const IoError &e) {
        if (messaggio)
            *messaggio = BackupAutomatico::messaggioFallito(nome, e.message());
        return false;
    }
    return true;
}

bool DepositoArchiviPostgres::backupChiusura(ArchivioSchede &archivio, QString *messaggio)
{
    if (!dynamic_cast<ArchivioPostgres *>(&archivio) || !m_aperture.contains(archivio.nome()))
        return true;
    const QString nome = archivio.nome();
    const QByteArray prima = m_aperture.take(nome);
    try {
        const QByteArray ora = impronta(nome);
        if (ora.isEmpty() || ora == prima)
            return true;
        backup(nome, BackupAutomatico::conservati(), QString(), ora);
    } catch (const IoError &e) {
        if (messaggio)
            *messaggio = BackupAutomatico::messaggioFallito(nome, e.message());
        return false;
    }
    return true;
}

namespace {
// The server's cashing log of the archive, as a restore compares it.
QList<Ripristino::Incasso> incassiDi(ArchivioPostgres &archivio)
{
    QList<Ripristino::Incasso> out;
    for (const VoceIncasso &v : archivio.registroIncassi()) {
        Ripristino::Incasso i;
        i.posizione = v.posizione;
        i.numero = v.numero;
        i.valore = v.valore;
        i.quando = v.data.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + v.ora.toString(QStringLiteral("HH:mm:ss"));
        out.append(i);
    }
    return out;
}
}

// The backup is read and checked whole and extracted beside, then the
// server's archive is replaced in one transaction: its rows and its logos
// are the backup's, or, cut off anywhere, what they were. The cashing log on
// the server is never rolled back: what it shows paid that the backup does
// not is marked cashed in the extracted archive before its records go in
// (Ripristino::daRiapplicare, as the file store does), the question asked
// before the transaction and the log read again under the archive's row
// lock, which every cashing waits for; the lines of the backup's log the
// server's lacks join it in the same transaction. The defaults file goes
// into the program folder afterwards, as the file store keeps it, and the
// backup's key as the file store installs it.
void DepositoArchiviPostgres::ripristinaBackup(const QString &zip, const QString &nome, int conservati,
                                               const Ripristino::Scelte &scelte, Ripristino::Resoconto *resoconto)
{
    Ripristino::Resoconto tenuto;
    if (!resoconto)
        resoconto = &tenuto;
    *resoconto = Ripristino::Resoconto();
    QString errore;
    ContenutoBackup contenuto;
    if (!LetturaBackup::esamina(zip, &contenuto, &errore))
        throw IoError(errore);
    QTemporaryDir dir = cartellaDiLavoro();
    if (!dir.isValid())
        throw IoError(QStringLiteral("Impossibile creare una cartella temporanea per il ripristino: %1").arg(dir.errorString()));
    if (!LetturaBackup::estrai(zip, contenuto, dir.path(), nome, &errore))
        throw IoError(errore);
    const QString archivio = dir.filePath(NomiBackup::voceArchivio(nome));
    if (!FileSystem::isFile(archivio))
        throw IoError(QStringLiteral("Il backup %1 non contiene l'archivio.").arg(zip));
    const qint64 dimensione = FileSystem::size(archivio);
    if (dimensione % TScheda::kSize != 0 || dimensione / TScheda::kSize > TArchivio::kMassimoSchede)
        throw IoError(QStringLiteral("L'archivio nel backup %1 termina con una scheda incompleta.").arg(zip));
    const int quante = int(dimensione / TScheda::kSize);
    // The backup's log: its lines the server's lacks join it.
    ArchivioPostgres sulServer(m_c, nome);
    QByteArray delBackup;
    const QString registroNelBackup = dir.filePath(LetturaBackup::voceIncassi(nome));
    if (FileSystem::isFile(registroNelBackup)
        && !FileSystem::readAll(registroNelBackup, &delBackup, LetturaBackup::kMassimoIncassi))
        throw IoError(QStringLiteral("Lettura del registro degli incassi estratto dal backup non riuscita."));
    const QList<Ripristino::Incasso> soloNelBackup = Ripristino::incassiDelRegistro(delBackup);
    auto registroUnito = [&](QList<Ripristino::Incasso> *aggiunti) {
        QList<Ripristino::Incasso> registro = incassiDi(sulServer);
        QSet<QString> presenti;
        for (const Ripristino::Incasso &i : registro)
            presenti.insert(QStringList{i.quando, QString::number(i.posizione), i.numero, i.valore}.join(QChar(0)));
        for (const Ripristino::Incasso &i : soloNelBackup) {
            const QString chiave = QStringList{i.quando, QString::number(i.posizione), i.numero, i.valore}.join(QChar(0));
            if (presenti.contains(chiave))
                continue;
            presenti.insert(chiave);
            registro.append(i);
            if (aggiunti)
                aggiunti->append(i);
        }
        return registro;
    };
    // Asked with no transaction open: cashings go on while the user reads.
    bool riapplicare = true;
    {
        QList<Ripristino::Incasso> lista, nessuna;
        if (!Ripristino::daRiapplicare(archivio, registroUnito(nullptr), &lista, &nessuna, &errore))
            throw IoError(errore);
        if (!lista.isEmpty() && scelte.riapplica)
            riapplicare = scelte.riapplica(lista);
    }
    // The state now is kept first, as the file store keeps it.
    if (esiste(nome))
        backup(nome, conservati, zip);

    QFile file(archivio);
    m_c->assicura();
    TransazionePostgres t(*m_c);
    m_c->esegui("INSERT INTO velmora_archivi (nome) VALUES ($1) ON CONFLICT (nome) DO NOTHING", {C::testo(nome)});
    // Every other writer of this archive, and every cashing, waits for the end.
    const C::Risultato r = m_c->esegui("SELECT id FROM velmora_archivi WHERE nome = $1 FOR UPDATE", {C::testo(nome)});
    const qint64 id = r.intero(0, 0);
    QList<Ripristino::Incasso> lista, aggiunti;
    if (!Ripristino::daRiapplicare(archivio, registroUnito(&aggiunti), &lista, &resoconto->nonRiapplicabili, &errore)
        || (riapplicare && !Ripristino::segnaIncassati(archivio, lista, &errore)))
        throw IoError(errore);
    if (riapplicare)
        resoconto->riapplicati = lista;
    for (const Ripristino::Incasso &i : aggiunti)
        m_c->esegui("INSERT INTO velmora_incassi (archivio, data, ora, posizione, numero, valore) "
                    "VALUES ($1, $2, $3, $4, $5, $6)",
                    {C::testo(nome.trimmed()), C::testo(i.quando.section(QLatin1Char(' '), 0, 0)),
                     C::testo(i.quando.section(QLatin1Char(' '), 1)), C::intero(i.posizione), C::testo(i.numero),
                     C::testo(i.valore)});
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(file.errorString());
    m_c->esegui("DELETE FROM velmora_schede WHERE archivio = $1", {C::intero(id)});
    ArchivioPostgres::copiaSchede(*m_c, id, quante, [&file](int, int n, QByteArray &blocco) {
        blocco = file.read(qint64(n) * TScheda::kSize);
        if (blocco.size() != qint64(n) * TScheda::kSize)
            throw IoError(QStringLiteral("Lettura dell'archivio estratto dal backup non riuscita: %1").arg(file.errorString()));
    });
    m_c->esegui("UPDATE velmora_archivi SET schede = $2 WHERE id = $1", {C::intero(id), C::intero(quante)});
    m_c->esegui("DELETE FROM velmora_loghi WHERE archivio = $1", {C::testo(nome.trimmed())});
    const QString loghi = dir.filePath(QStringLiteral("Logo_Ditta"));
    for (const QString &logo : FileSystem::filesWithSuffix(loghi, QStringLiteral(".jpg"))) {
        const QString posizione = NomiBackup::posizioneLogo(nome, logo);
        QByteArray jpeg;
        if (posizione.isEmpty())
            continue;
        if (!FileSystem::readAll(loghi + QLatin1Char('/') + logo, &jpeg))
            throw IoError(QStringLiteral("Lettura del logo estratto dal backup non riuscita."));
        m_c->esegui("INSERT INTO velmora_loghi (archivio, posizione, jpeg) VALUES ($1, $2, $3)",
                    {C::testo(nome.trimmed()), C::intero(posizione.toLongLong()), C::dati(jpeg)});
    }
    t.conferma();

    const QString defaults = dir.filePath(NomiBackup::voceDefaults(nome));
    if (FileSystem::isFile(defaults)
        && !FileSystem::copyAtomically(defaults, ProgramFolder::path() + NomiBackup::voceDefaults(nome), &errore))
        throw IoError(QStringLiteral("L'archivio \u00E8 stato ripristinato sul server, ma non i suoi valori predefiniti: %1")
                          .arg(errore));
    QByteArray chiave;
    if (FileSystem::isFile(dir.filePath(LetturaBackup::voceChiave()))
        && FileSystem::readAll(dir.filePath(LetturaBackup::voceChiave()), &chiave, 4096) && !chiave.isEmpty())
        Ripristino::installaChiave(chiave, scelte, resoconto);
}

int DepositoArchiviPostgres::trasferisciDaFile(const QString &percorso, const QString &nome)
{
    return ArchivioPostgres(m_c, nome).creaDaFile(percorso);
}

int DepositoArchiviPostgres::trasferisciInFile(const QString &nome, const QString &percorso)
{
    if (!esiste(nome))
        throw IoError(QStringLiteral("Sul server %1 non c'\u00E8 l'archivio %2.").arg(m_c->server(), nome));
    return ArchivioPostgres(m_c, nome).scriviInFile(percorso);
}
