#pragma once
// One connection to the PostgreSQL server that keeps the archives, through
// libpq: its tables made on first use, a lost connection made again at the
// next action, and every failure an IoError in Italian naming the server.
#include "platform/Errors.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>

struct pg_conn;
struct pg_result;

class ConnessionePostgres
{
public:
    // connessione: a libpq connection string ("host=... port=... dbname=...
    // user=..."); a password comes from the user's .pgpass or PGPASSFILE,
    // as libpq reads it, never from here.
    explicit ConnessionePostgres(const QByteArray &connessione);
    ~ConnessionePostgres();
    ConnessionePostgres(const ConnessionePostgres &) = delete;
    ConnessionePostgres &operator=(const ConnessionePostgres &) = delete;

    // "host:port/database", as the messages name the server.
    QString server() const { return m_server; }
    // "host/database", as the windows name the store: the connection's own
    // (PQhost, PQdb) once connected, else the string's with libpq's defaults.
    QString hostDatabase() const;

    // The connection string of the program's settings as it is used: a
    // password written in it is taken out (libpq then reads it from .pgpass
    // or PGPASSFILE), and *avviso says so in Italian; an empty text when the
    // string cannot be read (*avviso says why).
    static QByteArray senzaPassword(const QByteArray &connessione, QString *avviso);

    // Connected, the tables in place; after a lost connection, connects again.
    void assicura();

    // What tells this server and database apart from any other, and from
    // itself before a restart: its system identifier (when this user may
    // read it), the time it started, the database's id and name. Asked once
    // per session; not inside a transaction that has failed.
    QByteArray identita();

    struct Parametro
    {
        QByteArray valore;
        bool binario = false;
    };
    static Parametro intero(qint64 n) { return {QByteArray::number(n), false}; }
    static Parametro testo(const QString &s) { return {s.toUtf8(), false}; }
    static Parametro dati(const QByteArray &b) { return {b, true}; }

    // A query's answer, its values in libpq's binary form.
    class Risultato
    {
    public:
        explicit Risultato(pg_result *r);
        int righe() const;
        qint64 intero(int riga, int colonna) const;
        QByteArray dati(int riga, int colonna) const;
        // The value's bytes without a copy, valid while the answer lives.
        const char *valore(int riga, int colonna, int *lunghezza) const;
        QString testo(int riga, int colonna) const { return QString::fromUtf8(dati(riga, colonna)); }

    private:
        std::shared_ptr<pg_result> m_r;
    };

    // One statement with its parameters ($1, $2, ...).
    Risultato esegui(const char *sql, const QList<Parametro> &parametri = {});

    // COPY ... FROM STDIN (FORMAT binary): its rows sent in pieces, ended or
    // broken off (then the transaction it is in fails).
    void copiaInizia(const char *sql);
    void copiaDati(const QByteArray &pezzo);
    void copiaFine();
    void copiaInterrompi() noexcept;

    bool inTransazione() const;

    // COPY (SELECT ...) TO STDOUT (FORMAT binary): its rows taken as they
    // arrive, so that a long read is neither held whole nor asked for a
    // query at a time. letturaInizia starts one and returns its number;
    // letturaRiga gives the next row's fields without a copy, valid until
    // the next call, and false at the end. Any other command on the
    // connection first reads what is left of it.
    quint64 letturaInizia(const QByteArray &sql);
    bool letturaRiga(QList<QPair<const char *, int>> &campi);
    // The number of the read under way, 0 when there is none.
    quint64 letturaInCorso() const { return m_lettura; }
    void letturaChiudi();

private:
    [[noreturn]] void fallito(pg_result *r);
    void creaTabelle();

    QByteArray m_connessione;
    QString m_server;
    pg_conn *m_conn = nullptr;
    quint64 m_lettura = 0, m_letture = 0;
    bool m_intestazione = false;
    QByteArray m_identita;
    char *m_riga = nullptr;
    // The server said, between actions, that it ends this session (FATAL).
    bool m_finita = false;
};

// A transaction that rolls back unless confermata.
class TransazionePostgres
{
public:
    explicit TransazionePostgres(ConnessionePostgres &c);
    ~TransazionePostgres();
    TransazionePostgres(const TransazionePostgres &) = delete;
    TransazionePostgres &operator=(const TransazionePostgres &) = delete;
    void conferma();

private:
    ConnessionePostgres &m_c;
    bool m_aperta = true;
};
