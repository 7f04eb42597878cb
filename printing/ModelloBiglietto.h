#pragma once
#include "report/ReportTemplate.h"

#include <QImage>
#include <QString>

// The voucher sheet: an A4 page carrying across its top the employee part
// with the firm's logo and the stub the firm keeps.
Report::Template CreaModelloBiglietto();

// What the sheet shows, as the workstation's controls hold it.
struct DatiBiglietto {
    QImage logo;
    QString numero;
    QString inizioValidita;
    QString valore;
    QString luogo;
    QString fineValidita;
    QString beneficiario;
    QString condizioni;
};

// Puts the data into the template's objects by name, with the prefixes of
// the printed voucher. A missing object throws VelmoraError.
void RiempiBiglietto(Report::Template &repBiglietto, const DatiBiglietto &dati);
