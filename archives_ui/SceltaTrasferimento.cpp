/*
 * Builds a dialog that lists archive names and reports the one picked. The constructor sorts the
 * names into two groups and stores the plain name and the on-server flag in each entry, beside the
 * text shown. Once the dialog is accepted, scelto and sceltoSulServer read those stored values
 * from the current row, so the mark after a name never gets into the result.
 */
#include "archives_ui/SceltaTrasferimento.h"

#include "text/TextRules.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
// Qt::UserRole is the first role free for a program's own data; the two must differ, or the flag
// would overwrite the name.
constexpr int kRuoloNome = Qt::UserRole;
constexpr int kRuoloSulServer = Qt::UserRole + 1;
}

QString TfrmSceltaTrasferimento::segnoSulServer() { return QStringLiteral("   (gi\u00E0 sul server)"); }

TfrmSceltaTrasferimento::TfrmSceltaTrasferimento(QWidget *parent, const QString &server, const QStringList &file,
                                                 const QStringList &sulServer)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral(" Velmora - Trasferisci sul server"));
    setObjectName(QStringLiteral("frmSceltaTrasferimento"));
    auto *column = new QVBoxLayout(this);
    auto *testo = new QLabel(QStringLiteral("Selezionare l'archivio della cartella del programma da copiare sul server "
                                            "%1, con i suoi dati predefiniti, i suoi loghi e il suo registro degli "
                                            "incassi, e premere Trasferisci. Il file nella cartella resta com'\u00E8.")
                                 .arg(server),
                             this);
    testo->setWordWrap(true);
    column->addWidget(testo);
    lstArchivi = new QListWidget(this);
    lstArchivi->setObjectName(QStringLiteral("lstArchivi"));
    lstArchivi->setSelectionMode(QAbstractItemView::SingleSelection);
    lstArchivi->setMinimumSize(420, 220);
    column->addWidget(lstArchivi, 1);

    QStringList nuovi, presenti;
    // The match is exact and case-sensitive: "Rossi" in the folder and "rossi" on the server count
    // as two archives.
    for (const QString &nome : file)
        (sulServer.contains(nome) ? presenti : nuovi) << nome;
    // New names go in first, so the row selected at the start is one the server lacks, if there is
    // one.
    for (QStringList *gruppo : {&nuovi, &presenti}) {
        std::sort(gruppo->begin(), gruppo->end(), [](const QString &a, const QString &b) { return TextRules::lessSorted(a, b); });
        for (const QString &nome : *gruppo) {
            const bool presente = gruppo == &presenti;
            auto *voce = new QListWidgetItem(presente ? nome + segnoSulServer() : nome, lstArchivi);
            voce->setData(kRuoloNome, nome);
            voce->setData(kRuoloSulServer, presente);
        }
    }
    // An empty list gets no current row, and scelto() then gives an empty name even after
    // Trasferisci is pressed.
    if (lstArchivi->count() > 0)
        lstArchivi->setCurrentRow(0);

    auto *pulsanti = new QDialogButtonBox(this);
    btnTrasferisci = pulsanti->addButton(QStringLiteral("&Trasferisci"), QDialogButtonBox::AcceptRole);
    btnTrasferisci->setObjectName(QStringLiteral("btnTrasferisci"));
    btnTrasferisci->setDefault(true);
    btnAnnulla = pulsanti->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    column->addWidget(pulsanti);
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click accepts at once, with the clicked row already current.
    connect(lstArchivi, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    lstArchivi->setFocus();
}

QString TfrmSceltaTrasferimento::scelto() const
{
    // A row can stay current after it is deselected, so both conditions are needed for a choice.
    const QListWidgetItem *voce = lstArchivi->currentItem();
    return voce && voce->isSelected() ? voce->data(kRuoloNome).toString() : QString();
}

bool TfrmSceltaTrasferimento::sceltoSulServer() const
{
    // Goes by the current row alone, selected or not: ask scelto() first and use this only when it
    // gave a name.
    const QListWidgetItem *voce = lstArchivi->currentItem();
    return voce && voce->data(kRuoloSulServer).toBool();
}
