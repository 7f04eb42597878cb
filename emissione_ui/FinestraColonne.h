#pragma once
#include "app/DialogWindow.h"
#include "emissione/ColonneFile.h"
#include "emissione/LetturaCsv.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Colonne del file": the columns of a file just read, each with its header
// and first values, and for each field of the voucher the column that fills
// it, two columns joined (Cognome then Nome) for Dipendente, or a text that
// is the same on every row. Opens with the proposed choice.
class TfrmColonneFile : public DialogWindow
{
    Q_OBJECT
public:
    TfrmColonneFile(QWidget *owner, const TabellaCsv &tabella, const ColonneFile::Proposta &proposta);

    // Rows of the file shown in the preview.
    static constexpr int kRigheAnteprima = 5;
    // What the list of a field holds besides the columns.
    static constexpr int kNessuna = -1;
    static constexpr int kTesto = -2;

    QTableWidget *tblAnteprima = nullptr;
    std::array<QComboBox *, ColonneFile::NumeroCampi> cmbFonte{};
    // Dipendente: the column joined after the first one.
    QComboBox *cmbSeconda = nullptr;
    // The text for every row; none for Dipendente.
    std::array<QLineEdit *, ColonneFile::NumeroCampi> txtTesto{};
    std::array<QLabel *, ColonneFile::NumeroCampi> lblEsempio{};
    QPushButton *btnUsa = nullptr;
    QPushButton *btnAnnulla = nullptr;

    ColonneFile::Scelta scelta() const;
    // Puts a choice in the controls.
    void mostra(const ColonneFile::Scelta &scelta);

public slots:
    void btnUsaClick();

private:
    void aggiorna();

    TabellaCsv m_tabella;
};
