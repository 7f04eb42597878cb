#include "app/BuildSettings.h"
#include "app/Info.h"
#include "app/ProgramSettings.h"
#include "app/Splash.h"
#include "platform/IniProfile.h"
#include "support/TempProgramFolder.h"
#include "workstation/WhatsApp.h"

#include <QTest>

class TestProgramSettings : public QObject
{
    Q_OBJECT
private slots:
    void builtInValuesWithoutFile()
    {
        TempProgramFolder folder;
        QCOMPARE(ProgramSettings::fileName(), folder.file(QStringLiteral("Velmora.cfg")));
        QCOMPARE(ProgramSettings::messagingSendPage(), QStringLiteral(VELMORA_WHATSAPP_SEND));
        QVERIFY(ProgramSettings::messagingSendPage().startsWith(QLatin1String("https://")));
        QVERIFY(ProgramSettings::messagingSendPage().endsWith(QLatin1String("/send")));
        QCOMPARE(ProgramSettings::makerSite(), QStringLiteral(VELMORA_MAKER_SITE));
        QCOMPARE(ProgramSettings::makerEmail(), QStringLiteral(VELMORA_MAKER_EMAIL));
    }

    void fileOverridesEachKeyAlone()
    {
        TempProgramFolder folder;
        IniProfile::writeStrings(ProgramSettings::fileName(), QStringLiteral("Impostazioni"),
                                 {{QStringLiteral("SitoWeb"), QStringLiteral("https://ditta.example.it")},
                                  {QStringLiteral("Email"), QStringLiteral("  ")}});
        QCOMPARE(ProgramSettings::makerSite(), QStringLiteral("https://ditta.example.it"));
        QCOMPARE(TfrmSplash::webTarget(), QStringLiteral("https://ditta.example.it"));
        // A blank value counts as missing.
        QCOMPARE(ProgramSettings::makerEmail(), QStringLiteral(VELMORA_MAKER_EMAIL));
        QCOMPARE(ProgramSettings::messagingSendPage(), QStringLiteral(VELMORA_WHATSAPP_SEND));

        IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Impostazioni"),
                                QStringLiteral("PaginaInvioMessaggi"), QStringLiteral("https://msg.example/send"));
        QCOMPARE(PaginaInvioWhatsApp(), QStringLiteral("https://msg.example/send"));
    }
};

QTEST_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
