/*
 * Shows the summary as a chart of the months above one of two tables, places by month or expiring
 * vouchers, with the totals beneath. On showing, FormShow reads the archive into Dati, and riempi
 * rebuilds both tables, the chart and the totals from it. The check box picks the table, and the
 * totals, the print and the export all follow that choice. Print and export take the rows from the
 * view, in the order the user has sorted them, while the printed chart is drawn anew from Dati.
 */
#include "riepilogo_ui/FinestraRiepilogoValori.h"

#include "app/Guida.h"
#include "app/Postazione.h"
#include "program/ProgramSettings.h"
#include "archive/ArchivioSchede.h"
#include "platform/Errors.h"
#include "text/LocaleSettings.h"
#include "platform/ProgramFolder.h"
#include "platform_ui/ReportPrinting.h"
#include "platform_ui/Ui.h"
#include "riepilogo/EsportaRiepilogo.h"
#include "riepilogo/StampaRiepilogoValori.h"
#include "riepilogo/TabellaRiepilogo.h"
#include "search_ui/AvanzamentoLettura.h"
#include "search_ui/FinestraElenco.h"
#include "platform_ui/FasciaBlu.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <functional>
#include <limits>

namespace {

// The value a cell is sorted by, kept apart from its text.
constexpr int kOrdine = Qt::UserRole + 1;
// True in the cells of the total row, which OrdineConTotale keeps at the bottom.
constexpr int kTotale = Qt::UserRole + 2;

// Sorts by the numbers behind the texts; the total row stays last in
// either direction.
class OrdineConTotale : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const bool totaleSinistra = left.data(kTotale).toBool();
        const bool totaleDestra = right.data(kTotale).toBool();
        // For a descending sort the proxy asks the same question with the sides swapped. The total
        // therefore counts as the greatest row when ascending and as the smallest when descending,
        // which puts it last both times.
        if (totaleSinistra != totaleDestra)
            return sortOrder() == Qt::AscendingOrder ? totaleDestra : totaleSinistra;
        // The base class compares the values of the sort role, set to kOrdine in creaTabella.
        return QSortFilterProxyModel::lessThan(left, right);
    }
};

// Makes one cell with its text and its sorting value. Sorted as texts, "10" would come before "9";
// the number in ordine avoids that. The model owns the item once its row is appended.
QStandardItem *cella(const QString &testo, const QVariant &ordine, bool aDestra, bool totale)
{
    auto *item = new QStandardItem(testo);
    item->setData(ordine, kOrdine);
    item->setData(totale, kTotale);
    item->setEditable(false);
    item->setTextAlignment(Qt::AlignVCenter | (aDestra ? Qt::AlignRight : Qt::AlignLeft));
    if (totale) {
        QFont f = item->font();
        f.setBold(true);
        item->setFont(f);
    }
    return item;
}

// A null riga means the total row. testi must hold the eight texts in the order of
// TabellaRiepilogo::intestazioni.
QList<QStandardItem *> rigaRiepilogo(const QStringList &testi, const RigaRiepilogo *riga, const Conteggi &c)
{
    const bool totale = riga == nullptr;
    // The same key as in the summary's own sort: March 2024 is 202403, and an invalid start date
    // is 999999, after the real months.
    const int mese = riga ? (riga->mese == 0 ? 999999 : riga->anno * 100 + riga->mese) : 0;
    // Places sort in lower case, so that capitals do not separate them, and amounts sort by cents:
    // 900 for nine euro comes before 100000 for a thousand.
    return {
        cella(testi.at(0), totale ? QString() : testi.at(0).toLower(), false, totale),
        cella(testi.at(1), mese, false, totale),
        cella(testi.at(2), c.emessi, true, totale),
        cella(testi.at(3), c.valoreEmessi.totale().centesimi(), true, totale),
        cella(testi.at(4), c.incassati, true, totale),
        cella(testi.at(5), c.valoreIncassati.totale().centesimi(), true, totale),
        cella(testi.at(6), c.daIncassare, true, totale),
        cella(testi.at(7), c.valoreDaIncassare.totale().centesimi(), true, totale),
    };
}

// The proxy and the view belong to parent, which deletes them. The model stays the caller's and is
// filled later.
QTableView *creaTabella(QStandardItemModel *model, QWidget *parent)
{
    auto *proxy = new OrdineConTotale(parent);
    proxy->setSourceModel(model);
    proxy->setSortRole(kOrdine);
    auto *view = new QTableView(parent);
    view->setModel(proxy);
    view->setSortingEnabled(true);
    // Column -1 means no sorting: the rows keep the model's order until the user clicks a heading.
    view->sortByColumn(-1, Qt::AscendingOrder);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    // The row height follows the font of the cells, plus 8 pixels of room.
    view->verticalHeader()->setDefaultSectionSize(QFontMetrics(QFont(QStringLiteral("Verdana"), 9)).height() + 8);
    view->horizontalHeader()->setStretchLastSection(true);
    view->horizontalHeader()->setSortIndicatorShown(true);
    view->setFont(QFont(QStringLiteral("Verdana"), 9));
    view->setStyleSheet(QStringLiteral(
        "QTableView { background: white; alternate-background-color: #eef4fb; gridline-color: #c8d8ea; }"
        " QHeaderView::section { background: #2e6da4; color: white; font-family: 'Verdana';"
        " font-weight: bold; padding: 4px; border: 1px solid #5b9bd5; }"));
    return view;
}

QString testoMeseDiGrafico(const RigaRiepilogo &m) { return testoMese(m.anno, m.mese); }

}

// The caller owns the chart. The bar sets and the axis handed back through the optional pointers
// belong to the chart, so they end with it.
QChart *creaGraficoMesi(const Riepilogo &r, QBarSet **emesso, QBarSet **incassato, QBarCategoryAxis **asse)
{
    auto *setEmesso = new QBarSet(QStringLiteral("Valore emesso"));
    auto *setIncassato = new QBarSet(QStringLiteral("Valore incassato"));
    setEmesso->setColor(QColor(0x2e, 0x6d, 0xa4));
    setIncassato->setColor(QColor(0x3c, 0xb3, 0x71));
    QStringList mesi;
    // Highest bar of either series, for the scale of the value axis; it stays 0 when there are no
    // months.
    double massimo = 0;
    for (const RigaRiepilogo &m : r.mesi) {
        mesi.append(testoMeseDiGrafico(m));
        // Euro for the bars' height only; every figure shown is in cents.
        const double e = double(m.conteggi.valoreEmessi.totale().centesimi()) / 100.0;
        const double i = double(m.conteggi.valoreIncassati.totale().centesimi()) / 100.0;
        setEmesso->append(e);
        setIncassato->append(i);
        massimo = qMax(massimo, qMax(e, i));
    }
    auto *series = new QBarSeries;
    series->append(setEmesso);
    series->append(setIncassato);
    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(QStringLiteral("Valore emesso e incassato per mese (\u20AC)"));
    QFont titolo(QStringLiteral("Verdana"), 10);
    titolo.setBold(true);
    chart->setTitleFont(titolo);
    chart->setTitleBrush(QColor(0x1f, 0x3f, 0x66));
    // Below the bars, so that the months have the whole width.
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setFont(QFont(QStringLiteral("Verdana"), 8));
    // ImmagineGrafico renders the chart right after creating it, when an animation would still be
    // at its start.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(6);
    // The bars get the room; the chart's own margins are wide.
    chart->setMargins(QMargins(6, 2, 6, 2));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    auto *assex = new QBarCategoryAxis;
    assex->append(mesi);
    assex->setLabelsFont(QFont(QStringLiteral("Verdana"), 8));
    // The axis must be on the chart before the series can be attached to it; the same holds for
    // the value axis below.
    chart->addAxis(assex, Qt::AlignBottom);
    series->attachAxis(assex);
    auto *assey = new QValueAxis;
    // Leaves 5% above the highest bar, so 1000 gives 1050, which applyNiceNumbers then rounds out.
    // With nothing to show, the range 0 to 1 keeps the axis from having no height.
    assey->setRange(0, massimo > 0 ? massimo * 1.05 : 1);
    assey->applyNiceNumbers();
    assey->setLabelFormat(QStringLiteral("%.0f"));
    assey->setLabelsFont(QFont(QStringLiteral("Verdana"), 8));
    chart->addAxis(assey, Qt::AlignLeft);
    series->attachAxis(assey);
    if (emesso)
        *emesso = setEmesso;
    if (incassato)
        *incassato = setIncassato;
    if (asse)
        *asse = assex;
    return chart;
}

// Builds and connects the controls without reading any data; the tables, the chart and the totals
// are filled when the window is shown.
TfrmRiepilogoValori::TfrmRiepilogoValori(QWidget *owner, Postazione &postazione_)
    : DialogWindow(owner), postazione(postazione_)
{
    LocaleSettings::apply();
    setWindowTitle(QStringLiteral(" Riepilogo valori"));
    GuidaConF1(this, HelpTopic::RiepilogoValori);
    setGradient(QColor(0x46, 0x82, 0xB4), Qt::white);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto *imgBanner = FasciaBlu::titolo(QStringLiteral("RIEPILOGO VALORI"), 40, 16, this);
    column->addWidget(imgBanner);

    grfMesi = new QChartView(this);
    grfMesi->setRenderHint(QPainter::Antialiasing);
    grfMesi->setMinimumHeight(220);
    grfMesi->setFocusPolicy(Qt::NoFocus);
    // The chart and the tables share the spare height 4 to 5; the other rows have no stretch of
    // their own.
    column->addWidget(grfMesi, 4);

    chkScadenze = new QCheckBox(this);
    chkScadenze->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #10325a; font-family: 'Verdana'; font-size: 10pt; font-weight: bold; }"));
    column->addWidget(chkScadenze);

    m_riepilogo = new QStandardItemModel(this);
    m_scadenze = new QStandardItemModel(this);
    grdRiepilogo = creaTabella(m_riepilogo, this);
    grdScadenze = creaTabella(m_scadenze, this);
    // The order of the pages matters: 0 is the summary and 1 the expiring vouchers, as the check
    // box's connection below expects.
    auto *tabelle = new QStackedWidget(this);
    tabelle->addWidget(grdRiepilogo);
    tabelle->addWidget(grdScadenze);
    column->addWidget(tabelle, 5);

    lblTotale = new QLabel(this);
    lblTotale->setAlignment(Qt::AlignCenter);
    lblTotale->setStyleSheet(QStringLiteral(
        "QLabel { color: #008b8b; font-family: 'Verdana'; font-size: 10pt; font-weight: bold; }"));
    column->addWidget(lblTotale);

    btnChiudi = creaPulsante(QStringLiteral("Chiudi"), this);
    btnEsporta = creaPulsante(QStringLiteral("Esporta"), this);
    btnStampa = creaPulsante(QStringLiteral("Stampa"), this);
    btnEsporta->setToolTip(QStringLiteral("Esporta la tabella nei file %1 e %2 della cartella del programma")
                               .arg(EsportaRiepilogo::nomeXls(), EsportaRiepilogo::nomeXlsx()));
    column->addLayout(rigaPulsanti(btnChiudi, nullptr, {btnEsporta, btnStampa}));
    // Fits a 1366x768 screen with its task bar and title bar.
    resize(1100, 690);

    // Each call places the second control right after the first, so the chain has to be given in
    // order.
    setTabOrder(chkScadenze, grdRiepilogo);
    setTabOrder(grdRiepilogo, grdScadenze);
    setTabOrder(grdScadenze, btnChiudi);
    setTabOrder(btnChiudi, btnEsporta);
    setTabOrder(btnEsporta, btnStampa);

    // The totals depend on the box and not on the page shown, so it does not matter that this runs
    // before the page changes.
    connect(chkScadenze, &QCheckBox::toggled, this, &TfrmRiepilogoValori::chkScadenzeClick);
    connect(chkScadenze, &QCheckBox::toggled, tabelle, [tabelle](bool on) { tabelle->setCurrentIndex(on ? 1 : 0); });
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::close);
    connect(btnEsporta, &QPushButton::clicked, this, &TfrmRiepilogoValori::btnEsportaClick);
    connect(btnStampa, &QPushButton::clicked, this, &TfrmRiepilogoValori::btnStampaClick);
}

void TfrmRiepilogoValori::showEvent(QShowEvent *event)
{
    DialogWindow::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimised window is restored;
    // the archive is not read again for it.
    if (!event->spontaneous())
        FormShow();
}

// Reads the archive and fills the window. A valid Oggi or a Giorni of 0 or more that is already
// set is kept, so both can be chosen before showing, and they also stay the same if the window is
// shown again.
void TfrmRiepilogoValori::FormShow()
{
    if (!Oggi.isValid())
        Oggi = QDate::currentDate();
    if (Giorni < 0)
        Giorni = ProgramSettings::expiringDays();
    AvanzamentoLettura avanzamento(this, QStringLiteral("Lettura dei valori in corso..."));
    try {
        // std::function would copy the progress object. std::ref makes the reading use this very
        // one, so that annullato below knows whether the user stopped it.
        Dati = RiepilogoArchivio(postazione.archivio(), Oggi, Giorni, std::ref(avanzamento));
    } catch (const VelmoraError &e) {
        // Nothing of a summary read in part is shown as a figure.
        Dati = Riepilogo();
        Dati.segnaIncompleto();
        Ui::warning(this, e.message());
    }
    if (avanzamento.annullato()) {
        // A summary read in part would mislead.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    riempi();
    grdRiepilogo->setFocus(Qt::OtherFocusReason);
}

// Rebuilds everything on screen from Dati. It can run again on a window already filled, since the
// models are emptied and the old chart is replaced.
void TfrmRiepilogoValori::riempi()
{
    m_riepilogo->clear();
    // clear also removes the headings, so they are set again each time.
    m_riepilogo->setHorizontalHeaderLabels(TabellaRiepilogo::intestazioni());
    for (const RigaRiepilogo &riga : Dati.righe)
        m_riepilogo->appendRow(rigaRiepilogo(TabellaRiepilogo::celle(riga), &riga, riga.conteggi));
    // After a failed reading there is no total row, because a row of zeros would look like a
    // result.
    if (Dati.completo)
        m_riepilogo->appendRow(rigaRiepilogo(TabellaRiepilogo::celleTotale(Dati.totale), nullptr, Dati.totale));

    m_scadenze->clear();
    m_scadenze->setHorizontalHeaderLabels(TabellaRiepilogo::intestazioniScadenze());
    // The first rows by end date, their records read now: a list of many
    // thousands would only be scrolled, never read.
    const int mostrati = int(qMin(Dati.scadenze.buoni.size(), qsizetype(kMassimoScadenzeMostrate)));
    ArchivioSchede &archivio = postazione.archivio();
    // The archive is opened once for the whole list and closed after it, instead of once for each
    // record.
    try {
        archivio.apri();
    } catch (const VelmoraError &) {
        // Rows whose record cannot be read show blank texts.
    }
    for (int i = 0; i < mostrati; ++i) {
        const BuonoInScadenza &b = Dati.scadenze.buoni.at(i);
        // A new record for each row: if the reading fails, the row must not show the texts of the
        // voucher before it.
        TScheda scheda;
        try {
            if (archivio.aperto())
                scheda = archivio.leggiScheda(b.posizione);
        } catch (const VelmoraError &) {
        }
        const QStringList testi = TabellaRiepilogo::celleScadenza(b, scheda);
        // Read back from the text for sorting alone. A value that cannot be read sorts as the
        // smallest number, ahead of every amount in ascending order.
        const std::optional<Importo> valore = Importo::delValore(testi.at(5));
        m_scadenze->appendRow({
            cella(testi.at(0), testi.at(0).toLower(), false, false),
            cella(testi.at(1), testi.at(1).toLower(), false, false),
            cella(testi.at(2), testi.at(2).toLower(), false, false),
            cella(testi.at(3), testi.at(3).toLower(), false, false),
            cella(testi.at(4), b.fine, false, false),
            cella(testi.at(5), valore ? valore->centesimi() : std::numeric_limits<qint64>::min(), true, false),
        });
    }
    if (archivio.aperto())
        archivio.chiudi();
    for (QTableView *view : {grdRiepilogo, grdScadenze}) {
        // The widths are measured from the contents, so this comes after the rows are in.
        view->resizeColumnsToContents();
        // Drops a sort chosen before the refill: the rows return to the order of the summary, and
        // no heading shows an arrow.
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    // A long place name would push the figures out of view, so its column stops at 260 pixels.
    grdRiepilogo->setColumnWidth(0, qMin(grdRiepilogo->columnWidth(0), 260));

    chkScadenze->setText(QStringLiteral("Solo i buoni non incassati scaduti o in scadenza entro %1 giorni").arg(Giorni));

    // Also points barEmesso, barIncassato and asseMesi at the new chart, before the old one, which
    // owns the previous ones, is deleted.
    m_grafico = creaGraficoMesi(Dati, &barEmesso, &barIncassato, &asseMesi);
    // setChart does not delete the chart it replaces, so the old one is kept here and deleted once
    // the view has let go of it.
    QChart *vecchio = grfMesi->chart();
    grfMesi->setChart(m_grafico);
    delete vecchio;
    // Called directly, because changing the box's text does not emit toggled and the totals would
    // stay as they were.
    chkScadenzeClick();
}

void TfrmRiepilogoValori::chkScadenzeClick() { lblTotale->setText(RigheTotale().join(QLatin1Char('\n'))); }

// The lines under the table, used both by the label and by the printed page, so the two agree.
QStringList TfrmRiepilogoValori::RigheTotale() const
{
    if (chkScadenze->isChecked()) {
        QStringList out = TabellaRiepilogo::righeTotaleScadenze(Dati.scadenze, Giorni);
        // The count and the sum above cover all the expiring vouchers, while the table stops at
        // the limit; this line explains the difference. %L1 writes the number with the locale's
        // separators.
        if (Dati.scadenze.buoni.size() > kMassimoScadenzeMostrate)
            out.append(QStringLiteral("Sono elencati i primi %L1 per data di fine validit\u00E0.")
                           .arg(kMassimoScadenzeMostrate));
        return out;
    }
    return TabellaRiepilogo::righeDaIncassare(Dati);
}

// Reads the table through its sorting proxy, so print and export have the rows in the order on
// screen. The first entry is the header, present even when there are no rows; the expiring table
// gives just the rows it lists.
QVector<QStringList> TfrmRiepilogoValori::TabellaMostrata() const
{
    const QTableView *view = chkScadenze->isChecked() ? grdScadenze : grdRiepilogo;
    const QAbstractItemModel *model = view->model();
    QVector<QStringList> out;
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c)
        header.append(model->headerData(c, Qt::Horizontal).toString());
    out.append(header);
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row.append(model->index(r, c).data().toString());
        out.append(row);
    }
    return out;
}

QImage TfrmRiepilogoValori::ImmagineGrafico() const
{
    // The chart drawn afresh at the printed size (in 1/96 inch), twice as
    // fine, so that its texts keep their point sizes on paper.
    const QSizeF mm = StampaRiepilogoValori::misuraGrafico();
    // 273 by 76 mm become about 1032 by 287 units, and the image below, at twice that, is 2064 by
    // 574 pixels.
    const QSizeF unita(mm.width() * 96 / 25.4, mm.height() * 96 / 25.4);
    // No pointers are passed, so barEmesso, barIncassato and asseMesi stay on the chart on screen.
    QChart *chart = creaGraficoMesi(Dati);
    QGraphicsScene scene;
    // The scene takes ownership of the chart and deletes it when the function ends.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), unita));
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    QImage image((unita * 2).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart keeps its layout in units and is scaled up while painting, so its texts grow with
    // the pixels and do not come out at half size.
    scene.render(&painter, QRectF(QPointF(0, 0), unita * 2), QRectF(QPointF(0, 0), unita));
    painter.end();
    return image;
}

// The month labels in the order of the bars, or an empty list while there is no axis.
QStringList TfrmRiepilogoValori::MesiGrafico() const { return asseMesi ? asseMesi->categories() : QStringList(); }

// Series 0 is the issued value and any other number the cashed one, in euro as drawn. A null set
// ends the loop at once and gives an empty list.
QList<double> TfrmRiepilogoValori::BarreGrafico(int serie) const
{
    const QBarSet *set = serie == 0 ? barEmesso : barIncassato;
    QList<double> out;
    for (int i = 0; set && i < set->count(); ++i)
        out.append(set->at(i));
    return out;
}

// Prints the table on display with its totals and the chart. The chart shows the months of the
// whole summary, even when the expiring vouchers are listed.
void TfrmRiepilogoValori::btnStampaClick()
{
    const QVector<QStringList> tabella = TabellaMostrata();
    // Chosen by the same box as the table, since the widths must match its columns one by one.
    const QVector<int> larghezze = chkScadenze->isChecked() ? TabellaRiepilogo::larghezzeScadenze()
                                                            : TabellaRiepilogo::larghezzeRiepilogo();
    QStringList righe = TabellaRiepilogo::righeAColonne(tabella.first(), tabella.mid(1), larghezze);
    // An empty line between the table and the totals.
    righe.append(QString());
    righe += RigheTotale();
    const QString titolo = QStringLiteral("Riepilogo valori - ") + postazione.nomeArchivio();
    try {
        Report::printWithDialog(this, StampaRiepilogoValori::prepara(titolo, ImmagineGrafico(), righe));
    } catch (const VelmoraError &e) {
        Ui::warning(this, e.message());
    }
}

// Writes the table on display to both files. The names are the same for either table, so exporting
// one replaces an earlier export of the other.
void TfrmRiepilogoValori::btnEsportaClick()
{
    const QVector<QStringList> tabella = TabellaMostrata();
    const bool scadenze = chkScadenze->isChecked();
    const QString xls = ProgramFolder::path() + EsportaRiepilogo::nomeXls();
    const QString xlsx = ProgramFolder::path() + EsportaRiepilogo::nomeXlsx();
    try {
        // The two files are written one after the other: if the .xlsx fails, the new .xls is
        // already in place, and the warning is shown all the same.
        EsportaRiepilogo::salvaXls(xls, tabella);
        // Column numbers of the table on display. In the summary, counts and amounts alternate
        // from column 2; in the expiring list the value in column 5 is the one amount, and the
        // voucher number stays text, exactly as shown.
        EsportaRiepilogo::salvaXlsx(xlsx, tabella, scadenze ? QVector<int>{} : QVector<int>{2, 4, 6},
                                    scadenze ? QVector<int>{5} : QVector<int>{3, 5, 7});
    } catch (const VelmoraError &e) {
        Ui::warning(this, QStringLiteral("Non \u00E8 stato possibile esportare il riepilogo.\n\n") + e.message());
        return;
    }
    Ui::information(this, QStringLiteral("Il riepilogo \u00E8 stato esportato nei file:\n%1\n%2").arg(xls, xlsx));
}
