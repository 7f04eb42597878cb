/*
 * Runs a cupsd of the test's own on a loopback port, with its configuration, spool, logs and
 * printed files in a temporary folder. start() prepares the folders once, then picks a port and
 * calls launch() until our own process is seen listening there. From then on CUPS_SERVER leads
 * this process and the tools it runs to that server: queues are added with lpadmin, each printing
 * to a file in out, and waitForOutput() watches for the result. Methods that return a QString
 * message return an empty one on success.
 */
#include "support/PrivateCupsServer.h"

#include "support/LoopbackPort.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <cups/cups.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The comparison is in UTF-8 bytes, which is what write() counts; a character such as è takes two.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// cupsd runs its jobs as lp: its folders must belong to lp, and the folders
// above them must let lp through.
bool giveToLp(const QString &path)
{
    const passwd *lp = ::getpwnam("lp");
    const group *lpGroup = ::getgrnam("lp");
    if (!lp || !lpGroup)
        return false;
    const QByteArray name = QFile::encodeName(path);
    // Changing the owner to another user takes root, which start() checks before it gets here.
    return ::chown(name.constData(), lp->pw_uid, lpGroup->gr_gid) == 0 && ::chmod(name.constData(), 0755) == 0;
}

// Access is open and without authentication, administration included, so that lpadmin can add
// queues without a password. Only the loopback address is listened on. The %1 is the port, filled
// in anew for each port tried.
const char kCupsdConf[] = R"(Listen 127.0.0.1:%1
LogLevel warn
DirtyCleanInterval 0
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  AuthType None
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    AuthType None
    Order deny,allow
  </Limit>
</Policy>
)";

const char kFilesConf[] = R"(FileDevice Yes
ServerRoot %1
RequestRoot %1/spool
CacheDir %1/cache
StateDir %1/state
AccessLog %1/log/access_log
ErrorLog %1/log/error_log
PageLog %1/log/page_log
User lp
Group lp
)";

}

// The path is read from m_temp while the members are being built, so m_temp must be declared
// before m_dir.
PrivateCupsServer::PrivateCupsServer() : m_dir(m_temp.path()) {}

// The server is stopped before the members are destroyed, so it is not still writing in the folder
// when m_temp goes.
PrivateCupsServer::~PrivateCupsServer() { stop(); }

bool PrivateCupsServer::running() const { return m_cupsd && m_cupsd->state() == QProcess::Running; }

// Calling it while the server runs does nothing. After a stop() it starts again with the folders,
// the port and the configuration it had, since m_port is then no longer 0.
QString PrivateCupsServer::start()
{
    if (running())
        return QString();
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (cupsd.isEmpty())
        return QStringLiteral("cupsd is not installed (Debian packages cups, cups-filters, cups-client, cups-bsd)");
    if (QStandardPaths::findExecutable(QStringLiteral("lpadmin")).isEmpty())
        return QStringLiteral("lpadmin is not installed (Debian package cups-client)");
    if (::geteuid() != 0)
        return QStringLiteral("a private print server needs root, to run its jobs as lp");
    if (!m_temp.isValid())
        return QStringLiteral("no temporary folder for the print server");
    if (m_port == 0) {
        ::chmod(QFile::encodeName(m_dir).constData(), 0755);
        // The parent folder is opened to others first, as a temporary folder is private to its
        // owner and lp could not reach the subfolders through it.
        QDir dir(m_dir);
        for (const char *sub : {"spool", "cache", "state", "log", "out", "ppd"}) {
            dir.mkpath(QString::fromLatin1(sub));
            if (!giveToLp(dir.filePath(QString::fromLatin1(sub))))
                return QStringLiteral("cannot hand %1 to the lp user").arg(dir.filePath(QString::fromLatin1(sub)));
        }
        if (!writeFile(dir.filePath(QStringLiteral("cups-files.conf")), QString::fromLatin1(kFilesConf).arg(m_dir)))
            return QStringLiteral("cannot write the print server's configuration in %1").arg(m_dir);
    }
    // The port is free when chosen, but another process (the print server
    // of a test running beside this one) may take it before cupsd binds it.
    // cupsd then runs deaf, and the other server answers in its place: the
    // port is ours only once our cupsd listens on it, else another is tried.
    QString why;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The first attempt of a restart keeps the known port; later attempts always take a new
        // one, and cupsd.conf is rewritten to match.
        if (m_port == 0 || attempt > 0) {
            m_port = LoopbackPort::freePort();
            if (m_port == 0)
                return QStringLiteral("no free port on 127.0.0.1");
            if (!writeFile(m_dir + QStringLiteral("/cupsd.conf"), QString::fromLatin1(kCupsdConf).arg(m_port)))
                return QStringLiteral("cannot write the print server's configuration in %1").arg(m_dir);
        }
        switch (launch(cupsd, &why)) {
        case Launch::Listening:
            return QString();
        // Only a taken port is worth another attempt: any other failure would just come back.
        // After five taken ports the last reason is returned.
        case Launch::PortTaken:
            continue;
        case Launch::Failed:
            return why;
        }
    }
    return why;
}

// Starts cupsd once on m_port and waits until it listens, fails or runs out of time. The reason is
// left in why unless it is Listening.
PrivateCupsServer::Launch PrivateCupsServer::launch(const QString &cupsd, QString *why)
{
    // Set before any child is started, since lpstat and lpadmin inherit it and find the server
    // through it.
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(m_port));
    // Forget a server this process may have asked before.
    cupsSetServer(nullptr);

    m_cupsd = std::make_unique<QProcess>();
    m_cupsd->setProcessChannelMode(QProcess::MergedChannels);
    // Should the test process die, the server goes with it.
    m_cupsd->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f cupsd stays in the foreground, so the process id held here is the server's own;
    // listenedBy() and the stop signals depend on that.
    m_cupsd->start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), m_dir + QStringLiteral("/cupsd.conf"),
                           QStringLiteral("-s"), m_dir + QStringLiteral("/cups-files.conf")});
    if (!m_cupsd->waitForStarted(10000)) {
        *why = QStringLiteral("cupsd did not start: %1").arg(m_cupsd->errorString());
        return Launch::Failed;
    }
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (!running()) {
            *why = QStringLiteral("cupsd stopped at once: %1").arg(QString::fromLocal8Bit(m_cupsd->readAll()));
            return Launch::Failed;
        }
        // The owner of the port is checked before lpstat is asked, because lpstat would be just as
        // content with another server answering there. If the scheduler is not ready yet, the loop
        // simply tries again.
        if (LoopbackPort::listenedBy(m_cupsd->processId(), m_port)) {
            QProcess lpstat;
            lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-r")});
            lpstat.waitForFinished(5000);
            if (lpstat.readAllStandardOutput().contains("scheduler is running"))
                return Launch::Listening;
        } else if (const QByteArray log = errorLog(); log.contains("Unable to open listen socket")) {
            *why = QStringLiteral("cupsd could not listen on port %1: %2").arg(m_port).arg(QString::fromLocal8Bit(log));
            // The message is built from the log before this point, as the log is removed next.
            stop();
            // Were the old log left, the next launch could read this same message while its cupsd
            // is still starting, and give up a good port as taken.
            QFile::remove(m_dir + QStringLiteral("/log/error_log"));
            return Launch::PortTaken;
        }
        QThread::msleep(100);
    }
    // Stopped before the log is read, so the reason also includes what cupsd wrote while closing
    // down.
    stop();
    *why = QStringLiteral("cupsd did not answer on port %1 within 20 s: %2").arg(m_port).arg(QString::fromLocal8Bit(errorLog()));
    return Launch::Failed;
}

QByteArray PrivateCupsServer::errorLog() const
{
    QFile log(m_dir + QStringLiteral("/log/error_log"));
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// Can be called at any time, even twice or before start(). A server that does not end within 10 s
// of the polite request is killed.
void PrivateCupsServer::stop()
{
    if (!m_cupsd)
        return;
    if (running()) {
        m_cupsd->terminate();
        if (!m_cupsd->waitForFinished(10000)) {
            m_cupsd->kill();
            m_cupsd->waitForFinished(5000);
        }
    }
    m_cupsd.reset();
}

// Runs a tool to its end and returns why it failed, or an empty string. Output and errors are
// merged, so the tool's own message is part of the reason.
QString PrivateCupsServer::command(const QString &tool, const QStringList &arguments) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    // A tool that could not be started also ends up here, and errorString() then says so.
    if (!process.waitForFinished(30000))
        return QStringLiteral("%1 did not finish: %2").arg(tool, process.errorString());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 %2 failed (%3): %4")
            .arg(tool, arguments.join(QLatin1Char(' ')))
            .arg(process.exitCode())
            .arg(QString::fromLocal8Bit(process.readAll()));
    return QString();
}

// The same path is the queue's device in addQueue() and the file awaited by waitForOutput(), so
// the two must go on sharing it.
QString PrivateCupsServer::outputFile(const QString &queue) const
{
    return m_dir + QStringLiteral("/out/") + queue + QStringLiteral(".pdf");
}

QString PrivateCupsServer::addQueue(const QString &name, const QString &ppd, const QStringList &extra)
{
    // With -E after the queue's name, lpadmin enables the queue and lets it accept jobs; placed
    // before the name it would ask for encryption instead. The extra arguments go last.
    QStringList arguments{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                          QStringLiteral("file://") + outputFile(name), QStringLiteral("-P"), ppd};
    return command(QStringLiteral("lpadmin"), arguments + extra);
}

bool PrivateCupsServer::waitForOutput(const QString &queue, int timeoutMs) const
{
    // Filters may take seconds: the job is done once the queue is empty.
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QProcess lpstat;
        lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue});
        lpstat.waitForFinished(5000);
        const bool pending = !lpstat.readAllStandardOutput().trimmed().isEmpty();
        // An empty queue alone is not enough, since it is also empty when nothing was printed; the
        // file must have some content too.
        if (!pending && QFileInfo(outputFile(queue)).size() > 0)
            return true;
        QThread::msleep(200);
    }
    return false;
}

// Writes a copy of the given PPD in which the paper can be printed to its edges, and returns its
// path, or a null string if reading or writing fails. The path is fixed, so a second call replaces
// the first copy.
QString PrivateCupsServer::zeroMarginPpd(const QString &from) const
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromLatin1(source.readAll());
    // Each paper's printable area becomes the whole sheet.
    static const QRegularExpression dimension(QStringLiteral(R"re(^\*PaperDimension ([^/:]+)[^:]*: "([\d.]+) ([\d.]+)")re"),
                                              QRegularExpression::MultilineOption);
    // The iterator keeps its own copy of the text it searches, so text can be changed inside the
    // loop.
    auto it = dimension.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The paper's name is escaped, as it may hold characters such as a dot that mean something
        // in a pattern.
        const QRegularExpression area(QStringLiteral(R"re(^(\*ImageableArea %1/[^:]*: )"[^"]*")re")
                                          .arg(QRegularExpression::escape(m.captured(1))),
                                      QRegularExpression::MultilineOption);
        // For A4 declared as "595 842", the area becomes "0 0 595 842"; the part before the quotes
        // is put back as it was.
        text.replace(area, QStringLiteral("\\1\"0 0 %1 %2\"").arg(m.captured(2), m.captured(3)));
    }
    text.replace(QRegularExpression(QStringLiteral(R"(^\*HWMargins:.*$)"), QRegularExpression::MultilineOption),
                 QStringLiteral("*HWMargins: 0 0 0 0"));
    const QString path = m_dir + QStringLiteral("/senza-margini.ppd");
    return writeFile(path, text) ? path : QString();
}
