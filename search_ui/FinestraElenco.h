#pragma once
#include "app/DialogWindow.h"

#include <QString>
#include <QStringList>

class ListaSchede;
class Postazione;
class QLabel;
class QLineEdit;
class QHBoxLayout;
class QPushButton;

// What the search window and the unpaid summary share: the result panel
// with its find box, the list of record lines, the recall of a line into
// the workstation and the buttons under the list.
class TfrmElencoSchede : public DialogWindow
{
    Q_OBJECT
public:
    // A recall shows the record on postazione.
    TfrmElencoSchede(QWidget *owner, Postazione &postazione);

    // The lines as they stand in the list, as printing takes them.
    QStringList RigheElenco() const;
    // The title the list is printed under.
    virtual QString TitoloStampa() const = 0;
    // The lines the printed list holds: the list's own, then its total.
    virtual QStringList RigheStampa() const = 0;

    QWidget *panContainer = nullptr;
    QLineEdit *txtTrova = nullptr;
    QPushButton *btnTrova = nullptr;
    ListaSchede *lstRecords = nullptr;
    QPushButton *btnChiudi = nullptr;
    QPushButton *btnStampa = nullptr;

    // The previous find text, lower-cased; empty when the window is shown.
    QString UltimaRicerca;

public slots:
    void btnTrovaClick();
    void lstRecordsDblClick();
    void btnChiudiClick();

protected:
    // Builds panContainer: banner, instructions, find box, list, hint and the
    // bottom row with centre (may be null) between "Chiudi" and "Stampa".
    void creaPannelloElenco(const QString &banner, const QString &hint, QWidget *centre);
    // Whether a recall may write into the workstation.
    virtual bool puoRichiamare() const { return true; }
    Postazione &postazione;

    void TrovaInElenco();
    void RichiamaScheda();
    virtual void FormClose();

    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A push button of the list windows; Enter on a focused one never reaches
// the window's default button.
QPushButton *creaPulsante(const QString &text, QWidget *parent);
// The bottom row of the list windows: sinistra at the left, the buttons of
// destra at the right and centro stretched between (an empty stretch
// without one).
QHBoxLayout *rigaPulsanti(QPushButton *sinistra, QWidget *centro, const QList<QPushButton *> &destra);
