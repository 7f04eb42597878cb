#pragma once
#include "app/DialogWindow.h"
#include "riepilogo/RiepilogoValori.h"

#include <QImage>
#include <QStringList>

class Postazione;
class QBarSet;
class QBarCategoryAxis;
class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Riepilogo valori": the open archive's vouchers per place and month, with
// a chart of the value issued and cashed each month, and the uncashed
// vouchers that have expired or expire soon. Opened from the workstation.
class TfrmRiepilogoValori : public DialogWindow
{
    Q_OBJECT
public:
    TfrmRiepilogoValori(QWidget *owner, Postazione &postazione);

    // The expiring list shows this many rows at most, the earliest ends
    // first; its count and total cover them all.
    static constexpr int kMassimoScadenzeMostrate = 2000;

    // The summary shown; today's date and the days ahead are taken when the
    // window is shown, unless set before (tests).
    Riepilogo Dati;
    QDate Oggi;
    int Giorni = -1;

    QChartView *grfMesi = nullptr;
    QBarSet *barEmesso = nullptr;
    QBarSet *barIncassato = nullptr;
    QBarCategoryAxis *asseMesi = nullptr;
    QTableView *grdRiepilogo = nullptr;
    QTableView *grdScadenze = nullptr;
    QCheckBox *chkScadenze = nullptr;
    QLabel *lblTotale = nullptr;
    QPushButton *btnChiudi = nullptr;
    QPushButton *btnEsporta = nullptr;
    QPushButton *btnStampa = nullptr;

    // The table as shown (the expiring list when its filter is on), in the
    // order shown, with its headers first.
    QVector<QStringList> TabellaMostrata() const;
    // The lines under the table.
    QStringList RigheTotale() const;
    // The chart as printed.
    QImage ImmagineGrafico() const;
    // What the chart shows: its months, and the bars of issued (0) and
    // cashed (1) value, in euro.
    QStringList MesiGrafico() const;
    QList<double> BarreGrafico(int serie) const;

public slots:
    void btnStampaClick();
    void btnEsportaClick();
    void chkScadenzeClick();

protected:
    void showEvent(QShowEvent *event) override;
    void FormShow();

private:
    void riempi();

    Postazione &postazione;
    QStandardItemModel *m_riepilogo = nullptr;
    QStandardItemModel *m_scadenze = nullptr;
    QChart *m_grafico = nullptr;
};

// The chart of issued and cashed value per month (every place together).
QChart *creaGraficoMesi(const Riepilogo &r, QBarSet **emesso = nullptr, QBarSet **incassato = nullptr,
                        QBarCategoryAxis **asse = nullptr);
