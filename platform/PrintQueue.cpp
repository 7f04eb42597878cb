#include "platform/PrintQueue.h"

#include "platform/Errors.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>

#include <vector>

// Windows: the spooler is asked about the printer before Qt's own print
// engine draws the pages on it; there is no PDF queue to hand a file to.
PrintQueue::PrintQueue(const QString &name) : m_name(name) {}

void PrintQueue::checkReady() const
{
    if (m_name.isEmpty())
        throw VelmoraError(QStringLiteral("Nessuna stampante scelta: la stampa non è stata eseguita."));
    std::wstring name = m_name.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) {
        if (GetLastError() == ERROR_INVALID_PRINTER_NAME)
            throw VelmoraError(
                QStringLiteral("La stampante \"%1\" non esiste più: la stampa non è stata eseguita.").arg(m_name));
        throw VelmoraError(QStringLiteral("Il servizio di stampa non risponde: la stampa non è stata eseguita."));
    }
    DWORD needed = 0;
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    const bool got = needed && GetPrinterW(printer, 2, buffer.data(), needed, &needed);
    ClosePrinter(printer);
    if (!got)
        throw VelmoraError(QStringLiteral("Il servizio di stampa non risponde: la stampa non è stata eseguita."));
    const DWORD status = reinterpret_cast<const PRINTER_INFO_2W *>(buffer.data())->Status;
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

#else
#include <QFile>
#include <cups/cups.h>

namespace {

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

struct IppResponse {
    ipp_t *ipp = nullptr;
    ~IppResponse() { ippDelete(ipp); }
};

}

PrintQueue::PrintQueue(const QString &name) : m_name(name.section(QLatin1Char('/'), 0, 0)) {}

void PrintQueue::checkReady() const
{
    const QByteArray queue = m_name.toUtf8();
    char uri[HTTP_MAX_URI];
    if (queue.isEmpty()
        || httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                            queue.constData()) != HTTP_URI_STATUS_OK)
        throw VelmoraError(QStringLiteral("Nessuna stampante scelta: la stampa non è stata eseguita."));
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char *const wanted[] = {"printer-state", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    IppResponse response{cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")};
    if (!response.ipp || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        throw VelmoraError(failureFor(m_name));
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
    count = cupsAddOption("document-format", CUPS_FORMAT_PDF, count, &list);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, m_name.toUtf8().constData(), QFile::encodeName(path).constData(),
                                   title.toUtf8().constData(), count, list);
    cupsFreeOptions(count, list);
    if (job <= 0)
        throw VelmoraError(failureFor(m_name));
    return job;
}

#endif
