#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A print server of the test's own: cupsd on a free port of 127.0.0.1 with
// its configuration in a temporary folder, queues that write into files, and
// every client of this process (the program, lpadmin, lpstat) pointed at it
// through CUPS_SERVER. It stops when the object goes, also when a test fails,
// and with the test process should that die.
class PrivateCupsServer
{
public:
    PrivateCupsServer();
    ~PrivateCupsServer();

    // Empty when the server runs; otherwise why it could not be started.
    QString start();
    void stop();
    bool running() const;

    // A queue printing into outputFile(name) through the given PPD; the
    // extra arguments go to lpadmin. Empty on success, else lpadmin's words.
    QString addQueue(const QString &name, const QString &ppd, const QStringList &extra = {});
    QString outputFile(const QString &queue) const;
    // Waits until the queue has no job left and its file is written.
    bool waitForOutput(const QString &queue, int timeoutMs = 60000) const;

    // Runs one of the CUPS command-line tools against this server; empty on
    // success, else its exit status and words.
    QString command(const QString &tool, const QStringList &arguments) const;

    // A copy of the PPD in which every paper is printable up to its edges.
    QString zeroMarginPpd(const QString &from) const;

private:
    enum class Launch { Listening, PortTaken, Failed };
    // Starts cupsd on m_port and waits until it answers there itself.
    Launch launch(const QString &cupsd, QString *why);
    QByteArray errorLog() const;

    QTemporaryDir m_temp;
    QString m_dir;
    int m_port = 0;
    std::unique_ptr<QProcess> m_cupsd;
};
