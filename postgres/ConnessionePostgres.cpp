#include "postgres/ConnessionePostgres.h"

#include "archive/Scheda.h"

#include <QtEndian>
#include <cstring>
#include <libpq-fe.h>
#include <vector>

namespace {

// Where the messages' server name comes from when the string leaves it out:
// libpq's own defaults.
struct Parametri
{
    QString host, port, db;
};

Parametri parametriDi(const QByteArray &connessione)
{
    QString host, port, db, user;
    char *errore = nullptr;
    if (PQconninfoOption *opzioni = PQconninfoParse(connessione.constData(), &errore)) {
        for (PQconninfoOption *o = opzioni; o->keyword; ++o) {
            const QString valore = o->val ? QString::fromUtf8(o->val) : QString();
            const QByteArray chiave(o->keyword);
            if (chiave == "host" || (chiave == "hostaddr" && host.isEmpty()))
                host = valore;
            else if (chiave == "port")
                port = valore;
            else if (chiave == "dbname")
                db = valore;
            else if (chiave == "user")
                user = valore;
        }
        PQconninfoFree(opzioni);
    }
    PQfreemem(errore);
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    if (port.isEmpty())
        port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    if (user.isEmpty())
        user = qEnvironmentVariable("PGUSER");
    if (db.isEmpty())
        db = qEnvironmentVariable("PGDATABASE", user);
    return {host, port, db};
}

QString serverDi(const QByteArray &connessione)
{
    const Parametri p = parametriDi(connessione);
    return p.host + QLatin1Char(':') + p.port + QLatin1Char('/') + p.db;
}

// A value as a connection string writes it: quoted, its quotes and
// backslashes escaped.
QByteArray valoreConnessione(const char *v)
{
    QByteArray out("'");
    for (const char *c = v; *c; ++c) {
        if (*c == '\\' || *c == '\'')
            out += '\\';
        out += *c;
    }
    return out + '\'';
}

// What the server says outside any command: nothing to show, but a FATAL
// one means it is ending the session (terminated by an administrator, a
// restart), whether or not the socket is closed yet.
void avviso(void *finita, const PGresult *r)
{
    const char *gravita = PQresultErrorField(r, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (gravita && (qstrcmp(gravita, "FATAL") == 0 || qstrcmp(gravita, "PANIC") == 0))
        *static_cast<bool *>(finita) = true;
}

// The tables, made once per database by whichever workstation comes first,
// and a database of an earlier version brought up to this one (each step
// may run again). Every row of a record carries the transaction that last
// wrote it, set by the server on every INSERT and UPDATE (COPY included),
// whatever statement wrote it: a reader that remembers the oldest
// transaction still running when it last read asks again only for the rows
// written from that one on (see CopiaSchede). A transaction's id rather than
// a sequence's number: numbers are drawn in one order and committed in
// another, so a row committed after a read could carry a number below the
// highest that read saw. Rows of an earlier version get 0.
const char kTabelle[] = R"(
CREATE TABLE IF NOT EXISTS velmora_versione (versione integer NOT NULL);
INSERT INTO velmora_versione SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM velmora_versione);
CREATE TABLE IF NOT EXISTS velmora_archivi (
  id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  nome text NOT NULL UNIQUE,
  schede integer NOT NULL DEFAULT 0 CHECK (schede >= 0));
CREATE TABLE IF NOT EXISTS velmora_schede (
  archivio bigint NOT NULL REFERENCES velmora_archivi (id) ON DELETE CASCADE,
  posizione integer NOT NULL CHECK (posizione >= 1),
  dati bytea NOT NULL CHECK (length(dati) = %1),
  numero bytea NOT NULL,
  versione integer NOT NULL DEFAULT 1,
  PRIMARY KEY (archivio, posizione));
CREATE INDEX IF NOT EXISTS velmora_schede_numero ON velmora_schede (archivio, numero);
CREATE TABLE IF NOT EXISTS velmora_loghi (
  archivio text NOT NULL,
  posizione integer NOT NULL,
  jpeg bytea NOT NULL,
  PRIMARY KEY (archivio, posizione));
ALTER TABLE velmora_schede ADD COLUMN IF NOT EXISTS cambio bigint NOT NULL DEFAULT 0;
CREATE OR REPLACE FUNCTION velmora_cambio() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  NEW.cambio := pg_current_xact_id()::text::bigint;
  RETURN NEW;
END $$;
DROP TRIGGER IF EXISTS velmora_schede_cambio ON velmora_schede;
CREATE TRIGGER velmora_schede_cambio BEFORE INSERT OR UPDATE ON velmora_schede
  FOR EACH ROW EXECUTE FUNCTION velmora_cambio();
CREATE INDEX IF NOT EXISTS velmora_schede_cambio ON velmora_schede (archivio, cambio);
)";

}

ConnessionePostgres::ConnessionePostgres(const QByteArray &connessione)
    : m_connessione(connessione), m_server(serverDi(connessione))
{
}

QString ConnessionePostgres::hostDatabase() const
{
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK)
        return QString::fromUtf8(PQhost(m_conn)) + QLatin1Char('/') + QString::fromUtf8(PQdb(m_conn));
    const Parametri p = parametriDi(m_connessione);
    return p.host + QLatin1Char('/') + p.db;
}

QByteArray ConnessionePostgres::senzaPassword(const QByteArray &connessione, QString *avviso)
{
    avviso->clear();
    char *errore = nullptr;
    PQconninfoOption *opzioni = PQconninfoParse(connessione.constData(), &errore);
    if (!opzioni) {
        *avviso = QStringLiteral("La stringa di connessione al server degli archivi (Velmora.cfg, sezione [Archivio], "
                                 "voce Connessione) non \u00E8 valida: %1")
                      .arg(QString::fromUtf8(errore ? errore : "").trimmed());
        PQfreemem(errore);
        return QByteArray();
    }
    // Rebuilt from what libpq read, so that the password, however written
    // (password=..., or in a postgresql:// address), is never handed on.
    QByteArray pulita;
    for (PQconninfoOption *o = opzioni; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "password") == 0) {
            *avviso = QStringLiteral("Velmora.cfg contiene una password per il server degli archivi: non viene usata. "
                                     "La password va scritta nel file delle password di PostgreSQL dell'utente "
                                     "(.pgpass, o il file indicato da PGPASSFILE), mai nel file di configurazione.");
            continue;
        }
        if (!pulita.isEmpty())
            pulita += ' ';
        pulita += QByteArray(o->keyword) + '=' + valoreConnessione(o->val);
    }
    PQconninfoFree(opzioni);
    return pulita;
}

ConnessionePostgres::~ConnessionePostgres()
{
    PQfreemem(m_riga);
    if (m_conn)
        PQfinish(m_conn);
}

bool ConnessionePostgres::inTransazione() const
{
    return m_conn && PQtransactionStatus(m_conn) != PQTRANS_IDLE && PQtransactionStatus(m_conn) != PQTRANS_UNKNOWN;
}

void ConnessionePostgres::assicura()
{
    // Between actions, a server that restarted or ended this session has
    // said so on the socket (or closed it): read without waiting, so that
    // the action starts on a new connection instead of failing.
    // (The words a server sends before it closes come in one read, the
    // close in the next.)
    // The close may come well after those words on a loaded machine (the
    // server process still ending): the words alone say the session is gone.
    for (int letture = 0; letture < 3 && m_conn && PQstatus(m_conn) == CONNECTION_OK && !inTransazione(); ++letture)
        PQconsumeInput(m_conn);
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK && !(m_finita && !inTransazione()))
        return;
    m_finita = false;
    if (m_conn)
        PQfinish(m_conn);
    m_conn = PQconnectdb(m_connessione.constData());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QByteArray perche = PQerrorMessage(m_conn);
        const bool password = PQconnectionNeedsPassword(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        // libpq's words are English: the message says it in Italian.
        if (password)
            throw IoError(QStringLiteral("Il server degli archivi %1 chiede una password, che non si trova nel file "
                                         "delle password (.pgpass) di questo utente.").arg(m_server));
        if (perche.contains("authentication failed") || (perche.contains("role") && perche.contains("does not exist")))
            throw IoError(QStringLiteral("Il server degli archivi %1 non ha accettato l'utente o la password.").arg(m_server));
        if (perche.contains("does not exist") && perche.contains("database"))
            throw IoError(QStringLiteral("Sul server degli archivi %1 il database non esiste.").arg(m_server));
        throw IoError(QStringLiteral("Il server degli archivi %1 non risponde: controllare che sia acceso e "
                                     "raggiungibile dalla rete.").arg(m_server));
    }
    m_identita.clear();
    PQsetNoticeReceiver(m_conn, avviso, &m_finita);
    PQsetClientEncoding(m_conn, "UTF8");
    creaTabelle();
}

void ConnessionePostgres::creaTabelle()
{
    // The last step's index: in place, every step before it is.
    const Risultato c = esegui("SELECT to_regclass('velmora_schede_cambio') IS NOT NULL");
    if (c.righe() == 1 && c.intero(0, 0))
        return;
    TransazionePostgres t(*this);
    // Two workstations starting at once make them once.
    esegui("SELECT pg_advisory_xact_lock(7236001)");
    PGresult *r = PQexec(m_conn, QByteArray(kTabelle).replace("%1", QByteArray::number(TScheda::kSize)).constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fallito(r);
    PQclear(r);
    t.conferma();
}

QByteArray ConnessionePostgres::identita()
{
    assicura();
    if (!m_identita.isEmpty())
        return m_identita;
    const Risultato r = esegui(
        "SELECT has_function_privilege('pg_control_system()', 'EXECUTE'), pg_postmaster_start_time()::text, "
        "d.oid::bigint, d.datname::text FROM pg_database d WHERE d.datname = current_database()");
    if (r.righe() != 1)
        throw IoError(QStringLiteral("Sul server degli archivi %1 il database non esiste.").arg(m_server));
    QByteArray id = r.dati(0, 1) + '/' + QByteArray::number(r.intero(0, 2)) + '/' + r.dati(0, 3);
    if (r.intero(0, 0))
        id = esegui("SELECT system_identifier::text FROM pg_control_system()").dati(0, 0) + '/' + id;
    m_identita = id;
    return m_identita;
}

ConnessionePostgres::Risultato ConnessionePostgres::esegui(const char *sql, const QList<Parametro> &parametri)
{
    if (!m_conn)
        assicura();
    letturaChiudi();
    std::vector<const char *> valori;
    std::vector<int> lunghezze, formati;
    for (const Parametro &p : parametri) {
        valori.push_back(p.valore.constData());
        lunghezze.push_back(int(p.valore.size()));
        formati.push_back(p.binario ? 1 : 0);
    }
    PGresult *r = PQexecParams(m_conn, sql, int(parametri.size()), nullptr, valori.data(), lunghezze.data(),
                               formati.data(), 1);
    const ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        fallito(r);
    return Risultato(r);
}

void ConnessionePostgres::copiaInizia(const char *sql)
{
    letturaChiudi();
    PGresult *r = PQexec(m_conn, sql);
    if (PQresultStatus(r) != PGRES_COPY_IN)
        fallito(r);
    PQclear(r);
}

void ConnessionePostgres::copiaDati(const QByteArray &pezzo)
{
    if (PQputCopyData(m_conn, pezzo.constData(), int(pezzo.size())) != 1)
        fallito(nullptr);
}

void ConnessionePostgres::copiaFine()
{
    if (PQputCopyEnd(m_conn, nullptr) != 1)
        fallito(nullptr);
    PGresult *errore = nullptr;
    while (PGresult *r = PQgetResult(m_conn)) {
        if (PQresultStatus(r) != PGRES_COMMAND_OK && !errore)
            errore = r;
        else
            PQclear(r);
    }
    if (errore)
        fallito(errore);
}

void ConnessionePostgres::copiaInterrompi() noexcept
{
    if (!m_conn || PQputCopyEnd(m_conn, "annullata") != 1)
        return;
    while (PGresult *r = PQgetResult(m_conn))
        PQclear(r);
}

quint64 ConnessionePostgres::letturaInizia(const QByteArray &sql)
{
    letturaChiudi();
    if (!m_conn)
        assicura();
    PGresult *r = PQexec(m_conn, sql.constData());
    if (PQresultStatus(r) != PGRES_COPY_OUT)
        fallito(r);
    PQclear(r);
    m_intestazione = true;
    m_lettura = ++m_letture;
    return m_lettura;
}

bool ConnessionePostgres::letturaRiga(QList<QPair<const char *, int>> &campi)
{
    campi.clear();
    if (!m_lettura)
        return false;
    PQfreemem(m_riga);
    m_riga = nullptr;
    const int n = PQgetCopyData(m_conn, &m_riga, 0);
    if (n == -1) {
        // The end: the command's own result says whether it all went.
        m_lettura = 0;
        PGresult *errore = nullptr;
        while (PGresult *r = PQgetResult(m_conn)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK && !errore)
                errore = r;
            else
                PQclear(r);
        }
        if (errore)
            fallito(errore);
        return false;
    }
    if (n < 0) {
        m_lettura = 0;
        fallito(nullptr);
    }
    // A row: its field count, then each field's length and bytes (the
    // stream's header comes before the first row, the end mark after the
    // last, each in its own message or not).
    const uchar *p = reinterpret_cast<const uchar *>(m_riga);
    const uchar *fine = p + n;
    const auto malformato = [this]() {
        // What is left is read and dropped, unparsed.
        m_lettura = 0;
        char *resto = nullptr;
        while (PQgetCopyData(m_conn, &resto, 0) >= 0) {
            PQfreemem(resto);
            resto = nullptr;
        }
        while (PGresult *r = PQgetResult(m_conn))
            PQclear(r);
        throw IoError(QStringLiteral("Il server degli archivi %1 ha mandato dati non leggibili.").arg(m_server));
    };
    if (m_intestazione) {
        static const char firma[] = "PGCOPY\n\377\r\n";
        if (fine - p < 19 || std::memcmp(p, firma, 11) != 0)
            malformato();
        const quint32 estensione = qFromBigEndian<quint32>(p + 15);
        if (quint64(fine - p) < 19 + quint64(estensione))
            malformato();
        p += 19 + estensione;
        m_intestazione = false;
        if (p == fine)
            return letturaRiga(campi);
    }
    if (fine - p < 2)
        malformato();
    const qint16 quanti = qFromBigEndian<qint16>(p);
    p += 2;
    if (quanti == -1)
        return letturaRiga(campi);
    for (int i = 0; i < quanti; ++i) {
        if (fine - p < 4)
            malformato();
        const qint32 lunghezza = qFromBigEndian<qint32>(p);
        p += 4;
        if (lunghezza < -1 || fine - p < qMax(0, lunghezza))
            malformato();
        campi.append({reinterpret_cast<const char *>(p), lunghezza});
        p += qMax(0, lunghezza);
    }
    return true;
}

void ConnessionePostgres::letturaChiudi()
{
    // Read to its end rather than cancelled: the reads are kept short
    // enough that this costs less than a cancel's new connection.
    QList<QPair<const char *, int>> campi;
    while (m_lettura && m_conn)
        letturaRiga(campi);
    m_lettura = 0;
}

void ConnessionePostgres::fallito(PGresult *r)
{
    m_lettura = 0;
    const QByteArray stato = r ? QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QByteArray();
    const QByteArray perche = r ? QByteArray(PQresultErrorMessage(r)) : QByteArray(PQerrorMessage(m_conn));
    if (r)
        PQclear(r);
    // No answer at all is a connection that failed under the request.
    const bool perso = !r || PQstatus(m_conn) != CONNECTION_OK;
    if (perso || stato.startsWith("08") || stato.startsWith("57P")) {
        // The next action connects again.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw IoError(QStringLiteral("Il collegamento con il server degli archivi %1 si \u00E8 interrotto: "
                                     "l'operazione non \u00E8 stata completata. Riprovare.").arg(m_server));
    }
    if (stato == "40001" || stato == "40P01")
        throw IoError(QStringLiteral("Il server degli archivi %1 ha interrotto l'operazione per un conflitto con "
                                     "un'altra postazione: riprovare.").arg(m_server));
    if (stato == "53100")
        throw IoError(QStringLiteral("Il server degli archivi %1 non ha pi\u00F9 spazio sul disco.").arg(m_server));
    if (stato.startsWith("42"))
        throw IoError(QStringLiteral("Il database del server degli archivi %1 non ha le tabelle attese o non "
                                     "permette di usarle a questo utente (%2).").arg(m_server, QString::fromLatin1(stato)));
    qWarning("PostgreSQL: %s", perche.constData());
    throw IoError(QStringLiteral("Il server degli archivi %1 ha rifiutato l'operazione (codice %2).")
                      .arg(m_server, stato.isEmpty() ? QStringLiteral("?") : QString::fromLatin1(stato)));
}

ConnessionePostgres::Risultato::Risultato(PGresult *r) : m_r(r, PQclear) {}

int ConnessionePostgres::Risultato::righe() const { return PQntuples(m_r.get()); }

const char *ConnessionePostgres::Risultato::valore(int riga, int colonna, int *lunghezza) const
{
    *lunghezza = PQgetlength(m_r.get(), riga, colonna);
    return PQgetvalue(m_r.get(), riga, colonna);
}

QByteArray ConnessionePostgres::Risultato::dati(int riga, int colonna) const
{
    int n = 0;
    const char *v = valore(riga, colonna, &n);
    return QByteArray(v, n);
}

qint64 ConnessionePostgres::Risultato::intero(int riga, int colonna) const
{
    int n = 0;
    const uchar *v = reinterpret_cast<const uchar *>(valore(riga, colonna, &n));
    switch (n) {
    case 1: // boolean
        return v[0];
    case 2:
        return qFromBigEndian<qint16>(v);
    case 4:
        return qFromBigEndian<qint32>(v);
    case 8:
        return qFromBigEndian<qint64>(v);
    default:
        return 0;
    }
}

TransazionePostgres::TransazionePostgres(ConnessionePostgres &c) : m_c(c) { m_c.esegui("BEGIN"); }

TransazionePostgres::~TransazionePostgres()
{
    if (!m_aperta)
        return;
    try {
        if (m_c.inTransazione())
            m_c.esegui("ROLLBACK");
    } catch (const IoError &) {
        // A connection lost is a transaction undone.
    }
}

void TransazionePostgres::conferma()
{
    m_aperta = false;
    m_c.esegui("COMMIT");
}
