#pragma once
#include "app/Postazione.h"
#include "archive/ArchivioSchede.h"
#include "archive/Scheda.h"

#include <QList>
#include <QPair>
#include <QtGlobal>
#include <memory>

// Stands in for the workstation in tests of the windows it opens: answers
// with the archive handed to it and the card set here, and keeps every
// record shown.
class FakePostazione : public Postazione
{
public:
    QString nome;
    DatiBiglietto biglietto;
    TScheda schedaAttuale;
    int posizioneCorrente = 0;
    QList<QPair<TScheda, int>> mostrate;

    // The archive the windows under test get, handed as the navigator hands
    // the workstation its own (TfrmBiglietti::affidaArchivio): a store's
    // archivio(nome), or one a test made for a fault; the one handed before
    // is dropped.
    void affidaArchivio(std::unique_ptr<ArchivioSchede> archivio) { m_archivio = std::move(archivio); }

    ArchivioSchede &archivio() const override
    {
        // A window that reaches for the archive before the test handed one
        // is a fault of the test: stop there rather than read nothing.
        if (!m_archivio)
            qFatal("FakePostazione: no archive handed (affidaArchivio)");
        return *m_archivio;
    }
    QString nomeArchivio() const override { return nome; }
    DatiBiglietto bigliettoCorrente() const override { return biglietto; }
    TScheda schedaCorrente() const override { return schedaAttuale; }
    int posizioneScheda() const override { return posizioneCorrente; }
    void MostraScheda(const TScheda &scheda, int posizione) override { mostrate.append({scheda, posizione}); }

private:
    std::unique_ptr<ArchivioSchede> m_archivio;
};
