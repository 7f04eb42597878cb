/*
 * Lets the user pick a day and writes it as a short date into a line edit. The target is either
 * one edit fixed at construction or one of two, chosen at import time by the text of the hidden
 * lblMemory, which the opener has to set before the user confirms. Both constructors build the
 * same controls, and the button and the calendar's own activation end in the same import slot.
 */
#include "workstation/Calendario.h"

#include "text/LocaleSettings.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCalendario::TfrmCalendario(QWidget *owner, QLineEdit *prezzo, QLineEdit *spettatore)
    : DialogWindow(owner), m_prezzo(prezzo), m_spettatore(spettatore)
{
    creaControlli();
}

// The two workstation pointers stay null here, so the text of lblMemory has no effect and campo is
// the target.
TfrmCalendario::TfrmCalendario(QWidget *owner, QLineEdit *campo) : DialogWindow(owner), m_campo(campo)
{
    creaControlli();
}

void TfrmCalendario::creaControlli()
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Importazione data"));
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto *titolo = new QLabel(QStringLiteral("Importare una data:"), this);
    titolo->setStyleSheet(QStringLiteral(
        "color: white; font-family: 'Verdana'; font-size: 12pt; font-weight: bold;"));
    column->addWidget(titolo);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("shpCalendario"));
    box->setStyleSheet(QStringLiteral(
        "QFrame#shpCalendario { background: #8fa6bf; border: 1px solid #5f7894; border-radius: 6px; }"));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(10, 10, 10, 10);
    calAppuntamenti = new QCalendarWidget(box);
    calAppuntamenti->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    calAppuntamenti->setFirstDayOfWeek(Qt::Monday);
    calAppuntamenti->setGridVisible(true);
    calAppuntamenti->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Today is preselected, so importing without touching the calendar writes today's date.
    calAppuntamenti->setSelectedDate(QDate::currentDate());
    calAppuntamenti->setMinimumSize(340, 240);
    boxLayout->addWidget(calAppuntamenti);
    column->addWidget(box);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnImportaData = new QPushButton(QStringLiteral("Importa"), this);
    for (QPushButton *b : {btnAnnulla, btnImportaData}) {
        // Auto-default buttons answer Enter in a Qt dialog; turning that off leaves Enter to the
        // calendar.
        b->setAutoDefault(false);
        b->setMinimumSize(110, 32);
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    // Never shown: it only holds the name of the target field. It starts empty, which matches
    // neither name.
    lblMemory = new QLabel(this);
    lblMemory->hide();

    connect(btnImportaData, &QPushButton::clicked, this, &TfrmCalendario::btnImportaDataClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmCalendario::btnAnnullaClick);
    // Enter or a double click on a day imports it.
    connect(calAppuntamenti, &QCalendarWidget::activated, this, &TfrmCalendario::btnImportaDataClick);
    calAppuntamenti->setFocus();
}

void TfrmCalendario::btnImportaDataClick()
{
    QLineEdit *target = m_campo;
    if (m_prezzo && lblMemory->text() == QLatin1String("prezzo"))
        target = m_prezzo;
    else if (m_spettatore && lblMemory->text() == QLatin1String("spettatore"))
        target = m_spettatore;
    // With no target nothing is written and the dialog stays open.
    if (!target)
        return;
    target->setText(LocaleSettings::shortDate(calAppuntamenti->selectedDate()));
    accept();
}

void TfrmCalendario::btnAnnullaClick() { reject(); }
