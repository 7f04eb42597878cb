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
#include "platform/FaultInjection.h"
#include "platform/FileIdentity.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ProgramFolder.h"
#include "core/DatiBuono.h"
#include "text/IniProfile.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/RegistroIncassi.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>
#include <QTemporaryDir>
#include <QUuid>

using C = ConnessionePostgres;

namespace {

QTemporaryDir cartellaDiLavoro()
{
    return QTemporaryDir(QDir::tempPath() + QStringLiteral("/velmora-server-XXXXXX"));
}

const QString kSezioneDati = QStringLiteral("Dati Buono");
const QStringList kChiaviDati = {QStringLiteral("Inizio"), QStringLiteral("Scadenza"), QStringLiteral("Valore"),
                                 QStringLiteral("Luogo"), QStringLiteral("Condizioni")};
// The sections of an archive's .ini the server keeps as settings (the
// verification identifier stays in the program folder on either store).
const QStringList kSezioniImpostazioni = {QStringLiteral("Colonne File")};

// The keys of one section of a profile file, as written.
QStringList chiaviSezione(const QString &path, const QString &sezione)
{
    QByteArray bytes;
    QStringList chiavi;
    if (!FileSystem::exists(path) || !FileSystem::readAll(path, &bytes))
        return chiavi;
    bool dentro = false;
    for (const QByteArray &grezza : bytes.split('\n')) {
        const QString riga = QString::fromLatin1(grezza).trimmed();
        if (riga.startsWith(QLatin1Char('[')) && riga.endsWith(QLatin1Char(']'))) {
            dentro = riga.mid(1, riga.size() - 2).trimmed().compare(sezione, Qt::CaseInsensitive) == 0;
            continue;
        }
        const int uguale = riga.indexOf(QLatin1Char('='));
        if (dentro && uguale > 0)
            chiavi << riga.left(uguale).trimmed();
    }
    chiavi.removeDuplicates();
    return chiavi;
}

// One cell of COPY's text form.
QByteArray cellaCopia(const QString &testo)
{
    QByteArray out;
    for (const char c : testo.toUtf8()) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

// An archive's defaults file (the folder's, or one a backup holds) onto the
// server as its defaults and settings, in the caller's transaction: what
// the server had for the archive goes.
void defaultsSulServer(ConnessionePostgres &c, const QString &chiave, const QString &ini)
{
    c.esegui("DELETE FROM velmora_predefiniti WHERE archivio = $1", {C::testo(chiave)});
    c.esegui("DELETE FROM velmora_impostazioni WHERE archivio = $1", {C::testo(chiave)});
    if (!FileSystem::isFile(ini))
        return;
    const DatiBuono d = LeggiDatiBuono(ini);
    c.esegui("INSERT INTO velmora_predefiniti (archivio, inizio, scadenza, valore, luogo, condizioni) "
             "VALUES ($1, $2, $3, $4, $5, $6)",
             {C::testo(chiave), C::testo(d.inizio), C::testo(d.scadenza), C::testo(d.valore), C::testo(d.luogo),
              C::testo(d.condizioni)});
    for (const QString &sezione : kSezioniImpostazioni)
        for (const QString &k : chiaviSezione(ini, sezione))
            c.esegui("INSERT INTO velmora_impostazioni (archivio, sezione, chiave, valore) "
                     "VALUES ($1, $2, $3, $4) ON CONFLICT DO NOTHING",
                     {C::testo(chiave), C::testo(sezione), C::testo(k), C::testo(IniProfile::readString(ini, sezione, k))});
}

// The archive's defaults file as the file store would keep it in this
// folder with the server's defaults and settings: the folder's own file
// (its verification identifier and anything else it holds) with the
// server's values written into it, at destinazione. False when there is
// nothing to write: no file in the folder and nothing on the server.
bool defaultsDalServer(ConnessionePostgres &c, const QString &nome, const QString &destinazione)
{
    const QString chiave = nome.trimmed();
    const C::Risultato dati = c.esegui(
        "SELECT inizio, scadenza, valore, luogo, condizioni FROM velmora_predefiniti WHERE archivio = $1", {C::testo(chiave)});
    const C::Risultato impostazioni = c.esegui(
        "SELECT sezione, chiave, valore FROM velmora_impostazioni WHERE archivio = $1 ORDER BY sezione, chiave",
        {C::testo(chiave)});
    const QString nellaCartella = ProgramFolder::path() + NomiBackup::voceDefaults(nome);
    const bool conFile = FileSystem::isFile(nellaCartella);
    if (!conFile && dati.righe() == 0 && impostazioni.righe() == 0)
        return false;
    QByteArray attuale;
    QString errore;
    if (conFile && !FileSystem::readAll(nellaCartella, &attuale))
        throw IoError(QStringLiteral("Impossibile leggere il file %1: %2").arg(nellaCartella, SystemErrors::lastText()));
    if (!FileSystem::writeAtomically(destinazione, attuale, &errore))
        throw IoError(errore);
    // No row on the server: its defaults are empty, whatever an old file says.
    DatiBuono d;
    if (dati.righe() == 1)
        d = DatiBuono{dati.testo(0, 0), dati.testo(0, 1), dati.testo(0, 2), dati.testo(0, 3), dati.testo(0, 4)};
    if (dati.righe() == 1 || conFile)
        ScriviDatiBuono(destinazione, d);
    for (int i = 0; i < impostazioni.righe();) {
        const QString sezione = impostazioni.testo(i, 0);
        QList<QPair<QString, QString>> valori;
        for (; i < impostazioni.righe() && impostazioni.testo(i, 0) == sezione; ++i)
            valori.append({impostazioni.testo(i, 1), impostazioni.testo(i, 2)});
        IniProfile::writeStrings(destinazione, sezione, valori);
    }
    return true;
}

// A restore into the server leaves, until it has put the backup's defaults
// file and key in the program folder after its commit, a folder of its
// own there with copies of them and a token that its transaction writes on
// the server: cut off after the commit, the next start finds the token on
// the server and finishes; cut off before, no token, and the folder goes.
const QString kPrefissoRipristinoServer = QStringLiteral("~server-ripristino-");
const char kDopoConferma[] = "server.restore.committed";

void assicuraTabellaRipristini(ConnessionePostgres &c)
{
    c.esegui("CREATE TABLE IF NOT EXISTS velmora_ripristini (gettone text PRIMARY KEY, archivio text NOT NULL)");
}

// The folder's part of a committed restore: its defaults file and key.
void completaNellaCartella(const QString &cartella, const QString &nome, const Ripristino::Scelte &scelte,
                           Ripristino::Resoconto *resoconto)
{
    QString errore;
    const QString defaults = cartella + QLatin1Char('/') + NomiBackup::voceDefaults(nome);
    if (FileSystem::isFile(defaults)
        && !FileSystem::copyAtomically(defaults, ProgramFolder::path() + NomiBackup::voceDefaults(nome), &errore))
        throw IoError(QStringLiteral("L'archivio \u00E8 stato ripristinato sul server, ma non i suoi valori predefiniti: %1")
                          .arg(errore));
    QByteArray chiave;
    const QString fileChiave = cartella + QLatin1Char('/') + LetturaBackup::voceChiave();
    if (FileSystem::isFile(fileChiave) && FileSystem::readAll(fileChiave, &chiave, 4096) && !chiave.isEmpty())
        Ripristino::installaChiave(chiave, scelte, resoconto);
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
    // The server's defaults, not what a file of the folder holds.
    const QString defaults = dir.filePath(NomiBackup::voceDefaults(nome));
    ArchivioPostgres(m_c, nome).datiBuono();
    if (defaultsDalServer(*m_c, nome, defaults))
        sorgente.defaults = defaults;
    QString errore;
    const QString zip = ScritturaBackup::eseguiDa(nome, sorgente, conservati, &errore, protetto);
    if (zip.isEmpty())
        throw IoError(errore);
    return zip;
}

QByteArray DepositoArchiviPostgres::impronta(const QString &nome)
{
    m_c->assicura();
    // The tables of the defaults and settings, which the backup holds.
    ArchivioPostgres(m_c, nome).datiBuono();
    const C::Risultato r = m_c->esegui(
        "SELECT a.id::text || ' ' || (SELECT count(*) || ' ' || coalesce(sum(xmin::text::bigint), 0) FROM velmora_schede "
        "WHERE archivio = a.id) || ' ' || coalesce((SELECT md5(string_agg(posizione || ':' || md5(jpeg), ',' ORDER BY "
        "posizione)) FROM velmora_loghi WHERE archivio = $2 AND posizione BETWEEN 1 AND a.schede), '-') || ' ' || "
        "coalesce((SELECT md5(p::text) FROM velmora_predefiniti p WHERE archivio = $2), '-') || ' ' || "
        "coalesce((SELECT md5(string_agg(sezione || '=' || chiave || '=' || valore, chr(10) ORDER BY sezione, chiave)) "
        "FROM velmora_impostazioni WHERE archivio = $2), '-') "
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

    // What the folder gets after the commit, beside it until it has it.
    const QString lavoro = ProgramFolder::path() + kPrefissoRipristinoServer + nome;
    const QByteArray gettone = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    FileSystem::removeFolder(lavoro);
    if (!FileSystem::makePath(lavoro))
        throw IoError(QStringLiteral("Impossibile creare la cartella %1.").arg(lavoro));
    for (const QString &voce : {NomiBackup::voceDefaults(nome), LetturaBackup::voceChiave()})
        if (FileSystem::isFile(dir.filePath(voce))
            && !FileSystem::copyAtomically(dir.filePath(voce), lavoro + QLatin1Char('/') + voce, &errore)) {
            FileSystem::removeFolder(lavoro);
            throw IoError(errore);
        }
    if (!FileSystem::writeAtomically(lavoro + QStringLiteral("/gettone"), gettone, &errore)) {
        FileSystem::removeFolder(lavoro);
        throw IoError(errore);
    }
    struct Togli
    {
        QString cartella;
        ~Togli() { FileSystem::removeFolder(cartella); }
    } togliLavoro{lavoro};

    QFile file(archivio);
    m_c->assicura();
    assicuraTabellaRipristini(*m_c);
    TransazionePostgres t(*m_c);
    m_c->esegui("INSERT INTO velmora_ripristini (gettone, archivio) VALUES ($1, $2)",
                {C::testo(QString::fromLatin1(gettone)), C::testo(nome)});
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
    // The backup's defaults are the archive's on the server; a backup
    // without them leaves the server's as they are.
    const QString defaults = dir.filePath(NomiBackup::voceDefaults(nome));
    if (FileSystem::isFile(defaults))
        defaultsSulServer(*m_c, nome.trimmed(), defaults);
    t.conferma();
    FaultInjection::fails(kDopoConferma);

    // The folder keeps the defaults file too, as the file store does: the
    // verification identifier stays there on either store.
    completaNellaCartella(lavoro, nome, scelte, resoconto);
    m_c->esegui("DELETE FROM velmora_ripristini WHERE gettone = $1", {C::testo(QString::fromLatin1(gettone))});
}

// The folder's own restores cut off (the file store's, its files still
// there), then this store's: finished when the server has the token of the
// folder's copy, else dropped. Left for the next start when the server
// cannot be reached.
Ripristino::Interrotti DepositoArchiviPostgres::completaRipristiniInterrotti()
{
    Ripristino::Interrotti esito = Ripristino::completaInterrottiConEsito();
    for (const QString &sub : FileSystem::subfolders(ProgramFolder::path())) {
        if (!sub.startsWith(kPrefissoRipristinoServer))
            continue;
        const QString cartella = ProgramFolder::path() + sub;
        const QString nome = sub.mid(kPrefissoRipristinoServer.size());
        QByteArray gettone;
        if (!FileSystem::readAll(cartella + QStringLiteral("/gettone"), &gettone, 256) || gettone.isEmpty()) {
            FileSystem::removeFolder(cartella);
            continue;
        }
        try {
            m_c->assicura();
            assicuraTabellaRipristini(*m_c);
            const C::Risultato r = m_c->esegui("SELECT archivio FROM velmora_ripristini WHERE gettone = $1",
                                               {C::testo(QString::fromLatin1(gettone))});
            if (r.righe() == 1 && r.testo(0, 0) == nome) {
                Ripristino::Scelte scelte;
                Ripristino::Resoconto resoconto;
                completaNellaCartella(cartella, nome, scelte, &resoconto);
                m_c->esegui("DELETE FROM velmora_ripristini WHERE gettone = $1", {C::testo(QString::fromLatin1(gettone))});
                esito.completati.append(nome);
                if (!resoconto.chiave.isEmpty())
                    esito.danneggiati.append(resoconto.chiave);
            }
            FileSystem::removeFolder(cartella);
        } catch (const VelmoraError &) {
            // The server not there: the next start tries again.
        }
    }
    return esito;
}

namespace {

QString nomeFile(const QString &percorso) { return QFileInfo(percorso).completeBaseName(); }

void avanza(const DepositoArchiviPostgres::Avanzamento &avanzamento, int fatte, int totale)
{
    if (avanzamento && !avanzamento(fatte, totale))
        throw TrasferimentoAnnullato(QStringLiteral("Trasferimento annullato."));
}

}

int DepositoArchiviPostgres::trasferisciDaFile(const QString &percorso, const QString &nome,
                                               const Avanzamento &avanzamento, bool sostituisci)
{
    if (!FileSystem::isFile(percorso))
        throw IoError(QStringLiteral("Il file %1 non esiste.").arg(percorso));
    const QString origine = nomeFile(percorso);
    const QString chiave = nome.trimmed();
    // Opened first: the opening settles what a workstation left cut off,
    // under locks of its own.
    TArchivio file;
    file.Apri(percorso);
    // The whole copy is one state of the file and of its log: the log's
    // lock and then the archive's, the order a cashing takes them in, held
    // to the end, so that a save or a cashing at another workstation waits
    // for the move instead of landing in the file after its copy.
    RegistroIncassi::Blocco bloccoRegistro(origine);
    if (!bloccoRegistro.preso())
        throw IoError(bloccoRegistro.errore());
    // A cashing cut short is settled first, as the next cashing would.
    if (FileSystem::exists(RegistroIncassi::Sessione::percorsoSospeso(origine)))
        RegistroIncassi::concludiSospeso(file, origine);
    QFile bloccato(percorso);
    if (!bloccato.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Impossibile aprire il file %1: %2").arg(percorso, SystemErrors::lastText()));
    ExclusiveFileLock bloccoArchivio(bloccato);
    if (!bloccoArchivio.isLocked())
        throw IoError(bloccoArchivio.errorString());
    // A restore may have put another file in its place before the lock.
    if (!FileIdentity::isFileAt(bloccato, percorso) || FileSystem::exists(TArchivio::restoreJournalPathFor(percorso)))
        throw IoError(QStringLiteral("\u00C8 in corso il ripristino dell'archivio %1 da un backup: riprovare.").arg(percorso));
    // A record cut short at the end would not come back.
    if (FileSystem::size(percorso) % TScheda::kSize != 0)
        throw IoError(QStringLiteral("Il file %1 termina con una scheda incompleta: non viene trasferito.").arg(percorso));
    // Read whole before the transaction opens: a companion that cannot be
    // read stops the transfer before the server is touched.
    const QList<VoceIncasso> incassi = RegistroIncassi::leggi(origine);
    // The logos are read one at a time inside the transaction: a batch's
    // archive has one per record.
    QList<QPair<qint64, QString>> loghi;
    for (const QString &logo : FileSystem::filesWithSuffix(LogoStore::folder(), QStringLiteral(".jpg")))
        if (const QString posizione = NomiBackup::posizioneLogo(origine, logo); !posizione.isEmpty())
            loghi.append({posizione.toLongLong(), LogoStore::folder() + QLatin1Char('/') + logo});
    const QString ini = FileDatiBuono(origine);

    const int quante = file.NumeroSchede();
    // The tables of the defaults, settings and cashing log.
    ArchivioPostgres(m_c, nome).datiBuono();
    m_c->assicura();
    TransazionePostgres t(*m_c);
    if (sostituisci)
        m_c->esegui("DELETE FROM velmora_archivi WHERE nome = $1", {C::testo(nome)});
    const C::Risultato r = m_c->esegui(
        "INSERT INTO velmora_archivi (nome, schede) VALUES ($1, $2) ON CONFLICT (nome) DO NOTHING RETURNING id",
        {C::testo(nome), C::intero(quante)});
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server %1 esiste gi\u00E0 un archivio %2: non viene trasferito di nuovo.")
                          .arg(m_c->server(), nome));
    const qint64 id = r.intero(0, 0);
    avanza(avanzamento, 0, quante);
    ArchivioPostgres::copiaSchede(*m_c, id, quante, [&](int primo, int n, QByteArray &blocco) {
        avanza(avanzamento, primo - 1, quante);
        file.LeggiBlocco(primo, n, blocco);
    });
    // What an earlier archive of this name left on the server goes.
    m_c->esegui("DELETE FROM velmora_loghi WHERE archivio = $1", {C::testo(chiave)});
    for (int i = 0; i < loghi.size(); ++i) {
        if (i % 64 == 0)
            avanza(avanzamento, quante, quante);
        QByteArray jpeg;
        if (!FileSystem::readAll(loghi.at(i).second, &jpeg, LogoStore::kMaxFileBytes))
            throw IoError(QStringLiteral("Impossibile leggere il logo %1: %2").arg(loghi.at(i).second, SystemErrors::lastText()));
        m_c->esegui("INSERT INTO velmora_loghi (archivio, posizione, jpeg) VALUES ($1, $2, $3)",
                    {C::testo(chiave), C::intero(loghi.at(i).first), C::dati(jpeg)});
    }
    defaultsSulServer(*m_c, chiave, ini);
    m_c->esegui("DELETE FROM velmora_incassi WHERE archivio = $1", {C::testo(chiave)});
    if (!incassi.isEmpty()) {
        m_c->copiaInizia("COPY velmora_incassi (archivio, data, ora, posizione, numero, valore) FROM STDIN");
        try {
            QByteArray pezzo;
            for (const VoceIncasso &v : incassi) {
                pezzo += cellaCopia(chiave) + '\t' + cellaCopia(v.data.toString(QStringLiteral("dd/MM/yyyy"))) + '\t'
                         + cellaCopia(v.ora.toString(QStringLiteral("HH:mm:ss"))) + '\t' + QByteArray::number(v.posizione)
                         + '\t' + cellaCopia(v.numero) + '\t' + cellaCopia(v.valore) + '\n';
                if (pezzo.size() > 65536) {
                    m_c->copiaDati(pezzo);
                    pezzo.clear();
                }
            }
            m_c->copiaDati(pezzo);
        } catch (...) {
            m_c->copiaInterrompi();
            throw;
        }
        m_c->copiaFine();
    }
    // The last word is the user's: a cancel up to here leaves nothing.
    avanza(avanzamento, quante, quante);
    t.conferma();
    file.Chiudi();
    return quante;
}

int DepositoArchiviPostgres::trasferisciInFile(const QString &nome, const QString &percorso,
                                               const Avanzamento &avanzamento, bool sostituisci)
{
    if (!esiste(nome))
        throw IoError(QStringLiteral("Sul server %1 non c'\u00E8 l'archivio %2.").arg(m_c->server(), nome));
    if (!sostituisci && FileSystem::exists(percorso))
        throw IoError(QStringLiteral("Il file %1 esiste gi\u00E0.").arg(percorso));
    const QString destinazione = nomeFile(percorso);
    const QString chiave = nome.trimmed();
    // Written beside and renamed into place once whole, after its
    // companions: a transfer cut off leaves no archive file.
    const QString provvisorio = percorso + QStringLiteral(".trasferimento");
    FileSystem::removeFile(provvisorio, nullptr);
    ArchivioPostgres archivio(m_c, nome);
    archivio.datiBuono();
    int quante = 0;
    std::optional<C::Risultato> datiR, impostazioniR, incassiR;
    // Every companion is written beside its place first and renamed into
    // place once all are whole, the archive file last: a disk that fills up
    // midway leaves nothing of the move.
    QString errore;
    QList<QPair<QString, QString>> preparati; // written beside, its place
    auto togli = [&] {
        for (const auto &f : preparati)
            FileSystem::removeFile(f.first, nullptr);
        FileSystem::removeFile(provvisorio, nullptr);
    };
    auto fallito = [&](const QString &perche) {
        togli();
        throw IoError(perche);
    };
    auto prepara = [&](const QString &posto, const QByteArray &bytes) {
        preparati.append({posto + QStringLiteral(".trasferimento"), posto});
        if (!FileSystem::writeAtomically(preparati.last().first, bytes, &errore))
            fallito(errore);
    };
    QSet<QString> posizioni;
    try {
        archivio.apri();
        TransazionePostgres t(*m_c);
        // One snapshot for every block, whatever other workstations write.
        m_c->esegui("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ");
        quante = archivio.numeroSchede();
        TArchivio file;
        file.Apri(provvisorio);
        QByteArray blocco;
        const int perBlocco = 1024;
        for (int primo = 1; primo <= quante; primo += perBlocco) {
            avanza(avanzamento, primo - 1, quante);
            const int n = qMin(perBlocco, quante - primo + 1);
            archivio.leggiBlocco(primo, n, blocco);
            file.AccodaBlocco(blocco);
        }
        file.Chiudi();
        // The logos a page at a time, each written beside its place as it
        // comes: a batch's archive has one per record.
        const int perPagina = 256;
        for (qint64 dopo = 0;;) {
            avanza(avanzamento, quante, quante);
            const C::Risultato pagina = m_c->esegui(
                "SELECT posizione, jpeg FROM velmora_loghi WHERE archivio = $1 AND posizione > $2 AND posizione <= $3 "
                "ORDER BY posizione LIMIT 256",
                {C::testo(chiave), C::intero(dopo), C::intero(quante)});
            if (pagina.righe() > 0 && posizioni.isEmpty() && !FileSystem::makePath(LogoStore::folder()))
                fallito(QStringLiteral("Impossibile creare la cartella %1.").arg(LogoStore::folder()));
            for (int i = 0; i < pagina.righe(); ++i) {
                const QString posizione = QString::number(pagina.intero(i, 0));
                posizioni.insert(posizione);
                prepara(LogoStore::fileFor(destinazione, posizione), pagina.dati(i, 1));
            }
            if (pagina.righe() < perPagina)
                break;
            dopo = pagina.intero(pagina.righe() - 1, 0);
        }
        datiR = m_c->esegui("SELECT inizio, scadenza, valore, luogo, condizioni FROM velmora_predefiniti WHERE archivio = $1",
                           {C::testo(chiave)});
        impostazioniR = m_c->esegui("SELECT sezione, chiave, valore FROM velmora_impostazioni WHERE archivio = $1 "
                                   "ORDER BY sezione, chiave",
                                   {C::testo(chiave)});
        incassiR = m_c->esegui("SELECT data, ora, posizione, numero, valore FROM velmora_incassi WHERE archivio = $1 "
                              "ORDER BY riga",
                              {C::testo(chiave)});
        t.conferma();
        archivio.chiudi();
        avanza(avanzamento, quante, quante);
    } catch (...) {
        archivio.abbandona();
        togli();
        throw;
    }

    const C::Risultato &dati = *datiR, &impostazioni = *impostazioniR, &incassi = *incassiR;
    // The defaults and settings into the .ini as it is, which keeps the
    // rest (the verification identifier).
    const QString ini = FileDatiBuono(destinazione);
    if (dati.righe() == 1 || impostazioni.righe() > 0) {
        QByteArray attuale;
        if (FileSystem::exists(ini) && !FileSystem::readAll(ini, &attuale))
            fallito(QStringLiteral("Impossibile leggere il file %1: %2").arg(ini, SystemErrors::lastText()));
        prepara(ini, attuale);
        try {
            if (dati.righe() == 1) {
                QList<QPair<QString, QString>> valori;
                for (int k = 0; k < kChiaviDati.size(); ++k)
                    valori.append({kChiaviDati.at(k), dati.testo(0, k)});
                IniProfile::writeStrings(preparati.last().first, kSezioneDati, valori);
            }
            for (int i = 0; i < impostazioni.righe(); ++i)
                IniProfile::writeString(preparati.last().first, impostazioni.testo(i, 0), impostazioni.testo(i, 1),
                                        impostazioni.testo(i, 2));
        } catch (const IoError &e) {
            fallito(e.message());
        }
    }
    // The cashing log as the file store writes it, line by line.
    const QString registro = RegistroIncassi::percorso(destinazione);
    if (incassi.righe() > 0) {
        QByteArray righe = RegistroIncassi::intestazione().toUtf8();
        for (int i = 0; i < incassi.righe(); ++i) {
            const QDateTime quando(QDate::fromString(incassi.testo(i, 0), QStringLiteral("dd/MM/yyyy")),
                                   QTime::fromString(incassi.testo(i, 1), QStringLiteral("HH:mm:ss")));
            righe += RegistroIncassi::riga(quando, int(incassi.intero(i, 2)), incassi.testo(i, 3), incassi.testo(i, 4))
                         .toUtf8();
        }
        prepara(registro, righe);
    }
    // All whole: into place, what each replaces kept aside until the
    // archive file is in, so that a rename refused midway (a file that
    // cannot be replaced) puts every companion back as it was.
    QList<QPair<QString, QString>> messi; // its place, what it replaced kept aside (empty: nothing)
    auto rimetti = [&] {
        for (auto it = messi.crbegin(); it != messi.crend(); ++it) {
            FileSystem::removeFile(it->first, nullptr);
            if (!it->second.isEmpty())
                FileSystem::replaceFile(it->second, it->first, nullptr);
        }
        messi.clear();
    };
    auto metti = [&](const QString &da, const QString &posto) {
        QString accanto;
        if (FileSystem::exists(posto)) {
            accanto = posto + QStringLiteral(".prima");
            if (!FileSystem::replaceFile(posto, accanto, &errore)) {
                rimetti();
                fallito(errore);
            }
        }
        if (!FileSystem::replaceFile(da, posto, &errore)) {
            if (!accanto.isEmpty())
                FileSystem::replaceFile(accanto, posto, nullptr);
            rimetti();
            fallito(errore);
        }
        messi.append({posto, accanto});
    };
    while (!preparati.isEmpty()) {
        metti(preparati.first().first, preparati.first().second);
        preparati.removeFirst();
    }
    // A log of cashings that are not the server's goes aside too.
    if (incassi.righe() == 0 && FileSystem::exists(registro)) {
        if (!FileSystem::replaceFile(registro, registro + QStringLiteral(".prima"), &errore)) {
            rimetti();
            fallito(errore);
        }
        messi.append({registro, registro + QStringLiteral(".prima")});
    }
    if (!FileSystem::replaceFile(provvisorio, percorso, &errore)) {
        rimetti();
        fallito(errore);
    }
    for (const auto &m : messi)
        if (!m.second.isEmpty())
            FileSystem::removeFile(m.second, nullptr);
    // What an earlier archive of this name left: logos the server does not have.
    for (const QString &logo : FileSystem::filesWithSuffix(LogoStore::folder(), QStringLiteral(".jpg"))) {
        const QString posizione = NomiBackup::posizioneLogo(destinazione, logo);
        if (!posizione.isEmpty() && !posizioni.contains(posizione))
            FileSystem::removeFile(LogoStore::folder() + QLatin1Char('/') + logo, nullptr);
    }
    // A journal an earlier file of this name left must not reach this one.
    FileSystem::removeFile(TArchivio::journalPathFor(percorso), nullptr);
    FileSystem::removeFile(TArchivio::batchJournalPathFor(percorso), nullptr);
    return quante;
}
