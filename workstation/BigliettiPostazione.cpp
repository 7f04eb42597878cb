// The workstation as the windows it opens see it: the archive and the card
// its controls hold now.
#include "workstation/Biglietti.h"

#include "app/DepositoScelto.h"
#include "archive/ArchivioFile.h"
#include "text/TextRules.h"
#include "workstation/Calendario.h"
#include "workstation/LogoView.h"

#include <QLabel>
#include <QLineEdit>

TfrmBiglietti::~TfrmBiglietti() = default;

TfrmCalendario::TfrmCalendario(TfrmBiglietti *owner)
    : TfrmCalendario(owner, owner->txtPrezzo, owner->txtSpettatore)
{
}

void TfrmBiglietti::affidaArchivio(std::unique_ptr<ArchivioSchede> archivio)
{
    m_fileArchivio = TextRules::trimmed(DepositoScelto::luogo(*archivio));
    m_nomeArchivio = TextRules::trimmed(archivio->nome());
    m_archivio = std::move(archivio);
    lblFile->setText(m_fileArchivio);
    lblNome->setText(m_nomeArchivio);
}

ArchivioSchede &TfrmBiglietti::archivio() const
{
    // Its logos, defaults and cashing log go by the name the workstation shows.
    const QString file = fileArchivio();
    const QString nome = nomeArchivio();
    if (!m_archivio || m_fileArchivio != file || m_nomeArchivio != nome) {
        m_archivio = std::make_unique<ArchivioFile>(file, nome);
        m_fileArchivio = file;
        m_nomeArchivio = nome;
    }
    return *m_archivio;
}

QString TfrmBiglietti::fileArchivio() const { return TextRules::trimmed(lblFile->text()); }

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
