#pragma once
#include "archive/Scheda.h"

#include <QString>
#include <QStringView>

// The fixed-width line of one voucher as the list windows show and print it:
// employee, mobile, number, validity, beneficiary in columns, then the value.
QString RigaElenco(const TScheda &scheda);
// The same line straight from an encoded record (TScheda::kSize bytes), for
// the list windows' pass over a whole archive.
QString RigaElencoDaRecord(const char *record);

// The layout of the line: each column's label before it and its width. A
// field is trimmed, then cut or filled out with blanks to its width.
struct ColonnaRiga
{
    TScheda::Field campo;
    QStringView etichetta;
    int larghezza;
};
inline constexpr ColonnaRiga kColonneRiga[] = {
    {TScheda::Dipendente, u"", 26},          {TScheda::Cellulare, u"  Cel. ", 14},
    {TScheda::Numero, u"  Buono n. ", 10},   {TScheda::InizioValidita, u"  Dal: ", 10},
    {TScheda::FineValidita, u"  Al: ", 10},  {TScheda::Beneficiario, u"  Per: ", 26},
};
// The value follows the columns whole, after its label: the amount the
// totals count for it (Importo::delValore) in the card's form ("1.000"
// shows as 1,00), or, when it counts for nothing, this and its text.
inline constexpr QStringView kEtichettaValore = u"  Valore: \u20AC ";
inline constexpr QStringView kNonLeggibile = u"non leggibile: ";
// Room beyond the stored value's length that the value shown may need.
inline constexpr int kMassimoValoreMostrato = 24;

// Where the value starts: the columns with their labels, and the value's label.
constexpr int larghezzaColonneRiga()
{
    int n = int(kEtichettaValore.size());
    for (const ColonnaRiga &c : kColonneRiga)
        n += int(c.etichetta.size()) + c.larghezza;
    return n;
}
inline constexpr int kInizioValoreRiga = larghezzaColonneRiga();
inline constexpr int kLarghezzaColonne = kInizioValoreRiga - int(kEtichettaValore.size());

// The line written into out, which must hold kRigaElencoMax characters;
// returns its length. Spares an allocation when only a part of the line is
// wanted. A stored value is at most 255 bytes long (its length byte).
constexpr int kRigaElencoMax = kInizioValoreRiga + 256 + kMassimoValoreMostrato;
int RigaElencoInto(const char *record, QChar *out);
// The first n characters of the line (n at most kLarghezzaColonne, which
// every line fills) as Windows-1252 bytes, straight from an encoded record: every
// character of a line is one byte of the code page, the labels' too.
void InizioRigaElenco(const char *record, unsigned char *out, int n);
