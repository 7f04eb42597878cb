#include "workstation/FiltroCampi.h"

#include "archive/Scheda.h"
#include "workstation/CampoData.h"
#include "workstation/CampoRegolato.h"
#include "core/RegoleCampo.h"

#include <QKeyEvent>
#include <QLineEdit>

void FiltroCampi::regola(QLineEdit *edit, int campo)
{
    // The limit holds what the user types or pastes, not what the program
    // shows: a record is shown whole (an edit's own maximum length would cut
    // it).
    new CampoRegolato(edit, regolaDelCampo(campo));
    // A validity date comes from the date picker only (tasto).
    if (campo == TScheda::InizioValidita || campo == TScheda::FineValidita)
        edit->setReadOnly(true);
    m_campi.insert(edit, campo);
}

FiltroCampi::Tasto FiltroCampi::tasto(QLineEdit *edit, const QKeyEvent *key) const
{
    const int campo = this->campo(edit);
    if (campo < 0)
        return Tasto::Lascia;
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return m_varianti.ctrlInvioAllaFinestra && (key->modifiers() & Qt::ControlModifier) ? Tasto::Lascia
                                                                                            : Tasto::Prossimo;
    if (campo == TScheda::InizioValidita || campo == TScheda::FineValidita) {
        switch (tastoData(key)) {
        case TastoData::Svuota:
            return Tasto::Svuota;
        case TastoData::Calendario:
            return Tasto::Calendario;
        case TastoData::Lascia:
            return Tasto::Lascia;
        }
    }
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Left || k == Qt::Key_Right)
        return Tasto::Lascia;
    // Editing shortcuts (paste included) go through; what they insert is
    // held to the field's rule afterwards.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return Tasto::Lascia;
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        const bool cifre = regolaDelCampo(campo).genere != GenereCampo::Testo;
        return m_varianti.cifreScartanoTastiSenzaTesto && cifre && k != Qt::Key_Home && k != Qt::Key_End
                       && k != Qt::Key_Tab && k != Qt::Key_Backtab
                   ? Tasto::Preso
                   : Tasto::Lascia;
    }
    // Printable keys: the field's characters, up to its limit.
    CampoRegolato *regola = CampoRegolato::di(edit);
    return regola && regola->tasto(key) ? Tasto::Preso : Tasto::Lascia;
}
