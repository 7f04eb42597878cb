/*
 * Checks that settings come from the configuration file in the program folder when it gives a
 * value, and from the built-in constants otherwise. Each test makes its own temporary folder
 * first, because the file name depends on it, then writes what it needs and reads through
 * ProgramSettings. Two values are also followed to the functions that use them, the splash
 * window's web target and the message page.
 */
#include "program/BuildSettings.h"
#include "app/Info.h"
#include "program/ProgramSettings.h"
#include "app/Splash.h"
#include "text/IniProfile.h"
#include "support/TempProgramFolder.h"
#include "core/WhatsApp.h"

#include <QFile>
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
        // Three situations at once: the site has a value, the e-mail is blank and the message page
        // is absent. Only the first may replace its built-in value.
        IniProfile::writeStrings(ProgramSettings::fileName(), QStringLiteral("Impostazioni"),
                                 {{QStringLiteral("SitoWeb"), QStringLiteral("https://ditta.example.it")},
                                  {QStringLiteral("Email"), QStringLiteral("  ")}});
        QCOMPARE(ProgramSettings::makerSite(), QStringLiteral("https://ditta.example.it"));
        QCOMPARE(TfrmSplash::webTarget(), QStringLiteral("https://ditta.example.it"));
        // A blank value counts as missing.
        QCOMPARE(ProgramSettings::makerEmail(), QStringLiteral(VELMORA_MAKER_EMAIL));
        QCOMPARE(ProgramSettings::messagingSendPage(), QStringLiteral(VELMORA_WHATSAPP_SEND));

        // The built-in page was read just above, so this also shows that a later change to the
        // file is picked up within the same run.
        IniProfile::writeString(ProgramSettings::fileName(), QStringLiteral("Impostazioni"),
                                QStringLiteral("PaginaInvioMessaggi"), QStringLiteral("https://msg.example/send"));
        QCOMPARE(PaginaInvioWhatsApp(), QStringLiteral("https://msg.example/send"));
    }

    // The switch of the printed code, as firms write it in the file by hand,
    // saved by an editor as Windows-1252 or as UTF-8.
    void codeSwitchReadsAsPeopleWriteIt_data()
    {
        // Raw bytes rather than text, because the encoding is what is tested: the small accented i
        // is C3 AC in UTF-8 but the single byte EC in Windows-1252.
        QTest::addColumn<QByteArray>("valore");
        QTest::addColumn<bool>("acceso");
        QTest::newRow("Si accented, UTF-8") << QByteArray("S\xC3\xAC") << true;
        QTest::newRow("Si accented, Windows-1252") << QByteArray("S\xEC") << true;
        QTest::newRow("SI accented upper, UTF-8") << QByteArray("S\xC3\x8C") << true;
        QTest::newRow("SI accented upper, Windows-1252") << QByteArray("S\xCC") << true;
        QTest::newRow("si") << QByteArray("si") << true;
        QTest::newRow("SI") << QByteArray("SI") << true;
        QTest::newRow("Vero") << QByteArray("Vero") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true;
        QTest::newRow("on") << QByteArray("On") << true;
        QTest::newRow("1 with blanks") << QByteArray("  1 ") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("No") << QByteArray("No") << false;
        QTest::newRow("off") << QByteArray("off") << false;
        QTest::newRow("falso") << QByteArray("falso") << false;
        QTest::newRow("blank") << QByteArray("") << false;
        // This value and the next begin like accepted ones, si and 1, so a comparison of the
        // beginning alone would wrongly switch the code on.
        QTest::newRow("sii") << QByteArray("sii") << false;
        QTest::newRow("10") << QByteArray("10") << false;
    }

    void codeSwitchReadsAsPeopleWriteIt()
    {
        QFETCH(QByteArray, valore);
        QFETCH(bool, acceso);
        TempProgramFolder folder;
        QFile cfg(ProgramSettings::fileName());
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        // Written directly, so the bytes reach the file exactly as listed in the table.
        cfg.write("[Impostazioni]\r\nSitoWeb=https://ditta.example.it\r\nCodiceVerifica=" + valore + "\r\n");
        // Closing flushes the buffer; the setting is read from the same file right after.
        cfg.close();
        QCOMPARE(ProgramSettings::codiceVerifica(), acceso);
    }
};

QTEST_MAIN(TestProgramSettings)
#include "tst_programsettings.moc"
