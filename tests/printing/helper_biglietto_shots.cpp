// Pictures to look at, and to compare from one build to the next: the
// voucher's print and preview windows, the sheet printed to a PDF file, the
// preview's page written as a PDF file, and Qt's preview window as the user
// sees it.
//   helper_biglietto_shots <folder>   (run under xvfb-run: the last picture
//   needs a real screen to size the preview window by)
#include "platform_ui/ReportPrinting.h"
#include "printing_ui/AnteprimaBiglietto.h"
#include "printing_ui/StampaBiglietto.h"
#include "support/FakePostazione.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: helper_biglietto_shots <folder>\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    TempProgramFolder folder;
    FakePostazione postazione;
    Report::setPrinterInstalledOverride(true);
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    postazione.biglietto = {logo,
                            QStringLiteral("2026-0412"),
                            QStringLiteral("01/01/2026"),
                            QStringLiteral("7,50"),
                            QStringLiteral("Esercizi convenzionati della zona"),
                            QStringLiteral("31/12/2026"),
                            QStringLiteral("Bianchi Anna Maria"),
                            QStringLiteral("Non cumulabile, non convertibile in denaro.")};
    {
        ScriptedUi ui;
        ui.printPdfPath = out + QStringLiteral("buono.pdf");
        ui.previewPdfPath = out + QStringLiteral("anteprima.pdf");
        TfrmStampaBiglietto stampa(nullptr, postazione);
        ui.onDialog([&](QDialog *d) {
            d->grab().save(out + QStringLiteral("finestra_stampa.png"));
            QTest::mouseClick(stampa.btnStampa, Qt::LeftButton);
        });
        Ui::exec(&stampa);
        TfrmAnteprimaBiglietto anteprima(nullptr, postazione);
        ui.onDialog([&](QDialog *d) {
            d->grab().save(out + QStringLiteral("finestra_anteprima.png"));
            QTest::mouseClick(anteprima.btnStampa, Qt::LeftButton);
        });
        Ui::exec(&anteprima);
        if (!ui.boxes.isEmpty()) {
            std::fprintf(stderr, "helper_biglietto_shots: %s\n", qPrintable(ui.lastText()));
            return 1;
        }
    }

    // Qt's own preview window, through the desktop's seam: pictured once it
    // has laid the page out, then closed.
    TfrmAnteprimaBiglietto anteprima(nullptr, postazione);
    bool pictured = false;
    int ticks = 0;
    QTimer poll;
    poll.setInterval(250);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog || ++ticks < 4)
            return;
        poll.stop();
        pictured = dialog->grab().save(out + QStringLiteral("anteprima_finestra.png"));
        dialog->reject();
    });
    poll.start();
    QTimer::singleShot(0, &anteprima, [&] { anteprima.btnStampa->click(); });
    Ui::exec(&anteprima);
    if (!pictured) {
        std::fputs("helper_biglietto_shots: the preview window was not pictured\n", stderr);
        return 1;
    }
    return 0;
}
