/*
 * Writes a document through a device that remembers its first failed write, so that a producer
 * which ignores the results of its writes is still found out. scrivi() puts that device over the
 * temporary file FileSystem::writeAtomicallyWith supplies, lets produce fill it, then checks the
 * device, the flush and the close in turn before the file may replace the old one.
 */
#include "platform/DocumentoControllato.h"

#include "platform/Errors.h"
#include "platform/FileSystem.h"

#include <QFile>

namespace {

class FileControllato : public QIODevice
{
public:
    explicit FileControllato(QFile &file) : m_file(file) { open(QIODevice::WriteOnly); }

    bool fallito() const { return m_fallito; }
    QString errore() const { return m_errore; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        if (m_fallito)
            return -1;
        if (m_file.write(data, len) != len) {
            m_fallito = true;
            // Read at once, before another system call replaces the code.
            m_errore = SystemErrors::lastText();
            return -1;
        }
        return len;
    }

private:
    QFile &m_file;
    bool m_fallito = false;
    QString m_errore;
};

}

namespace DocumentoControllato {

Esito scrivi(const QString &path, const std::function<bool(QIODevice &)> &produce, QString *errore)
{
    // writeAtomicallyWith returns false for a cancel and for a failure alike; this flag tells them
    // apart.
    bool annullato = false;
    QString perche = QStringLiteral("Scrittura non riuscita.");
    const bool scritto = FileSystem::writeAtomicallyWith(
        path,
        [&](const QString &temporaneo, QString *err) {
            QFile file(temporaneo);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                *err = SystemErrors::lastText();
                return false;
            }
            FileControllato controllato(file);
            // A false counts as a cancel before the device is asked, so produce must keep it for
            // that.
            if (!produce(controllato)) {
                annullato = true;
                return false;
            }
            if (controllato.fallito()) {
                *err = controllato.errore();
                return false;
            }
            // QFile buffers small writes, so one it has accepted may fail only here.
            if (!file.flush()) {
                *err = SystemErrors::lastText();
                return false;
            }
            file.close();
            if (file.error() != QFileDevice::NoError) {
                *err = QStringLiteral("Chiusura del file non riuscita.");
                return false;
            }
            return true;
        },
        &perche);
    if (annullato)
        return Esito::Annullato;
    if (!scritto) {
        if (errore)
            *errore = perche;
        return Esito::Fallito;
    }
    return Esito::Scritto;
}

}
