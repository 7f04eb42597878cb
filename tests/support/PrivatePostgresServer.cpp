/*
 * Runs a real PostgreSQL server as a child process and talks to it through libpq. start() finds
 * the installed programs, initialises the data folder once and then tries ports through launch(),
 * which reports success only after the child itself holds the port and accepts a connection.
 * Server programs are started by asOwner(), which settles the user they run as. restart(),
 * connectionString() and query() rely on the m_bin and m_port that start() left behind, so start()
 * has to succeed first.
 */
#include "support/PrivatePostgresServer.h"

#include <algorithm>
#include <QCollator>
#include "support/LoopbackPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The newest installed server's programs (/usr/lib/postgresql/<version>/bin).
QString serverBin()
{
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Version folders must be compared as numbers: by plain text "9.6" would sort ahead of "16",
    // while numeric mode puts 16 first in this descending order.
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        // A version folder that lacks either program is passed over and the next older one is
        // tried.
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() && QFileInfo(bin + QStringLiteral("/postgres")).isExecutable())
            return bin;
    }
    return QString();
}

}

// m_dir is read from m_temp, so m_temp has to stay declared before it in the class.
PrivatePostgresServer::PrivatePostgresServer()
    : m_temp(QDir::tempPath() + QStringLiteral("/velmora-pg-XXXXXX")), m_dir(m_temp.path())
{
}

// The server is stopped in the destructor's body, before m_temp is destroyed and removes the
// folder the server works in.
PrivatePostgresServer::~PrivatePostgresServer() { stop(); }

bool PrivatePostgresServer::running() const { return m_postgres && m_postgres->state() == QProcess::Running; }

qint64 PrivatePostgresServer::pid() const { return running() ? m_postgres->processId() : 0; }

// The process is returned started but not waited for, and the caller owns it. On Linux the
// parent-death signal set below follows the thread that made the child, so that thread has to
// outlive the server.
std::unique_ptr<QProcess> PrivatePostgresServer::asOwner(const QString &program, const QStringList &arguments) const
{
    auto process = std::make_unique<QProcess>();
    // PostgreSQL writes its messages to stderr; merged, they arrive through readAll(), where
    // launch() looks for bind errors.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setWorkingDirectory(m_dir);
    // The server refuses to run as root: as root, it runs as postgres.
    uid_t uid = 0;
    gid_t gid = 0;
    // The user is looked up before the fork, so the child only makes plain system calls with two
    // captured numbers. A uid left at 0 means that no switch takes place.
    if (::geteuid() == 0)
        if (const passwd *pw = ::getpwnam("postgres")) {
            uid = pw->pw_uid;
            gid = pw->pw_gid;
        }
    process->setChildProcessModifier([uid, gid] {
        // The group has to change first: once setuid has given up root, setgid would be refused.
        if (uid != 0 && (::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(126);
        // Should the test process die, the server goes with it (a fast
        // shutdown). Set after setuid, which clears it.
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
    });
    process->start(program, arguments);
    return process;
}

QString PrivatePostgresServer::start(const QStringList &settings)
{
    // A server already running counts as success, and the settings passed in are then not applied.
    if (running())
        return QString();
    if (m_bin.isEmpty())
        m_bin = serverBin();
    if (m_bin.isEmpty())
        return QStringLiteral("PostgreSQL's server is not installed: no initdb and postgres in /usr/lib/postgresql/*/bin "
                              "(Debian packages postgresql, libpq-dev)");
    if (!m_temp.isValid())
        return QStringLiteral("no temporary folder for the database server");
    const QString data = m_dir + QStringLiteral("/data");
    // An existing data folder is used again, so databases survive a stop() followed by another
    // start().
    if (!QFileInfo::exists(data)) {
        // The temporary folder belongs to root and is closed to others; without the change of
        // owner, postgres could create neither the data folder nor its socket there.
        if (::geteuid() == 0) {
            const passwd *pw = ::getpwnam("postgres");
            if (!pw)
                return QStringLiteral("run as root, the database server needs the user postgres (Debian package postgresql)");
            if (::chown(QFile::encodeName(m_dir).constData(), pw->pw_uid, pw->pw_gid) != 0)
                return QStringLiteral("cannot hand %1 to the user postgres").arg(m_dir);
        }
        // The superuser's name has to match the user in connectionString(), which carries no
        // password and therefore depends on trust authentication.
        auto initdb = asOwner(m_bin + QStringLiteral("/initdb"),
                              {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("velmora"),
                               QStringLiteral("--auth=trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                               QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-instructions")});
        if (!initdb->waitForFinished(180000) || initdb->exitStatus() != QProcess::NormalExit || initdb->exitCode() != 0)
            return QStringLiteral("initdb failed (%1): %2")
                .arg(initdb->exitCode())
                .arg(QString::fromLocal8Bit(initdb->readAll()) + initdb->errorString());
    }
    // The port is free when chosen, but another test's server may take it
    // before ours binds it: the port is ours only once our postmaster
    // listens on it, else another is tried.
    QString why;
    // Only PortTaken leads to another round; after five of them the last reason is returned.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // launch() and connectionString() both read m_port, so it is set before the launch.
        m_port = LoopbackPort::freePort();
        if (m_port == 0)
            return QStringLiteral("no free port on 127.0.0.1");
        switch (launch(m_bin + QStringLiteral("/postgres"), settings, &why)) {
        case Launch::Listening:
            return QString();
        case Launch::PortTaken:
            continue;
        case Launch::Failed:
            return why;
        }
    }
    return why;
}

PrivatePostgresServer::Launch PrivatePostgresServer::launch(const QString &postgres, const QStringList &settings,
                                                            QString *why)
{
    QStringList arguments{QStringLiteral("-D"), m_dir + QStringLiteral("/data"), QStringLiteral("-p"),
                          QString::number(m_port), QStringLiteral("-k"), m_dir, QStringLiteral("-c"),
                          QStringLiteral("listen_addresses=127.0.0.1")};
    // Later -c options override earlier ones, so a caller's setting can replace the listen address
    // above.
    for (const QString &s : settings)
        arguments << QStringLiteral("-c") << s;
    m_postgres = asOwner(postgres, arguments);
    if (!m_postgres->waitForStarted(10000)) {
        *why = QStringLiteral("postgres did not start: %1").arg(m_postgres->errorString());
        return Launch::Failed;
    }
    QByteArray output;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        output += m_postgres->readAll();
        if (!running()) {
            // Last lines may have arrived between the first read and the exit being noticed, and
            // they usually hold the reason.
            output += m_postgres->readAll();
            m_postgres.reset();
            if (output.contains("could not bind") || output.contains("could not create any TCP/IP sockets")) {
                *why = QStringLiteral("port %1 was taken: %2").arg(m_port).arg(QString::fromLocal8Bit(output));
                return Launch::PortTaken;
            }
            *why = QStringLiteral("postgres stopped at once: %1").arg(QString::fromLocal8Bit(output));
            return Launch::Failed;
        }
        // A connection alone would prove nothing: another test's server on this port could accept
        // the same user. The child's process id is therefore checked first.
        if (LoopbackPort::listenedBy(m_postgres->processId(), m_port)) {
            // Listening is not yet accepting: it answers once recovery is done.
            PGconn *c = PQconnectdb(connectionString().constData());
            const bool ok = PQstatus(c) == CONNECTION_OK;
            // libpq hands back a connection object even when connecting failed, so it is released
            // in both cases before the next round.
            PQfinish(c);
            if (ok)
                return Launch::Listening;
        }
        // Paces the loop, and also lets QProcess notice an exit, without which running() would go
        // on reporting the old state.
        m_postgres->waitForReadyRead(100);
    }
    stop();
    *why = QStringLiteral("postgres did not answer on port %1 within 60 s: %2").arg(m_port).arg(QString::fromLocal8Bit(output));
    return Launch::Failed;
}

// Reading consumes: each call gives only what came since the last read, without what launch() took
// during startup, and nothing once stop() has dropped the process.
QByteArray PrivatePostgresServer::log() const { return m_postgres ? m_postgres->readAll() : QByteArray(); }

void PrivatePostgresServer::stop()
{
    if (!m_postgres)
        return;
    if (running()) {
        // SIGINT: the fast shutdown, which ends the sessions at once.
        ::kill(pid_t(m_postgres->processId()), SIGINT);
        // A server that ignores the fast shutdown for 30 s is killed, which leaves crash recovery
        // to the next start on this data folder.
        if (!m_postgres->waitForFinished(30000)) {
            m_postgres->kill();
            m_postgres->waitForFinished(5000);
        }
    }
    m_postgres.reset();
}

// Settings given to start() are not remembered and have to be passed again. The data folder stays,
// so the new server recovers from its write-ahead log before launch() reports it as listening.
QString PrivatePostgresServer::restart(const QStringList &settings)
{
    if (running()) {
        ::kill(pid_t(m_postgres->processId()), SIGQUIT);
        if (!m_postgres->waitForFinished(30000)) {
            m_postgres->kill();
            m_postgres->waitForFinished(5000);
        }
    }
    m_postgres.reset();
    QString why;
    // The port was ours a moment ago; the old sessions may take a moment to go.
    for (int attempt = 0; attempt < 20; ++attempt) {
        switch (launch(m_bin + QStringLiteral("/postgres"), settings, &why)) {
        case Launch::Listening:
            return QString();
        case Launch::PortTaken:
            // Keeps the same port, unlike start(), so that existing connection strings stay valid;
            // 20 tries half a second apart allow about 10 s of waiting.
            QThread::msleep(500);
            continue;
        case Launch::Failed:
            return why;
        }
    }
    return why;
}

QByteArray PrivatePostgresServer::connectionString(const QString &database) const
{
    return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2 user=velmora connect_timeout=20")
        .arg(m_port)
        .arg(database)
        .toUtf8();
}

// Each call opens and closes its own connection, so temporary tables, SET values and open
// transactions do not carry over to the next call.
QString PrivatePostgresServer::query(const QString &sql, const QString &database, QString *error) const
{
    QString why;
    QString value;
    PGconn *c = PQconnectdb(connectionString(database).constData());
    if (PQstatus(c) != CONNECTION_OK) {
        why = QString::fromLocal8Bit(PQerrorMessage(c));
    } else {
        // With several statements in one string, PQexec returns the last one's result, or the
        // first failure. An SQL NULL is read below as an empty string, just like an empty answer.
        PGresult *r = PQexec(c, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            why = QString::fromLocal8Bit(PQresultErrorMessage(r));
        else if (PQntuples(r) > 0 && PQnfields(r) > 0)
            value = QString::fromUtf8(PQgetvalue(r, 0, 0));
        // The message and the value belong to the result, so both are copied into QStrings before
        // it is cleared.
        PQclear(r);
    }
    PQfinish(c);
    // Written on success too, as an empty string, so a reused variable keeps no old error.
    if (error)
        *error = why;
    return value;
}

QString PrivatePostgresServer::execute(const QString &sql, const QString &database) const
{
    QString error;
    query(sql, database, &error);
    return error;
}
