#pragma once
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A database server of the test's own: Debian's PostgreSQL initialised into
// a temporary folder, run as the unprivileged user postgres when the test
// runs as root, listening on a free port of 127.0.0.1 only (and on a socket
// in that folder), trusting its one user velmora. It stops when the object
// goes, also when a test fails, and with the test process should that die.
class PrivatePostgresServer
{
public:
    PrivatePostgresServer();
    ~PrivatePostgresServer();

    // Empty when the server runs; otherwise why it could not be started.
    // settings are extra "name=value" server settings.
    QString start(const QStringList &settings = {});
    void stop();
    // Stops the server at once, as a crash would (SIGQUIT, every session
    // ended without a word), and starts it again on the same port.
    QString restart(const QStringList &settings = {});
    // The data folder's pg_hba.conf.
    QString hbaFile() const { return m_dir + QStringLiteral("/data/pg_hba.conf"); }
    bool running() const;
    int port() const { return m_port; }
    // The postmaster's process id (0 when it does not run).
    qint64 pid() const;

    // A libpq connection string for the database.
    QByteArray connectionString(const QString &database = QStringLiteral("postgres")) const;
    // Runs SQL as the server's superuser; empty on success, else the server's words.
    QString execute(const QString &sql, const QString &database = QStringLiteral("postgres")) const;
    // The first column of the first row of a query's answer (empty on failure,
    // *error then says why).
    QString query(const QString &sql, const QString &database = QStringLiteral("postgres"),
                  QString *error = nullptr) const;
    QByteArray log() const;

private:
    enum class Launch { Listening, PortTaken, Failed };
    Launch launch(const QString &postgres, const QStringList &settings, QString *why);
    // Runs a server program in the data folder's owner's name.
    std::unique_ptr<QProcess> asOwner(const QString &program, const QStringList &arguments) const;

    QTemporaryDir m_temp;
    QString m_dir;
    QString m_bin;
    int m_port = 0;
    std::unique_ptr<QProcess> m_postgres;
};
