// The workstation as the windows it opens see it: the archive and the card
// its controls hold now.
#include "workstation/Biglietti.h"
#include "archive/ArchivioSchede.h"

#include "text/TextRules.h"
#include "workstation/Calendario.h"
#include "workstation/LogoView.h"

#include <QLabel>
#include <QLineEdit>
#include <stdexcept>

TfrmBiglietti::~TfrmBiglietti() = default;

TfrmCalendario::TfrmCalendario(TfrmBiglietti *owner)
    : TfrmCalendario(owner, owner->txtPrezzo, owner->txtSpettatore)
{
}

void TfrmBiglietti::affidaArchivio(std::unique_ptr<ArchivioSchede> archivio)
{
    lblNome->setText(TextRules::trimmed(archivio->nome()));
    m_archivio = std::move(archivio);
}

ArchivioSchede &TfrmBiglietti::archivio() const
{
    // The program hands the archive before it shows the workstation.
    if (!m_archivio)
        throw std::logic_error("the workstation was shown before an archive was handed to it");
    return *m_archivio;
}

QString TfrmBiglietti::nomeArchivio() const { return TextRules::trimmed(lblNome->text()); }

int TfrmBiglietti::posizioneScheda() const { return TextRules::trimmed(lblPosizione->text()).toInt(); }

DatiBiglietto TfrmBiglietti::bigliettoCorrente() const
{
    auto text = [](const QLineEdit *edit) { return edit ? TextRules::trimmed(edit->text()) : QString(); };
    DatiBiglietto dati;
    // The sheet carries the picture the card shows; a card without one shows the blank logo.
    if (imgFoto)
        dati.logo = imgFoto->image();
    if (dati.logo.isNull() && imgBianco)
        dati.logo = imgBianco->image();
    if (dati.logo.isNull())
        dati.logo = blankLogoImage();
    dati.numero = text(txtNum);
    dati.inizioValidita = text(txtPrezzo);
    dati.valore = text(txtEvento);
    dati.luogo = text(txtLuogo);
    dati.fineValidita = text(txtSpettatore);
    dati.beneficiario = text(txtPosto);
    dati.condizioni = text(txtScritta);
    return dati;
}
