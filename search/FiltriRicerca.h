#pragma once
#include "archive/Scheda.h"

#include <QString>
#include <QVector>

// The filters of the search window: each tests one record field for the
// typed words as a plain substring, with A-Z and a-z folded.
class FiltriRicerca
{
public:
    // A filter whose text is blank once trimmed takes no part; an active one
    // keeps its text exactly as typed, spaces included.
    void aggiungi(int field, const QString &typed);
    int attivi() const { return int(m_filtri.size()); }
    // The record fields the active filters test, one bit per field.
    unsigned campi() const;
    // True when every active filter matches; with none, every record matches.
    bool corrisponde(const TScheda &scheda) const;

private:
    struct Filtro
    {
        int field;
        QString lowered;
    };
    QVector<Filtro> m_filtri;
};
