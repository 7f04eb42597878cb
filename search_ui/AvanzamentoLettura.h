#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// Progress of a pass over the archive: a dialog with a cancel button appears
// only when the pass lasts longer than half a second.
class AvanzamentoLettura
{
public:
    AvanzamentoLettura(QWidget *owner, const QString &testo);
    ~AvanzamentoLettura();
    AvanzamentoLettura(const AvanzamentoLettura &) = delete;
    AvanzamentoLettura &operator=(const AvanzamentoLettura &) = delete;

    // Called between blocks; false once the user has cancelled.
    bool operator()(int letti, int totale);
    bool annullato() const { return m_annullato; }

    // Tests show the dialog at once.
    static void setRitardoMs(int ms);

private:
    QWidget *m_owner;
    QString m_testo;
    QElapsedTimer m_tempo;
    QPointer<QProgressDialog> m_dialogo;
    bool m_annullato = false;
};
