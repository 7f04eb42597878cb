// Renders the batch's new message boxes to PNG files for a visual check, as
// the real message boxes show them:
// helper_avvisi_lotto <output folder>
#include "archive/GiornaleLotto.h"
#include "archive/Scheda.h"
#include "emissione/PianoEmissione.h"
#include "text/LocaleSettings.h"
#include "platform_ui/Ui.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTimer>
#include <QWidget>

namespace {
// Grabs the box once it is up, then closes it.
void scatta(const QString &file)
{
    QTimer::singleShot(400, [file] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            box->grab().save(file);
            box->close();
        }
    });
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    LocaleSettings::apply();
    GiornaleLotto g;
    g.archiveFileName = QStringLiteral("Mensa.eur");
    g.quante = 10000;
    g.primoNumero = QStringLiteral("42");
    g.ultimoNumero = QStringLiteral("10041");
    g.inizio = QDateTime::currentDateTime();
    scatta(out + QStringLiteral("/lotto_annullato.png"));
    Ui::warning(nullptr, g.messaggioAnnullato());

    QList<NumeriGiaAssegnati::Doppione> doppioni;
    for (int i = 0; i < 23; ++i)
        doppioni.append({QString::number(50 + i), 7 + i});
    scatta(out + QStringLiteral("/numeri_assegnati.png"));
    Ui::confirm(nullptr, PianoEmissione::messaggioNumeriGiaAssegnati(doppioni, true));
    return 0;
}
