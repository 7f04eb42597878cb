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

    // The archive file at file, made again when file changed: what the
    // workstation was handed, for the window under test.
    ArchivioSchede &archivio() const override
    {
        if (!m_archivio || m_file != file) {
            m_archivio = std::make_unique<ArchivioFile>(file);
            m_file = file;
        }
        return *m_archivio;
    }
    QString nomeArchivio() const override { return nome; }
    DatiBiglietto bigliettoCorrente() const override { return biglietto; }
    TScheda schedaCorrente() const override { return schedaAttuale; }
    int posizioneScheda() const override { return posizioneCorrente; }
    void MostraScheda(const TScheda &scheda, int posizione) override { mostrate.append({scheda, posizione}); }

private:
    mutable std::unique_ptr<ArchivioFile> m_archivio;
    mutable QString m_file;
};
