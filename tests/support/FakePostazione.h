#pragma once
#include "app/Postazione.h"
#include "archive/ArchivioFile.h"
#include "archive/Scheda.h"

#include <QList>
#include <QPair>
#include <memory>

// Stands in for the workstation in tests of the windows it opens: answers
// with the archive and card set here and keeps every record shown.
class FakePostazione : public Postazione
{
public:
    QString file;
    QString nome;
    DatiBiglietto biglietto;
    TScheda schedaAttuale;
    int posizioneCorrente = 0;
    QList<QPair<TScheda, int>> mostrate;

    // The archive at file, as the workstation makes it; made again when file changed.
    ArchivioSchede &archivio() const override
    {
        if (!m_archivio || m_file != file) {
            m_archivio = std::make_unique<ArchivioFile>(file);
            m_file = file;
        }
        return *m_archivio;
    }
    // Counts the askings: no window asks (Postazione hands no path).
    QString fileArchivio() const
    {
        ++fileChiesti;
        return file;
    }
    mutable int fileChiesti = 0;
    QString nomeArchivio() const override { return nome; }
    DatiBiglietto bigliettoCorrente() const override { return biglietto; }
    TScheda schedaCorrente() const override { return schedaAttuale; }
    int posizioneScheda() const override { return posizioneCorrente; }
    void MostraScheda(const TScheda &scheda, int posizione) override { mostrate.append({scheda, posizione}); }

private:
    mutable std::unique_ptr<ArchivioFile> m_archivio;
    mutable QString m_file;
};
