#pragma once
#include "platform/Errors.h"

#include <QByteArray>
#include <QString>

// The installation's secret for the verification codes: random, made on
// first need, kept in the program folder (a copied folder keeps verifying
// its vouchers) readable by its owner alone (or by the folder's group when
// workstations share the folder as a group), and never shown. Beside it a
// second file records the key's fingerprint once a voucher has been printed
// with it, so that a lost or damaged key is never silently replaced by one
// that fails every voucher already on paper. A new key is made only when no
// key file exists at all: one that cannot be read or is damaged is reported
// and left as it is.
//
// Each archive carries, in its defaults file "<archive>.ini", a short
// identifier made once when its first voucher is printed: codes are made
// from it instead of from the archive's file name, so that an archive
// restored or imported under another name keeps verifying its vouchers. The
// same section keeps the name the archive had then (codes printed before
// identifiers existed were made from it) and the fingerprint of the key
// its vouchers were printed with.
//
// The key, the fingerprint file and an archive's identifier are made under
// one lock of the folder ("ChiaveVerifica.lck"), looked for again once it
// is held, so that workstations printing their first coded voucher at once
// print with the same ones.
class ChiaveNonUtilizzabile : public VelmoraError
{
public:
    using VelmoraError::VelmoraError;
};

namespace ChiaveVerifica {

QString fileChiave();   // <program folder>ChiaveVerifica.dat
QString fileImpronta(); // <program folder>ChiaveVerifica.usata

enum class Stato { Mancante, Valida, Illeggibile, Danneggiata };
Stato stato();

// The key to print with: made when there is no key file and no voucher was
// printed before; records that vouchers now carry codes made with it. Throws
// ChiaveNonUtilizzabile when the key is missing, unreadable, damaged or
// another one than the printed vouchers were made with, and VelmoraError
// when it cannot be saved.
QByteArray perStampa();
// The key to check codes with; the same rules, nothing recorded.
QByteArray perVerifica();
// The same for the vouchers of one archive: also refused when the archive's
// vouchers were printed with another key (an archive brought from another
// installation without its key).
QByteArray perStampa(const QString &archivio);
QByteArray perVerifica(const QString &archivio);

// How a key file brought by a backup compares with this installation's.
enum class Confronto {
    Uguale,
    Nessuna,          // this installation has no key file (and printed nothing)
    Diversa,          // this installation has another valid key
    QuiInutilizzabile, // this installation's key file is unreadable or damaged, or missing after printing
    NonValida,        // what was brought is no key file
};
Confronto confronta(const QByteArray &fileBytes);
// The question put to the user before a key of kind c is replaced.
QString domandaSostituzione(Confronto c);
// Told when the user kept the installation's key.
QString avvisoNonSostituita();
// Puts the key file in place (private, as the key is kept); vouchers printed
// with it are then the ones that verify. False with *error in Italian.
bool installa(const QByteArray &fileBytes, QString *error);

// The identifier the codes of the archive's vouchers are made from; empty
// when none of its vouchers was printed since identifiers exist.
QString identificativo(const QString &archivio);
// The same, made and saved in the archive's defaults file when missing.
// Throws VelmoraError when it cannot be saved.
QString creaIdentificativo(const QString &archivio);
// The archive name the codes of its older vouchers were made from: the
// name it had when its identifier was made, or its name when it has none.
QString nomePerCodiciPrecedenti(const QString &archivio);
// The archive (of the program folder) whose identifier is id; empty when none.
QString archivioConIdentificativo(const QString &id);

}
