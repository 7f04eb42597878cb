/*
 * Builds the style sheet for a blue label and applies it to a centred, fixed-height title.
 */
#include "platform_ui/FasciaBlu.h"

#include <QLabel>

namespace FasciaBlu {

QString stile(const QString &famiglie, int punti, const QString &aggiunta)
{
    // Markers are filled one after another, so famiglie must not itself contain %2 or %3. A
    // non-empty aggiunta gets a leading space, an empty one leaves nothing.
    return QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5b9bd5, stop:1 #2e6da4);"
                          " color: white; font-family: %1; font-size: %2pt; font-weight: bold;"
                          " border-radius: 6px;%3 }")
        .arg(famiglie)
        .arg(punti)
        .arg(aggiunta.isEmpty() ? QString() : QLatin1Char(' ') + aggiunta);
}

QLabel *titolo(const QString &testo, int altezza, int punti, QWidget *parent)
{
    auto *fascia = new QLabel(testo, parent);
    fascia->setAlignment(Qt::AlignCenter);
    fascia->setFixedHeight(altezza);
    fascia->setStyleSheet(stile(QStringLiteral("'Verdana'"), punti, QStringLiteral("letter-spacing: 2px;")));
    return fascia;
}

}
