/*
 * Asks the system's print service whether a queue can take work, hands it a PDF as one job and
 * watches that job to its end, through the Windows spooler in the first half and CUPS in the
 * second. With CUPS, submitPdf returns the number that follow polls with, and reasonFor turns a
 * bad end into an Italian sentence. On Windows submitPdf just throws and follow reports completion
 * at once, so the real test there is checkReady. CUPS errors are read from cupsLastError, which
 * the next request overwrites.
 */
#include "platform/PrintQueue.h"

#include "platform/Errors.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>

#include <vector>

// Windows: the spooler is asked about the printer before Qt's own print
// engine draws the pages on it; there is no PDF queue to hand a file to.
PrintQueue::PrintQueue(const QString &name) : m_name(name) {}

// A normal return describes the moment of asking and reserves nothing: the printer can still stop
// before the pages are drawn.
void PrintQueue::checkReady() const
{
    if (m_name.isEmpty())
        throw VelmoraError(QStringLiteral("Nessuna stampante scelta: la stampa non è stata eseguita."));
    std::wstring name = m_name.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) {
        // Only this code means an unknown name; other failures are put down to the spooler. It is
        // read before another system call can replace it.
        if (GetLastError() == ERROR_INVALID_PRINTER_NAME)
            throw VelmoraError(
                QStringLiteral("La stampante \"%1\" non esiste più: la stampa non è stata eseguita.").arg(m_name));
        throw VelmoraError(QStringLiteral("Il servizio di stampa non risponde: la stampa non è stata eseguita."));
    }
    // The first GetPrinterW call has no buffer and fails on purpose, leaving in needed the size of
    // the structure and its strings; the second fills a buffer of that size. If needed stays 0,
    // got is false without a second call and the buffer is never read.
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    const bool got = needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
    // Closed before the result is looked at, so that none of the exceptions below leaves the
    // handle open.
    ClosePrinter(printer);
    if (!got)
        throw VelmoraError(QStringLiteral("Il servizio di stampa non risponde: la stampa non è stata eseguita."));
    const DWORD status = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data())->Status;
    // Status is a set of bits: a printer both paused and being deleted is reported as stopped,
    // because this test comes first.
    if (status & (PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE))
        throw VelmoraError(
            QStringLiteral("La stampante \"%1\" è ferma: la stampa non è stata eseguita.").arg(m_name));
    if (status & PRINTER_STATUS_PENDING_DELETION)
        throw VelmoraError(
            QStringLiteral("La stampante \"%1\" non accetta stampe: la stampa non è stata eseguita.").arg(m_name));
}

int PrintQueue::submitPdf(const QString &, const QString &, const Options &) const
{
    throw VelmoraError(
        QStringLiteral("Il servizio di stampa ha rifiutato la stampa su \"%1\": la stampa non è stata eseguita.")
            .arg(m_name));
}


// Qt's engine hands the pages to the spooler, which reports a refused job
// through the printer's state; there is no job number to follow.
PrintQueue::JobEnd PrintQueue::follow(int, int) const { return {Outcome::Completed, QString()}; }

QString PrintQueue::printerMessage() const { return QString(); }

bool PrintQueue::serviceAnswers()
{
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    return GetLastError() == ERROR_INSUFFICIENT_BUFFER || needed == 0;
}

#else
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <cups/cups.h>

namespace {

// Words the calling thread's last CUPS error for the user. It has to run before another request
// replaces that error.
QString failureFor(const QString &queue)
{
    switch (cupsLastError()) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return QStringLiteral("Il servizio di stampa non risponde: la stampa non è stata eseguita.");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("La stampante \"%1\" non esiste più: la stampa non è stata eseguita.").arg(queue);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("La stampante \"%1\" non accetta stampe: la stampa non è stata eseguita.").arg(queue);
    default:
        return QStringLiteral("Il servizio di stampa ha rifiutato la stampa su \"%1\": la stampa non è stata eseguita.")
            .arg(queue);
    }
}

// Owns the answer to one request and frees it on every way out, exceptions included; cupsDoRequest
// frees the request itself. ippDelete accepts null. Do not copy one: both copies would free the
// same answer.
struct IppResponse {
    ipp_t *ipp = nullptr;
    ~IppResponse() { ippDelete(ipp); }
};

// The service's reasons for ending a job, in the user's words. The
// keywords and messages are those of the print service (RFC 8011, CUPS).
QString reasonFor(const QStringList &keywords, const QString &message, ipp_jstate_t state)
{
    // The message goes before the keywords because it can be more precise: with "Unable to open
    // output file" and the keyword aborted-by-system, the user reads about the destination file
    // and not of a general error.
    const QString said = message.toLower();
    if (said.contains(QLatin1String("output file")) || said.contains(QLatin1String("unable to open"))
        || said.contains(QLatin1String("could not open")))
        return QStringLiteral("il servizio di stampa non ha potuto scrivere il file di destinazione della "
                              "stampante.");
    // The table's order is the priority, whatever order the service lists its keywords in. The
    // general aborted-by-system stands last, so a job that also has document-format-error gets the
    // sentence about the format.
    const struct { const char *keyword; const char *text; } known[] = {
        {"job-canceled-by-user", "la stampa è stata annullata dall'utente."},
        {"job-canceled-by-operator", "la stampa è stata annullata dall'amministratore del servizio di stampa."},
        {"job-canceled-at-device", "la stampa è stata annullata sulla stampante."},
        {"document-format-error", "il servizio di stampa non riconosce il formato del documento."},
        {"document-unprintable-error", "il documento non può essere stampato su questa stampante."},
        {"unsupported-document-format", "il servizio di stampa non riconosce il formato del documento."},
        {"document-access-error", "il servizio di stampa non ha potuto leggere il documento."},
        {"printer-stopped", "la stampante è ferma."},
        {"job-password-wait", "la stampante chiede una password."},
        {"account-authorization-failed", "la stampa non è autorizzata su questa stampante."},
        {"aborted-by-system", "il servizio di stampa ha interrotto la stampa per un errore."},
    };
    for (const auto &k : known)
        if (keywords.contains(QLatin1String(k.keyword)))
            return QString::fromUtf8(k.text);
    switch (state) {
    case IPP_JSTATE_CANCELED:
        return QStringLiteral("il servizio di stampa ha annullato la stampa.");
    case IPP_JSTATE_ABORTED:
        return QStringLiteral("il servizio di stampa ha interrotto la stampa per un errore.");
    default:
        return QStringLiteral("il servizio di stampa ha fermato la stampa per un errore.");
    }
}

// Gives milliseconds: "5000" gives 5000 and "0" is valid, while an unset variable, text that is no
// number or a negative value gives 30000.
int waitFromEnvironment()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VELMORA_PRINT_WAIT_MS", &ok);
    return ok && ms >= 0 ? ms : 30000;
}

}

PrintQueue::PrintQueue(const QString &name) : m_name(name.section(QLatin1Char('/'), 0, 0)) {}

void PrintQueue::checkReady() const
{
    const QByteArray queue = m_name.toUtf8();
    char uri[HTTP_MAX_URI];
    // HTTP_URI_CODING_ALL percent-encodes what a URI cannot hold: the queue "Caffè" becomes
    // /printers/Caff%C3%A8. A name too long for the buffer gets the same message as an empty one.
    if (queue.isEmpty()
        || httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                            queue.constData()) != HTTP_URI_STATUS_OK)
        throw VelmoraError(QStringLiteral("Nessuna stampante scelta: la stampa non è stata eseguita."));
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    IppResponse response{cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")};
    // An answer can arrive and still carry an error, so both are tested. The success codes of IPP
    // are the lowest, up to IPP_STATUS_OK_EVENTS_COMPLETE; a higher one is a refusal.
    if (!response.ipp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw VelmoraError(failureFor(m_name));
    // An attribute left out of the answer does not stop the print. When both objections hold, the
    // stopped state is the one reported.
    ipp_attribute_t *state = ippFindAttribute(response.ipp, "printer-state", IPP_TAG_ENUM);
    if (state && ippGetInteger(state, 0) == IPP_PSTATE_STOPPED)
        throw VelmoraError(
            QStringLiteral("La stampante \"%1\" è ferma: la stampa non è stata eseguita.").arg(m_name));
    ipp_attribute_t *accepting = ippFindAttribute(response.ipp, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    if (accepting && !ippGetBoolean(accepting, 0))
        throw VelmoraError(
            QStringLiteral("La stampante \"%1\" non accetta stampe: la stampa non è stata eseguita.").arg(m_name));
}

int PrintQueue::submitPdf(const QString &path, const QString &title, const Options &options) const
{
    int count = 0;
    cups_option_t *list = nullptr;
    for (const auto &option : options)
        count = cupsAddOption(option.first.constData(), option.second.constData(), count, &list);
    // Added last because cupsAddOption replaces an option of the same name: whatever the caller's
    // options say, the job goes out as PDF.
    count = cupsAddOption("document-format", CUPS_FORMAT_PDF, count, &list);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, m_name.toUtf8().constData(), QFile::encodeName(path).constData(),
                                   title.toUtf8().constData(), count, list);
    // The list is freed before the exception can leave. Freeing makes no request, so failureFor
    // still reads the error of the print call.
    cupsFreeOptions(count, list);
    if (job <= 0)
        throw VelmoraError(failureFor(m_name));
    return job;
}

// Gives an empty string when the URI, the answer or the attribute is missing, so follow can append
// the result unchecked. Its request replaces cupsLastError, which follow has tested by then.
QString PrintQueue::printerMessage() const
{
    char uri[HTTP_MAX_URI];
    if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                         m_name.toUtf8().constData()) != HTTP_URI_STATUS_OK)
        return QString();
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    IppResponse response{cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")};
    ipp_attribute_t *text = response.ipp ? ippFindAttribute(response.ipp, "printer-state-message", IPP_TAG_TEXT) : nullptr;
    return text ? QString::fromUtf8(ippGetString(text, 0, nullptr)) : QString();
}

PrintQueue::JobEnd PrintQueue::follow(int job, int waitMs) const
{
    const QDeadlineTimer deadline(waitMs >= 0 ? waitMs : waitFromEnvironment());
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    for (;;) {
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        static const char *const wanted[] = {"job-state", "job-state-reasons", "job-state-message"};
        ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
        IppResponse response{cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")};
        ipp_attribute_t *state = response.ipp && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE
                                     ? ippFindAttribute(response.ipp, "job-state", IPP_TAG_ENUM)
                                     : nullptr;
        if (!state)
            return {Outcome::Queued, QString()};
        const auto now = static_cast<ipp_jstate_t>(ippGetInteger(state, 0));
        if (now == IPP_JSTATE_COMPLETED)
            return {Outcome::Completed, QString()};
        if (now == IPP_JSTATE_STOPPED || now == IPP_JSTATE_CANCELED || now == IPP_JSTATE_ABORTED) {
            QStringList keywords;
            if (ipp_attribute_t *reasons = ippFindAttribute(response.ipp, "job-state-reasons", IPP_TAG_KEYWORD))
                for (int i = 0; i < ippGetCount(reasons); ++i)
                    keywords << QString::fromUtf8(ippGetString(reasons, i, nullptr));
            QString message;
            if (ipp_attribute_t *text = ippFindAttribute(response.ipp, "job-state-message", IPP_TAG_TEXT))
                message = QString::fromUtf8(ippGetString(text, 0, nullptr));
            // The service often tells why on the queue that stopped with the job.
            message += QLatin1Char(' ') + printerMessage();
            return {Outcome::Failed, reasonFor(keywords, message, now)};
        }
        // Tested after the query, so a wait of 0 still asks once. With 1000 ms and quick answers,
        // requests go out at about 0, 200, 400 and so on up to 1000 ms.
        if (deadline.hasExpired())
            return {Outcome::Queued, QString()};
        QThread::msleep(200);
    }
}

bool PrintQueue::serviceAnswers()
{
    // Any request will do; a service that is not there fails to connect.
    IppResponse response{cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/")};
    // An error status is still an answer: a service with no default printer says that none was
    // found, and that counts as answering.
    const ipp_status_t status = cupsLastError();
    return response.ipp && status != IPP_STATUS_ERROR_SERVICE_UNAVAILABLE && status != IPP_STATUS_ERROR_INTERNAL;
}
#endif
