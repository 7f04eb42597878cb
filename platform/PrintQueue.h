#pragma once
#include "platform/Errors.h"

#include <QList>
#include <QPair>
#include <QString>

// A queue of the system's print service, spoken to directly so that every
// answer can be checked: the printing library hands its jobs over without
// looking at the result, so a refused job would otherwise go unnoticed.
class PrintQueue
{
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;

    // The queue's name as the print dialog gives it; an instance after a
    // slash ("Ufficio/copia") names the same queue.
    explicit PrintQueue(const QString &name);

    QString name() const { return m_name; }

    // Throws VelmoraError, with a message for the user, when the service does
    // not answer, the queue no longer exists, is stopped or refuses new jobs.
    void checkReady() const;

    // Hands a PDF file over as one job; throws VelmoraError when the service
    // does not take it. Returns the job's number.
    int submitPdf(const QString &path, const QString &title, const Options &options) const;

    // What became of a job taken by the service.
    enum class Outcome { Completed, Failed, Queued };
    struct JobEnd {
        Outcome outcome = Outcome::Completed;
        // For a failed job: why, as an Italian sentence.
        QString reason;
    };
    // Follows the job until it is completed, or stopped, aborted or
    // cancelled; while it is pending, held or processing, for at most
    // waitMs (VELMORA_PRINT_WAIT_MS when set, else 30 s). A service that no
    // longer answers about it leaves it Queued.
    JobEnd follow(int job, int waitMs = -1) const;

    // Whether the print service answers at all.
    static bool serviceAnswers();

private:
    // What the service last said about the queue (English, from CUPS).
    QString printerMessage() const;

    QString m_name;
};

// A job the service took and then stopped, aborted or cancelled; the message
// names the queue and the service's reason.
class PrintJobFailed : public VelmoraError
{
public:
    using VelmoraError::VelmoraError;
};
