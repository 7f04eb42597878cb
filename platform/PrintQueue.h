#pragma once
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

private:
    QString m_name;
};
