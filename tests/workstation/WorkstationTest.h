#pragma once
// Shared set-up of the workstation window tests: a program folder of their
// own, the scripted user, the six page windows, and archives filled through
// TArchivio.
#include "support/PageWindowsFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"

#include "app/PageWindows.h"
#include "app/PictureButton.h"
#include "workstation/LogoView.h"
#include "archive/Archivio.h"
#include "workstation/Biglietti.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// A record whose every field tells which record it is.
inline TScheda schedaDiProva(int n, const QString &incassato = incassatoNo())
{
    TScheda s;
    s[TScheda::Dipendente] = QStringLiteral("Dipendente %1").arg(n);
    s[TScheda::Via] = QStringLiteral("Via Roma %1").arg(n);
    s[TScheda::Citta] = QStringLiteral("Citt\u00E0 %1").arg(n);
    s[TScheda::Cellulare] = QStringLiteral("33300000%1").arg(n);
    s[TScheda::Numero] = QString::number(100 + n);
    s[TScheda::InizioValidita] = QStringLiteral("01/0%1/2024").arg(n % 9 + 1);
    s[TScheda::FineValidita] = QStringLiteral("31/12/2024");
    s[TScheda::Beneficiario] = QStringLiteral("Beneficiario %1").arg(n);
    s[TScheda::Valore] = QStringLiteral("%1,50").arg(n);
    s[TScheda::Luogo] = QStringLiteral("Bar %1").arg(n);
    s[TScheda::Condizioni] = QStringLiteral("Condizioni %1").arg(n);
    s[TScheda::Note] = QStringLiteral("Nota %1").arg(n);
    s[TScheda::Incassato] = incassato;
    return s;
}

inline void riempiArchivio(const QString &path, const QList<TScheda> &schede)
{
    TArchivio archivio;
    archivio.Apri(path);
    for (const TScheda &s : schede)
        archivio.AccodaScheda(s);
    archivio.Chiudi();
}

inline void riempiArchivio(const QString &path, int count)
{
    QList<TScheda> schede;
    for (int n = 1; n <= count; ++n)
        schede.append(schedaDiProva(n));
    riempiArchivio(path, schede);
}

inline TScheda leggiRecord(const QString &path, int n)
{
    TArchivio archivio;
    archivio.Apri(path);
    TScheda s = archivio.LeggiScheda(n);
    archivio.Chiudi();
    return s;
}

class WorkstationTest
{
public:
    WorkstationTest() : w(pages.windows().frmBiglietti) {}

    QString archivePath(const QString &name = QStringLiteral("Mensa")) const { return TArchivio::pathFor(name); }

    // Opens the workstation on an archive as the archive list does, and
    // makes it the active window so that focus changes send their events.
    void open(const QString &name = QStringLiteral("Mensa"))
    {
        w->lblFile->setText(archivePath(name));
        w->lblNome->setText(name);
        w->showPage();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    TempProgramFolder folder;
    ScriptedUi ui;
    PageWindowsFixture pages;
    TfrmBiglietti *w;
};
