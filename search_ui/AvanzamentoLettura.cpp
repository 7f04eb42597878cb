/*
 * Times a pass over the archive from the object's construction and, past a delay shared by all
 * instances, shows a cancellable progress dialog.
 */
#include "search_ui/AvanzamentoLettura.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
int &ritardo()
{
    static int ms = 500;
    return ms;
}
}

void AvanzamentoLettura::setRitardoMs(int ms) { ritardo() = ms; }

AvanzamentoLettura::AvanzamentoLettura(QWidget *owner, const QString &testo) : m_owner(owner), m_testo(testo)
{
    m_tempo.start();
}

AvanzamentoLettura::~AvanzamentoLettura() { delete m_dialogo; }

bool AvanzamentoLettura::operator()(int letti, int totale)
{
    // The call with letti equal to totale opens no dialog, as nothing would be left to wait for.
    if (!m_dialogo && letti < totale && m_tempo.elapsed() >= ritardo()) {
        // Shown without a nested event loop: the pass itself goes on here.
        m_dialogo = new QProgressDialog(m_testo, QStringLiteral("Annulla"), 0, totale, m_owner);
        m_dialogo->setWindowTitle(QStringLiteral(" Velmora"));
        m_dialogo->setWindowModality(Qt::WindowModal);
        m_dialogo->setMinimumDuration(0);
        m_dialogo->setAutoClose(false);
        m_dialogo->setAutoReset(false);
    }
    if (m_dialogo) {
        m_dialogo->setValue(letti);
        QApplication::processEvents();
        // processEvents() may have destroyed the dialog along with its owner; the QPointer is then
        // null.
        if (m_dialogo && m_dialogo->wasCanceled())
            m_annullato = true;
    }
    return !m_annullato;
}
