#pragma once
// Shared set-up of the workstation window tests: a program folder of their
// own, the scripted user and the six page windows; records and archives come
// from support/SchedeProva.h.
#include "support/PageWindowsFixture.h"
#include "support/SchedeProva.h"
#include "support/ScriptedUi.h"
#include "support/TempProgramFolder.h"

#include "app/PageWindows.h"
#include "app/PictureButton.h"
#include "workstation/LogoView.h"
#include "archive/Archivio.h"
#include "workstation/Biglietti.h"
#include "archive/ArchivioFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

class WorkstationTest
{
public:
    WorkstationTest() : w(pages.windows().frmBiglietti) {}

    QString archivePath(const QString &name = QStringLiteral("Mensa")) const { return TArchivio::pathFor(name); }

    // Opens the workstation on an archive as the archive list does, and
    // makes it the active window so that focus changes send their events.
    void open(const QString &name = QStringLiteral("Mensa"))
    {
        w->affidaArchivio(std::make_unique<ArchivioFile>(archivePath(name), name));
        w->showPage();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

    TempProgramFolder folder;
    ScriptedUi ui;
    PageWindowsFixture pages;
    TfrmBiglietti *w;
};
