#pragma once
#include "app/Postazione.h"
#include "archive/Scheda.h"

#include <QList>
#include <QPair>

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

    QString fileArchivio() const override { return file; }
    QString nomeArchivio() const override { return nome; }
    DatiBiglietto bigliettoCorrente() const override { return biglietto; }
    TScheda schedaCorrente() const override { return schedaAttuale; }
    int posizioneScheda() const override { return posizioneCorrente; }
    void MostraScheda(const TScheda &scheda, int posizione) override { mostrate.append({scheda, posizione}); }
};
