#include "workstation/Biglietti.h"

#include "app/Avvio.h"
#include "app/PageWindows.h"
#include "app/PictureButton.h"
#include "archive/LogoStore.h"
#include "platform/LocaleSettings.h"
#include "platform/TextRules.h"
#include "workstation/LogoView.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBiglietti::TfrmBiglietti()
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Velmora - Emissione Buoni"));
    setMaximisedPage(true);
    createControls();
}

void TfrmBiglietti::createControls()
{
    auto makeEdit = [this](int limit) {
        auto *e = new QLineEdit(this);
        e->setMaxLength(limit);
        return e;
    };
    txtAcquirente = makeEdit(50);
    txtVia = makeEdit(120);
    txtCitta = makeEdit(50);
    txtCel = makeEdit(15);
    txtNum = makeEdit(20);
    txtPrezzo = makeEdit(10);
    txtSpettatore = makeEdit(10);
    txtPosto = makeEdit(50);
    txtEvento = makeEdit(15);
    txtLuogo = makeEdit(120);
    txtScritta = makeEdit(250);
    txtNote = makeEdit(250);
    txtPrezzo->setReadOnly(true);
    txtSpettatore->setReadOnly(true);
    chkPagato = new QCheckBox(QStringLiteral("Incassato"), this);
    lblNome = new QLabel(QStringLiteral("Nome archivio"), this);
    lblFile = new QLabel(this);
    lblFile->hide();
    lblFileIni = new QLabel(this);
    lblFileIni->hide();
    lblPosizione = new QLabel(this);
    panInfo = new QLabel(QStringLiteral("Pronto per archiviare una nuova scheda..."), this);
    imgFoto = new LogoView(this);
    imgFoto->setFixedSize(244, 244);
    imgBianco = new LogoView(this);
    imgBianco->setFixedSize(244, 244);
    imgBianco->setImage(blankLogoImage());
    imgBianco->hide();
    btnFocus = new QPushButton(this);
    btnFocus->setFixedSize(0, 0);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Dipendente:"), txtAcquirente);
    form->addRow(QStringLiteral("Via e numero civico:"), txtVia);
    form->addRow(QStringLiteral("Citt\u00E0:"), txtCitta);
    form->addRow(QStringLiteral("Cellulare:"), txtCel);
    form->addRow(QStringLiteral("Numero:"), txtNum);
    form->addRow(QStringLiteral("Inizio validit\u00E0:"), txtPrezzo);
    form->addRow(QStringLiteral("Fine validit\u00E0:"), txtSpettatore);
    form->addRow(QStringLiteral("Beneficiario:"), txtPosto);
    form->addRow(QStringLiteral("Valore:"), txtEvento);
    form->addRow(QStringLiteral("Spendibile presso:"), txtLuogo);
    form->addRow(QStringLiteral("Condizioni di utilizzo:"), txtScritta);
    form->addRow(QStringLiteral("Note:"), txtNote);
    layout->addWidget(lblNome);
    layout->addWidget(lblPosizione);
    auto *row = new QHBoxLayout;
    row->addWidget(imgFoto);
    row->addLayout(form);
    layout->addLayout(row);
    layout->addWidget(chkPagato);
    layout->addWidget(panInfo);
    layout->addWidget(btnFocus);
}

QLineEdit *TfrmBiglietti::edit(int field) const
{
    QLineEdit *const edits[] = {txtAcquirente, txtVia, txtCitta, txtCel, txtNum, txtPrezzo,
                                txtSpettatore, txtPosto, txtEvento, txtLuogo, txtScritta, txtNote};
    return (field >= 0 && field < 12) ? edits[field] : nullptr;
}

void TfrmBiglietti::MostraScheda(const TScheda &scheda, int posizione)
{
    for (int f = 0; f < 12; ++f)
        edit(f)->setText(TextRules::trimmed(scheda[f]));
    const QString incassato = TextRules::trimmed(scheda[TScheda::Incassato]);
    if (incassato == incassatoSi())
        chkPagato->setChecked(true);
    else if (incassato == incassatoNo())
        chkPagato->setChecked(false);
    lblPosizione->setText(QString::number(posizione));
    CaricaLogo();
}

void TfrmBiglietti::CaricaLogo()
{
    QImage image;
    if (LogoStore::load(lblNome->text(), lblPosizione->text(), &image))
        imgFoto->setImage(image);
    else
        imgFoto->setImage(imgBianco->image());
}

void TfrmBiglietti::CaricaPrimoLogo()
{
    QImage image;
    if (LogoStore::load(lblNome->text(), QStringLiteral("1"), &image))
        imgFoto->setImage(image);
    else
        imgFoto->setImage(imgBianco->image());
}

void TfrmBiglietti::SalvaLogo()
{
    if (!LogoStore::save(lblNome->text(), lblPosizione->text(), imgFoto->image()))
        imgFoto->setImage(imgBianco->image());
}

void TfrmBiglietti::FormShow()
{
    for (QLineEdit *e : {txtNum, txtAcquirente, txtVia, txtCitta, txtCel, txtPosto, txtNote})
        e->clear();
    chkPagato->setChecked(false);
    lblPosizione->clear();
    txtAcquirente->setFocus();
    CaricaPrimoLogo();
}

bool TfrmBiglietti::FormClose()
{
    PageWindows::instance().frmAvvio->showPage();
    return true;
}
