#pragma once
#include "printing/ModelloBiglietto.h"

#include <QString>

class ArchivioSchede;
class TScheda;

// What the windows opened from the workstation need of it. The workstation
// hands itself to each window it opens; tests hand a small fake. No window
// finds the workstation by itself.
class Postazione
{
public:
    virtual ~Postazione() = default;

    // The open archive: records, name and logos. Each action opens and
    // closes it (AperturaArchivio).
    virtual ArchivioSchede &archivio() const = 0;
    // The open archive's name, trimmed.
    virtual QString nomeArchivio() const = 0;
    // The card shown now, saved or not, with the logo it shows (the blank
    // logo when it has none); texts trimmed.
    virtual DatiBiglietto bigliettoCorrente() const = 0;
    // The card's fields as they stand, texts trimmed.
    virtual TScheda schedaCorrente() const = 0;
    // The position of the record the card shows; 0 for a new card.
    virtual int posizioneScheda() const = 0;
    // Puts a recalled record and its position on the card and loads its logo.
    virtual void MostraScheda(const TScheda &scheda, int posizione) = 0;
};
