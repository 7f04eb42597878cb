#pragma once
#include "app/DialogWindow.h"

class PictureButton;
class Postazione;
class QComboBox;
class QFrame;
class QLabel;
class QTableView;
class RecordsModel;

// Shows every record of the workstation's archive in a grid and writes the
// grid to the spreadsheet file.
class TfrmExpBiglietti : public DialogWindow
{
    Q_OBJECT
public:
    // Shows the archive of postazione.
    TfrmExpBiglietti(QWidget *owner, Postazione &postazione);

    static QString confirmExportText();
    static QString confirmOpenText();
    static QString failureText();

    QWidget *panContainer = nullptr;
    QFrame *shpTop = nullptr;
    PictureButton *cmdEsporta = nullptr;
    PictureButton *cmdGuida = nullptr;
    PictureButton *cmdEsci = nullptr;
    // Which file the export writes: Buoni_Pasto.xls (first, the default) or
    // the typed workbook Buoni_Pasto.xlsx.
    QComboBox *cboFormato = nullptr;
    QTableView *grdRecords = nullptr;
    RecordsModel *records = nullptr;
    QFrame *panBottom = nullptr;
    QLabel *panInfo = nullptr;

public slots:
    void FormShow();
    void cmdEsportaClick();
    void cmdGuidaClick();
    void cmdEsciClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void commitPendingEdit();
    // Writes the grid to the chosen file and returns its path; throws on failure.
    QString writeChosenFile();

    Postazione &m_postazione;
    bool m_filled = false;
};
