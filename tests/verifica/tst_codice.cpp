// The verification code, the installation's key, the scanned text, the
// number index and the cashing log, without windows.
#include "archive/Archivio.h"
#include "archive/ArchivioFile.h"
#include "verifica/CassaBuoni.h"
#include "platform/FileSystem.h"
#include "support/FileSizeLimit.h"
#include "support/TempProgramFolder.h"
#include "verifica/ChiaveVerifica.h"
#include "verifica/CodiceVerifica.h"
#include "verifica/IndiceNumeri.h"
#include "verifica/LetturaScansione.h"
#include "verifica/RegistroIncassi.h"
#include "verifica/ValoreBuono.h"
#include "support/SchedeProva.h"
#include "support/ValoriMemorizzati.h"
#include "verifica/CassaBuoni.h"
#include "core/Importo.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Follows a voucher from printing to cashing: a keyed code is computed from its fields, the
// scanned or typed text is split into its parts again, the record is found and the payment is
// logged. Tests of pure computation use one constant key and the fields this function puts
// together, while those of the key, the rename and the log work on real files. Their paths come
// from the program folder in force, which the latest TempProgramFolder sets for the whole process,
// so the order in which those objects are made and destroyed matters. The race between two
// workstations is run with two processes of helper_identificativo.
CodiceVerifica::DatiCodice dati(const QString &archivio, int posizione, const QString &numero,
                                const QString &valore, const QString &fine)
{
    CodiceVerifica::DatiCodice d;
    d.archivio = archivio;
    d.posizione = posizione;
    d.numero = numero;
    d.valore = valore;
    d.fineValidita = fine;
    return d;
}

// Constant key for the tests that compute codes without a key file. The literal code expected for
// the row "plain" depends on it, so the two can only change together.
const QByteArray kChiave = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

}

// Qt Test runs the private slots in the order declared; a slot ending in _data supplies the rows
// for the slot of the same name without the ending. QFETCH finds a value by its column name, so a
// column renamed in one must be renamed in the other. The class has no members and no shared
// setup: a test that needs files builds its own folder.
class TestCodice : public QObject
{
    Q_OBJECT
private slots:
    void codeIsStableAndTypable_data();
    void codeIsStableAndTypable();
    void everyFieldChangesTheCode();
    void sameAmountWrittenTwoWaysGivesSameCode();
    void keyMadeOnceAndKept();
    void copiedFolderVerifies();
    void missingKeyAfterPrintingIsNotReplaced_data();
    void missingKeyAfterPrintingIsNotReplaced();
    void missingKeyBeforePrintingIsMadeAnew();
    void unusableKeyIsNeverReplaced_data();
    void unusableKeyIsNeverReplaced();
    void keyFileIsPrivate_data();
    void keyFileIsPrivate();
    void codesSurviveARename();
    void twoWorkstationsPrintTheFirstVoucher_data();
    void twoWorkstationsPrintTheFirstVoucher();
    void shortQrText_data();
    void shortQrText();
    void scannedText_data();
    void scannedText();
    void qrTextRoundTrip_data();
    void qrTextRoundTrip();
    void indexFindsNumbers();
    void indexSeesAppendedRecords();
    void logAppendsLines();
    void logReadsBackWhatItWrote_data();
    void logReadsBackWhatItWrote();
    void logCellsNeverRunInASpreadsheet();
    void olderLogStillReads();
    void logNeverEndsInHalfALine();
    void valueAsCents_data();
    void valueAsCents();
};

// Fixed key and fields give a fixed code, and the code of the first row is
// the one this scheme gave when it was introduced: vouchers already printed
// keep verifying after the program is changed.
void TestCodice::codeIsStableAndTypable_data()
{
    QTest::addColumn<QString>("archivio");
    QTest::addColumn<int>("posizione");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("fine");
    QTest::newRow("plain") << "Mensa" << 1 << "101" << "7,50" << "31/12/2026";
    QTest::newRow("accented archive") << "Citt\u00E0 Alta" << 42 << "A-17" << "5,29" << "30/06/2027";
    // Empty fields are accepted: a voucher with no number, value or expiry still gets a
    // well-formed code.
    QTest::newRow("empty fields") << "X" << 7 << "" << "" << "";
    // The position is one below the highest signed 32-bit integer, and the number is too long for
    // any built-in integer type, which does not matter because it is handled as text.
    QTest::newRow("large position") << "Mensa" << 2147483646 << "99999999999999999999" << "1.234,50"
                                    << "01/01/2030";
}

void TestCodice::codeIsStableAndTypable()
{
    QFETCH(QString, archivio);
    QFETCH(int, posizione);
    QFETCH(QString, numero);
    QFETCH(QString, valore);
    QFETCH(QString, fine);
    const QString codice = CodiceVerifica::calcola(kChiave, dati(archivio, posizione, numero, valore, fine));
    // Computed again from freshly built fields, the code must agree: nothing random or taken from
    // the clock may enter it.
    QCOMPARE(codice, CodiceVerifica::calcola(kChiave, dati(archivio, posizione, numero, valore, fine)));
    QVERIFY2(CodiceVerifica::benFormato(codice), qPrintable(codice));
    if (QByteArray(QTest::currentDataTag()) == "plain")
        QCOMPARE(codice, QStringLiteral("SS4MURP3AX"));
    for (QChar c : QStringLiteral("01OIL"))
        QVERIFY(!codice.contains(c));
    // Typed in lower case, with the printed hyphen or blanks, it still reads the same.
    QCOMPARE(CodiceVerifica::normalizza(CodiceVerifica::perLettura(codice).toLower()), codice);
    // The blank falls after the third character instead of in the middle, as SS4 MURP3AX in the
    // row "plain": normalizza has to drop it wherever it stands.
    QCOMPARE(CodiceVerifica::normalizza(codice.left(3) + QStringLiteral(" ") + codice.mid(3)), codice);
}

// Gathers the codes in a set, where two equal ones would count once. The base, five changes of a
// single field, one shift between fields and one other key make the 8 codes expected at the end.
// The shift turns Mensa with position 12 into Mensa1 with position 2: simply joined, both would
// read Mensa12.
void TestCodice::everyFieldChangesTheCode()
{
    const auto base = dati(QStringLiteral("Mensa"), 12, QStringLiteral("112"), QStringLiteral("7,50"),
                           QStringLiteral("31/12/2026"));
    QSet<QString> codici{CodiceVerifica::calcola(kChiave, base)};
    // The base is copied for each variation, so a change never carries over into the next.
    auto varia = [&](auto cambia) {
        auto d = base;
        cambia(d);
        codici.insert(CodiceVerifica::calcola(kChiave, d));
    };
    varia([](auto &d) { d.archivio = QStringLiteral("Mensa2"); });
    varia([](auto &d) { d.posizione = 13; });
    varia([](auto &d) { d.numero = QStringLiteral("113"); });
    varia([](auto &d) { d.valore = QStringLiteral("75,00"); });
    varia([](auto &d) { d.fineValidita = QStringLiteral("31/12/2027"); });
    // Moving text from one field into the next must not give the same message.
    varia([](auto &d) { d.archivio = QStringLiteral("Mensa1"); d.posizione = 2; });
    // A change in one byte of the key is enough for another code. Writing to the copy detaches it,
    // so kChiave keeps its bytes.
    QByteArray altraChiave = kChiave;
    altraChiave[0] = 'x';
    codici.insert(CodiceVerifica::calcola(altraChiave, base));
    QCOMPARE(codici.size(), 8);
}

// The code covers the amount and not its spelling: 7,5 and 7,50 are both 750 cents, 1.234,50 and
// 1234,5 both 123450. A value stored again in another form therefore does not invalidate the
// printed voucher.
void TestCodice::sameAmountWrittenTwoWaysGivesSameCode()
{
    auto codice = [](const QString &valore) {
        return CodiceVerifica::calcola(kChiave, dati(QStringLiteral("M"), 1, QStringLiteral("1"), valore,
                                                     QStringLiteral("01/01/2027")));
    };
    QCOMPARE(codice(QStringLiteral("7,5")), codice(QStringLiteral("7,50")));
    QCOMPARE(codice(QStringLiteral("1.234,50")), codice(QStringLiteral("1234,5")));
    QVERIFY(codice(QStringLiteral("7,50")) != codice(QStringLiteral("7,05")));
    // Texts that are not amounts still have to count as text. Taken as one common "unreadable"
    // value, sette and otto would give the same code.
    QVERIFY(codice(QStringLiteral("sette")) != codice(QStringLiteral("otto")));
    // Codes already printed keep the reading they were made with, signs and
    // thirteen digits included, whatever the totals make of those values.
    QCOMPARE(codice(QStringLiteral("-5")), codice(QStringLiteral("-5,00")));
    // centesimiDelValore does read thirteen whole digits as an amount (the row "13 digits" of
    // ValoriMemorizzati), but the code keeps the two spellings apart. Bringing the two readings
    // into line would change codes that are already on paper.
    QVERIFY(codice(QStringLiteral("1234567890123")) != codice(QStringLiteral("1234567890123,00")));
}

// The first perVerifica makes a 32-byte key and saves it; later calls of either function return
// the same bytes and leave the file as it is. Only perStampa adds the fingerprint file, the mark
// that vouchers on paper depend on this key.
void TestCodice::keyMadeOnceAndKept()
{
    TempProgramFolder folder;
    QVERIFY(!QFile::exists(ChiaveVerifica::fileChiave()));
    const QByteArray prima = ChiaveVerifica::perVerifica();
    QCOMPARE(prima.size(), 32);
    QVERIFY(QFile::exists(ChiaveVerifica::fileChiave()));
    const QByteArray file = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
    // Checking alone records no printing.
    QVERIFY(!QFile::exists(ChiaveVerifica::fileImpronta()));
    QCOMPARE(ChiaveVerifica::perStampa(), prima);
    QCOMPARE(ChiaveVerifica::perVerifica(), prima);
    QCOMPARE(SchedeProva::contenuto(ChiaveVerifica::fileChiave()), file);
    QVERIFY(QFile::exists(ChiaveVerifica::fileImpronta()));
    // The fingerprint file does not give the key away.
    QVERIFY(!SchedeProva::contenuto(ChiaveVerifica::fileImpronta()).contains(prima.toHex()));
    // No temporary file is left beside it (the lock file is kept for the next one).
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({QStringLiteral("ChiaveVerifica.dat"), QStringLiteral("ChiaveVerifica.lck"),
                          QStringLiteral("ChiaveVerifica.usata")}));

    // The second folder becomes the one in force, so the call below finds no key there and makes a
    // different one.
    TempProgramFolder altra;
    QVERIFY(ChiaveVerifica::perStampa() != prima);
}

// The files are copied to a folder that never made a key, as when an installation is moved.
// Printing and checking must both accept them there and give the same code, so nothing in them may
// be tied to the folder's path.
void TestCodice::copiedFolderVerifies()
{
    QTemporaryDir copia;
    QString codice;
    const auto d = dati(QStringLiteral("Mensa"), 3, QStringLiteral("103"), QStringLiteral("7,50"),
                        QStringLiteral("31/12/2026"));
    {
        // This folder ends with the block and its files are deleted, so the checks after it cannot
        // be reading the original key.
        TempProgramFolder folder;
        codice = CodiceVerifica::calcola(ChiaveVerifica::perStampa(), d);
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(folder.file(name), copia.filePath(name)));
    }
    // A plain QTemporaryDir does not make itself the program folder, so the test sets it here and
    // gives it back by hand at the end.
    ProgramFolder::setOverride(copia.path());
    QCOMPARE(CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d), codice);
    QCOMPARE(CodiceVerifica::calcola(ChiaveVerifica::perStampa(), d), codice);
    ProgramFolder::setOverride(QString());
}

void TestCodice::missingKeyAfterPrintingIsNotReplaced_data()
{
    // The column holds the bytes to leave in the key file, except for the markers flip and other,
    // which the test replaces with bytes it works out. A null array means that the file is
    // removed; an empty one that is not null leaves a file with no content.
    QTest::addColumn<QByteArray>("danno");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("cut short") << QByteArray("VELMORA-CHIAVE-VERIFICA-1\n0001");
    QTest::newRow("one digit changed") << QByteArray("flip");
    QTest::newRow("another valid key") << QByteArray("other");
}

// Once the fingerprint is on disk, a key that is gone or does not match it has to stop printing
// and checking alike, since a new key would make the vouchers already printed fail. The refusal
// must name the key file.
void TestCodice::missingKeyAfterPrintingIsNotReplaced()
{
    QFETCH(QByteArray, danno);
    QByteArray altraChiave;
    if (danno == "other") {
        // A whole, well-formed key of another installation.
        TempProgramFolder altra;
        // The key has to be made and read inside this block, while altra is the folder in force;
        // the next folder takes its place.
        ChiaveVerifica::perVerifica();
        altraChiave = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
    }
    TempProgramFolder folder;
    ChiaveVerifica::perStampa();
    const QString path = ChiaveVerifica::fileChiave();
    QByteArray prima = SchedeProva::contenuto(path);
    if (danno.isNull()) {
        QVERIFY(QFile::remove(path));
    } else {
        QByteArray nuovo = danno;
        if (danno == "flip") {
            nuovo = prima;
            // By the layout in the row "cut short", the header and its newline take bytes 0 to 25,
            // so byte 30 is the fifth digit of the key. It is replaced with another valid digit:
            // the file keeps its form and length and only the value is wrong.
            nuovo[30] = nuovo[30] == 'a' ? 'b' : 'a';
        } else if (danno == "other") {
            nuovo = altraChiave;
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(nuovo);
        f.close();
    }
    // Read after the damage, so the comparison at the end is with the damaged file and not with
    // the good key.
    const QByteArray rimasto = SchedeProva::contenuto(path);
    for (int i = 0; i < 2; ++i) {
        try {
            if (i == 0)
                ChiaveVerifica::perStampa();
            else
                ChiaveVerifica::perVerifica();
            QFAIL("a key was given");
        } catch (const ChiaveNonUtilizzabile &e) {
            QVERIFY2(e.message().contains(QStringLiteral("ChiaveVerifica.dat")), qPrintable(e.message()));
        }
    }
    // Nothing was made in its place.
    QCOMPARE(SchedeProva::contenuto(path), rimasto);
    // Equal contents do not by themselves show that a removed file is still missing, so its
    // existence is checked too.
    QCOMPARE(QFile::exists(path), !danno.isNull());
}

// A key used only for checking has no fingerprint beside it, so no voucher is known to depend on
// it and its loss is made good with a new key. From then on the new key is kept like any other.
void TestCodice::missingKeyBeforePrintingIsMadeAnew()
{
    TempProgramFolder folder;
    const QByteArray prima = ChiaveVerifica::perVerifica();
    QVERIFY(QFile::remove(ChiaveVerifica::fileChiave()));
    const QByteArray dopo = ChiaveVerifica::perStampa();
    QCOMPARE(dopo.size(), 32);
    QVERIFY(dopo != prima);
    QCOMPARE(ChiaveVerifica::perVerifica(), dopo);
}

// A key file that is there but cannot be used is reported, never replaced,
// whether or not vouchers were printed: it may be the only copy of the key
// of vouchers on paper (printed elsewhere, or its fingerprint file lost).
void TestCodice::unusableKeyIsNeverReplaced_data()
{
    // parola is a word the message must contain, so that a damaged file and one that cannot be
    // read are told apart for the user.
    QTest::addColumn<QString>("danno");
    QTest::addColumn<QString>("parola");
    QTest::newRow("garbage") << "garbage" << "danneggiata";
    QTest::newRow("cut short") << "cut" << "danneggiata";
    QTest::newRow("too long") << "long" << "danneggiata";
    // Root reads any file whatever its mode: a folder in its place cannot be read by anyone.
    QTest::newRow("unreadable") << "folder" << "non \u00E8 leggibile";
}

// No voucher has been printed here, so there is no fingerprint and the refusal rests on the key
// file alone. The difference from missingKeyBeforePrintingIsMadeAnew is that the file exists: only
// its absence allows a new key.
void TestCodice::unusableKeyIsNeverReplaced()
{
    QFETCH(QString, danno);
    QFETCH(QString, parola);
    TempProgramFolder folder;
    const QString path = ChiaveVerifica::fileChiave();
    if (danno == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        ChiaveVerifica::perVerifica();
        QByteArray bytes = SchedeProva::contenuto(path);
        // Unrelated text, the first 40 bytes of a good file, or a good file with 5000 bytes after
        // it. The last shows that a valid beginning is not enough: the whole file has to be a key.
        bytes = danno == QLatin1String("garbage") ? QByteArray("garbage")
                : danno == QLatin1String("cut")   ? bytes.left(40)
                                                  : bytes + QByteArray(5000, 'x');
        QVERIFY(SchedeProva::scriviFile(path, bytes));
    }
    // Hidden entries are listed too, so any file left behind by a refused call shows up. In the
    // row "unreadable" nothing has run yet and the list holds just the folder standing in the
    // key's place, so not even a lock file may appear.
    QStringList prima = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    const QByteArray rimasto = SchedeProva::contenuto(path);
    // The form of perStampa that takes an archive has to refuse like the other two calls.
    for (int i = 0; i < 3; ++i) {
        try {
            if (i == 0)
                ChiaveVerifica::perStampa();
            else if (i == 1)
                ChiaveVerifica::perVerifica();
            else
                ChiaveVerifica::perStampa(QStringLiteral("Mensa"));
            QFAIL("a key was given");
        } catch (const ChiaveNonUtilizzabile &e) {
            QVERIFY2(e.message().contains(QStringLiteral("ChiaveVerifica.dat")) && e.message().contains(parola),
                     qPrintable(e.message()));
        }
    }
    QCOMPARE(SchedeProva::contenuto(path), rimasto);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), prima);
}

// Never readable by everyone: the owner alone, or the folder's group when
// the folder is the group's to write in (workstations of several users).
void TestCodice::keyFileIsPrivate_data()
{
    // In these rows the folder's group-write bit decides: 02775 and 0770 have it and expect 0640,
    // while 0755 lacks it and expects 0600 even when the folder belongs to another group.
    QTest::addColumn<int>("modoCartella");
    QTest::addColumn<bool>("altroGruppo");
    QTest::addColumn<bool>("vecchiaChiave");
    QTest::addColumn<int>("atteso");
    QTest::newRow("private folder") << 0755 << false << false << 0600;
    QTest::newRow("folder of the group") << 02775 << true << false << 0640;
    QTest::newRow("group may only read the folder") << 0755 << true << false << 0600;
    QTest::newRow("older key readable by all") << 0755 << false << true << 0600;
    QTest::newRow("older key, folder of the group") << 0770 << true << true << 0640;
}

// Sets the folder's group and mode, and in two rows puts an older key file there, then calls
// perVerifica once and looks at the permissions it leaves. A key just made and one found on disk
// must end up under the same rule.
void TestCodice::keyFileIsPrivate()
{
    QFETCH(int, modoCartella);
    QFETCH(bool, altroGruppo);
    QFETCH(bool, vecchiaChiave);
    QFETCH(int, atteso);
    TempProgramFolder folder;
    const QString mio = folder.path();
    const QByteArray dir = QFile::encodeName(QDir(mio).absolutePath());
    // A group the user belongs to other than the one its files get.
    gid_t gruppo = getegid();
    if (altroGruppo) {
        gid_t gruppi[64];
        const int n = getgroups(64, gruppi);
        // Which of the other groups is taken does not matter, as long as it differs from the one
        // the process gives to its files.
        for (int i = 0; i < n; ++i)
            if (gruppi[i] != getegid())
                gruppo = gruppi[i];
        // Root may give a folder to any group number, even one that no group has, so the test can
        // run as root without a second group.
        if (gruppo == getegid() && geteuid() == 0)
            gruppo = 4242;
        QVERIFY2(gruppo != getegid(), "the test needs a user in two groups, or root, to give the folder another group");
        // An owner of -1 leaves the owner as it is. Users other than root can pass a folder only
        // to a group they belong to, hence the search above.
        QVERIFY(::chown(dir.constData(), uid_t(-1), gruppo) == 0);
    }
    QVERIFY(::chmod(dir.constData(), mode_t(modoCartella)) == 0);
    if (vecchiaChiave) {
        {
            // The older key is made in another folder because perVerifica, run in the folder under
            // test, would already set the permissions that are to be checked.
            TempProgramFolder altra;
            ChiaveVerifica::perVerifica();
            const QByteArray k = SchedeProva::contenuto(ChiaveVerifica::fileChiave());
            // From here on fileChiave names the file in the folder under test. The destructor of
            // altra then finds that the folder in force is not its own and leaves the setting
            // alone.
            ProgramFolder::setOverride(mio);
            QVERIFY(SchedeProva::scriviFile(ChiaveVerifica::fileChiave(), k));
        }
        ProgramFolder::setOverride(mio);
        // The mode is set explicitly because that of a newly written file depends on the umask.
        QVERIFY(::chmod(QFile::encodeName(ChiaveVerifica::fileChiave()).constData(), 0644) == 0);
    }
    ChiaveVerifica::perVerifica();
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(ChiaveVerifica::fileChiave()).constData(), &st) == 0);
    // The mask keeps the permission, set-ID and sticky bits and drops the file type that st_mode
    // also carries.
    QCOMPARE(int(st.st_mode & 07777), atteso);
    // 0040 is the group's read bit, useful only if the file belongs to the folder's group. In the
    // 0770 row there is no set-group-ID bit, so on Linux a new file normally gets the group of the
    // process and has to be handed over.
    if (atteso & 0040)
        QCOMPARE(st.st_gid, gruppo);
}

void TestCodice::twoWorkstationsPrintTheFirstVoucher_data()
{
    // Without a key the two processes compete to make both the key and the identifier; with one
    // present, the identifier alone is contended.
    QTest::addColumn<bool>("chiavePresente");
    QTest::newRow("first voucher of the installation") << false;
    QTest::newRow("first voucher of the archive") << true;
}

// Two workstations sharing the folder print the first coded voucher of an
// archive at the same moment, many times over: both print with the one key
// and the one identifier that stay on disk, so that both vouchers cash.
void TestCodice::twoWorkstationsPrintTheFirstVoucher()
{
    QFETCH(bool, chiavePresente);
    TempProgramFolder folder;
    SchedeProva::accoda(TArchivio::pathFor(QStringLiteral("Mensa")), {SchedeProva::numerata(1)});
    const QString helper = QCoreApplication::applicationDirPath() + QStringLiteral("/helper_identificativo");
    // A race goes wrong only now and then, so it is run many times; the bad rounds are gathered in
    // diversi and reported together.
    const int kVolte = 40;
    QStringList diversi;
    for (int volta = 0; volta < kVolte; ++volta) {
        // Left in place, the fingerprint of the round before would make a missing key count as
        // lost after printing, and the helpers would refuse to make one.
        QFile::remove(ChiaveVerifica::fileImpronta());
        if (!chiavePresente)
            QFile::remove(ChiaveVerifica::fileChiave());
        // Writing the defaults file afresh drops the identifier added in the round before, so the
        // archive is again one that has never printed a coded voucher.
        QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.ini")), "[Dati Buono]\r\nValore=7,50\r\n"));
        // This makes a key in the first round and finds it in the later ones. It records no
        // printing, so the fingerprint is still left for the helpers to write.
        if (chiavePresente)
            ChiaveVerifica::perVerifica();
        QProcess p[2];
        for (QProcess &q : p) {
            q.start(helper, {folder.path(), QStringLiteral("Mensa")});
            QVERIFY2(q.waitForStarted(), qPrintable(q.errorString()));
        }
        // Both helpers must be up and waiting before the moment is chosen, otherwise the time each
        // takes to start would keep them apart.
        for (QProcess &q : p)
            QVERIFY2(q.waitForReadyRead(60000) && q.readLine() == "pronto\n",
                     qPrintable(QString::fromLocal8Bit(q.readAllStandardError())));
        // The moment lies 100 ms ahead, to leave both helpers time to read it before they go on
        // together.
        const QByteArray via = QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 100) + '\n';
        for (QProcess &q : p) {
            q.write(via);
            QVERIFY(q.waitForBytesWritten(60000));
        }
        QByteArray usati[2];
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(p[i].waitForFinished(60000) && p[i].exitCode() == 0,
                     qPrintable(QString::fromLocal8Bit(p[i].readAllStandardError())));
            // "errore ..." when it would not print: a fault too.
            usati[i] = p[i].readAllStandardOutput().trimmed();
        }
        // Built in the form the helper prints: the first 16 digits of the key's SHA-256, a blank
        // and the identifier. Going through the hash keeps the key itself out of the failure
        // message.
        QByteArray suDisco;
        try {
            suDisco = QCryptographicHash::hash(ChiaveVerifica::perVerifica(QStringLiteral("Mensa")),
                                               QCryptographicHash::Sha256)
                          .toHex()
                          .left(16)
                      + ' ' + ChiaveVerifica::identificativo(QStringLiteral("Mensa")).toLatin1();
        } catch (const VelmoraError &e) {
            // If the key on disk cannot be used, this text matches neither helper's output, so the
            // round is counted as bad and the others still run.
            suDisco = "no key to check with: " + e.message().toUtf8();
        }
        // Each output is compared with the disk and not just with the other: two vouchers that
        // agree would still fail at the till if another key or identifier had been kept.
        if (usati[0] != suDisco || usati[1] != suDisco)
            diversi << QStringLiteral("time %1: printed with %2 and %3, on disk %4")
                           .arg(volta)
                           .arg(QString::fromLatin1(usati[0]), QString::fromLatin1(usati[1]),
                                QString::fromLatin1(suDisco));
    }
    QVERIFY2(diversi.isEmpty(), qPrintable(QStringLiteral("%1 of %2 times a voucher was printed with what is not on disk:\n")
                                               .arg(diversi.size())
                                               .arg(kVolte)
                                           + diversi.join(QLatin1Char('\n'))));
}

// The code is made from the archive's identifier, which its defaults file
// carries: an archive renamed (restored or imported under another name)
// still accepts its vouchers, those printed before identifiers existed too.
void TestCodice::codesSurviveARename()
{
    TempProgramFolder folder;
    const QString fine = QDate::currentDate().addDays(30).toString(QStringLiteral("dd/MM/yyyy"));
    QList<TScheda> schede;
    for (int n = 1; n <= 3; ++n)
        schede << SchedeProva::numerata(n, {{TScheda::Valore, QStringLiteral("7,50")}, {TScheda::FineValidita, fine}});
    SchedeProva::accoda(TArchivio::pathFor(QStringLiteral("Mensa")), schede);
    QVERIFY(SchedeProva::scriviFile(folder.file(QStringLiteral("Mensa.ini")), "[Dati Buono]\r\nValore=7,50\r\n"));
    // Printed before identifiers: made from the name.
    const QString vecchio = CodiceVerifica::calcola(ChiaveVerifica::perStampa(),
                                                    dati(QStringLiteral("Mensa"), 1, QStringLiteral("1"),
                                                         QStringLiteral("7,50"), fine));
    // perStampa without an archive gives the key but makes no identifier, so the code above is of
    // the older kind.
    QVERIFY(ChiaveVerifica::identificativo(QStringLiteral("Mensa")).isEmpty());
    ChiaveVerifica::perStampa(QStringLiteral("Mensa"));
    // The identifier is made at the first request and returned unchanged at later ones; a second
    // one would leave the codes printed with the first without a match.
    const QString id = ChiaveVerifica::creaIdentificativo(QStringLiteral("Mensa"));
    QCOMPARE(ChiaveVerifica::identificativo(QStringLiteral("Mensa")), id);
    QCOMPARE(ChiaveVerifica::creaIdentificativo(QStringLiteral("Mensa")), id);
    QCOMPARE(id.size(), 6);
    // The defaults stay as they were.
    QVERIFY(SchedeProva::contenuto(folder.file(QStringLiteral("Mensa.ini"))).startsWith("[Dati Buono]\r\nValore=7,50\r\n"));
    // The name is left empty on purpose. The code still verifies below, which shows that the name
    // plays no part once an identifier is given.
    auto d = dati(QString(), 2, QStringLiteral("2"), QStringLiteral("7,50"), fine);
    d.identificativo = id;
    const QString nuovo = CodiceVerifica::calcola(ChiaveVerifica::perVerifica(), d);
    // The two kinds of code must differ, or the checks below would not show that each is accepted
    // in its own right.
    QVERIFY(nuovo != CodiceVerifica::calcola(ChiaveVerifica::perVerifica(),
                                             dati(QStringLiteral("Mensa"), 2, QStringLiteral("2"),
                                                  QStringLiteral("7,50"), fine)));

    // The first pass checks under the original name, the second after the rename. The printed
    // texts stay the same, so in the second pass the older QR text still says Mensa although the
    // archive is no longer called that.
    for (const QString &nome : {QStringLiteral("Mensa"), QStringLiteral("Mensa (2) spostata")}) {
        if (nome != QLatin1String("Mensa")) {
            // Records and defaults file are renamed together: the identifier is in the .ini file,
            // and the newer codes need it.
            QVERIFY(QFile::rename(folder.file(QStringLiteral("Mensa.eur")), TArchivio::pathFor(nome)));
            QVERIFY(QFile::rename(folder.file(QStringLiteral("Mensa.ini")), folder.file(nome + QStringLiteral(".ini"))));
        }
        // Archive and till are built anew in each pass, so nothing read under the old name is
        // carried over.
        ArchivioFile archivio(TArchivio::pathFor(nome), nome);
        CassaBuoni cassa(archivio);
        const QDate oggi = QDate::currentDate();
        // Record 2 is presented as QR text, as the same text in lower case and as number and code
        // typed by hand; record 1, with the older code, as QR text and typed.
        QCOMPARE(cassa.verifica(CodiceVerifica::testoQr(id, 2, nuovo), oggi).esito, CassaBuoni::Esito::Valido);
        QCOMPARE(cassa.verifica(CodiceVerifica::testoQr(id, 2, nuovo).toLower(), oggi).esito,
                 CassaBuoni::Esito::Valido);
        QCOMPARE(cassa.verifica(QStringLiteral("2 ") + CodiceVerifica::perLettura(nuovo), oggi).esito,
                 CassaBuoni::Esito::Valido);
        QCOMPARE(cassa.verifica(Scansione::testoQr(QStringLiteral("Mensa"), 1, QStringLiteral("1"), vecchio), oggi).esito,
                 CassaBuoni::Esito::Valido);
        QCOMPARE(cassa.verifica(QStringLiteral("1 ") + vecchio, oggi).esito, CassaBuoni::Esito::Valido);
        // The code of one record does not pass for another.
        QCOMPARE(cassa.verifica(CodiceVerifica::testoQr(id, 3, nuovo), oggi).esito, CassaBuoni::Esito::CodiceErrato);
        // Position and code are right here and only the identifier is foreign, which must be
        // reported as another archive and not as a wrong code.
        QCOMPARE(cassa.verifica(CodiceVerifica::testoQr(QStringLiteral("ZZZZZZ"), 2, nuovo), oggi).esito,
                 CassaBuoni::Esito::AltroArchivio);
    }
}

// The QR text holds no name: a few dozen characters of the compact set
// whatever the archive is called; anything else is not read as one.
void TestCodice::shortQrText_data()
{
    // The accepted form is a prefix, an identifier of six characters, a position from 1 up and a
    // code of ten, joined by dots. The last row is the older form, which Scansione::leggi reads
    // but leggiQr must leave alone.
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("letto");
    QTest::newRow("as printed") << "VB2.K7M2QX.12.SS4MURP3AX" << true;
    QTest::newRow("caps lock") << "vb2.k7m2qx.12.ss4murp3ax" << true;
    QTest::newRow("highest position") << "VB2.K7M2QX.2147483646.SS4MURP3AX" << true;
    QTest::newRow("position zero") << "VB2.K7M2QX.0.SS4MURP3AX" << false;
    // This is more than a 32-bit integer holds; it has to be refused and not wrapped round to some
    // other record.
    QTest::newRow("position too large") << "VB2.K7M2QX.99999999999.SS4MURP3AX" << false;
    // Qt's own conversion to a number accepts a leading plus sign, so it is not enough to check
    // that the part converts.
    QTest::newRow("signed position") << "VB2.K7M2QX.+12.SS4MURP3AX" << false;
    QTest::newRow("short code") << "VB2.K7M2QX.12.SS4MURP3A" << false;
    QTest::newRow("identifier with O") << "VB2.K7M2QO.12.SS4MURP3AX" << false;
    QTest::newRow("a part more") << "VB2.K7M2QX.12.SS4MURP3AX.1" << false;
    QTest::newRow("old form") << "VELMORA1|Mensa|12|101|SS4MURP3AX" << false;
}

void TestCodice::shortQrText()
{
    QFETCH(QString, testo);
    QFETCH(bool, letto);
    CodiceVerifica::DatiQr q;
    QCOMPARE(CodiceVerifica::leggiQr(testo, &q), letto);
    if (!letto)
        return;
    QCOMPARE(q.identificativo, QStringLiteral("K7M2QX"));
    // Writing the parts again gives back the printed text. For the row "caps lock" that is the
    // upper-case form, so reading also puts the letters in order.
    QCOMPARE(CodiceVerifica::testoQr(q.identificativo, q.posizione, q.codice), testo.toUpper());
    const LetturaScansione l = Scansione::leggi(testo);
    QCOMPARE(l.tipo, LetturaScansione::Tipo::Qr);
    QCOMPARE(l.identificativo, q.identificativo);
    QCOMPARE(l.posizione, q.posizione);
    // Upper case letters, digits and dots: the QR code's alphanumeric mode.
    for (QChar c : CodiceVerifica::testoQr(q.identificativo, 2147483646, q.codice))
        QVERIFY(QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ .").contains(c));
    // With a position of ten digits the text has 4 + 6 + 1 + 10 + 1 + 10 = 32 characters: prefix
    // with its dot, identifier, dot, position, dot, code.
    QVERIFY(CodiceVerifica::testoQr(q.identificativo, 2147483646, q.codice).size() <= 38);
}

void TestCodice::scannedText_data()
{
    using T = LetturaScansione::Tipo;
    QTest::addColumn<QString>("testo");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("codice");
    QTest::newRow("blank") << " \t " << int(T::Vuota) << "" << "";
    QTest::newRow("typed") << "112 ABCDE-FGHJK" << int(T::Digitata) << "112" << "ABCDEFGHJK";
    // A blank may belong to the number or to the code. The words at the end that together make ten
    // characters are the code, here abcde and fghjk, and what stands before them is the number,
    // which keeps its inner blank.
    QTest::newRow("typed, lower case, blank for the hyphen") << "  A 17   abcde fghjk" << int(T::Digitata)
                                                              << "A 17" << "ABCDEFGHJK";
    QTest::newRow("blank for the hyphen") << "5 C7GXH 4ABCD" << int(T::Digitata) << "5" << "C7GXH4ABCD";
    QTest::newRow("blanks around the hyphen") << "5  C7GXH - 4ABCD " << int(T::Digitata) << "5"
                                              << "C7GXH4ABCD";
    QTest::newRow("code in three pieces") << "B 12 C7G XH4 ABCD" << int(T::Digitata) << "B 12" << "C7GXH4ABCD";
    // The last word is a whole code by itself, so the C7GXH before it stays with the number
    // although it could be half a code.
    QTest::newRow("number ending in a word, whole code") << "5 C7GXH C7GXH-4ABCD" << int(T::Digitata)
                                                         << "5 C7GXH" << "C7GXH4ABCD";
    // C7GXH and 4ABC make nine characters and not ten, so they are not joined and only the last
    // word is taken as the code.
    QTest::newRow("short code: the last word") << "101 C7GXH 4ABC" << int(T::Digitata) << "101 C7GXH" << "4ABC";
    // Joined, the two words would make a code of ten characters but leave no number, so the first
    // is taken as the number.
    QTest::newRow("halves with nothing before") << "C7GXH 4ABCD" << int(T::Digitata) << "C7GXH" << "4ABCD";
    QTest::newRow("number alone") << "112" << int(T::NonValida) << "" << "";
    QTest::newRow("control character") << QStringLiteral("112\u0007 ABCDEFGHJK") << int(T::NonValida) << "" << "";
    QTest::newRow("C1 control") << QStringLiteral("112 ABCDE\u0085FGHJK") << int(T::NonValida) << "" << "";
    // The sevens alone are one over the limit, before the code is added.
    QTest::newRow("too long") << QString(Scansione::kLunghezzaMassima + 1, QLatin1Char('7')) + " ABCDEFGHJK"
                              << int(T::NonValida) << "" << "";
    QTest::newRow("link") << "https://example.com/pay?id=7" << int(T::AltroProgramma) << "" << "";
    QTest::newRow("another program's fields") << "WIFI:S:Bar;T:WPA;P:x|y;;" << int(T::AltroProgramma) << "" << "";
    QTest::newRow("json") << "{\"id\": 7}" << int(T::AltroProgramma) << "" << "";
    // A text with the voucher prefix is a malformed voucher, NonValida, and not another program's
    // code. These rows have a position that is no number, a missing field, a position below 1 and
    // an accent that was not encoded.
    QTest::newRow("our prefix, wrong shape") << "VELMORA1|Mensa|x|1|ABCDEFGHJK" << int(T::NonValida) << "" << "";
    QTest::newRow("our prefix, too few fields") << "VELMORA1|Mensa|3|1" << int(T::NonValida) << "" << "";
    QTest::newRow("our prefix, position 0") << "VELMORA1|Mensa|0|1|ABCDEFGHJK" << int(T::NonValida) << "" << "";
    QTest::newRow("our prefix, raw accent") << QStringLiteral("VELMORA1|Citt\u00E0|3|1|ABCDEFGHJK")
                                           << int(T::NonValida) << "" << "";
}

void TestCodice::scannedText()
{
    QFETCH(QString, testo);
    QFETCH(int, tipo);
    QFETCH(QString, numero);
    QFETCH(QString, codice);
    const LetturaScansione l = Scansione::leggi(testo);
    QCOMPARE(int(l.tipo), tipo);
    // Number and code are compared for typed text only; in the other rows those two columns are
    // just empty fillers.
    if (l.tipo == LetturaScansione::Tipo::Digitata) {
        QCOMPARE(l.numero, numero);
        QCOMPARE(l.codice, codice);
    }
}

void TestCodice::qrTextRoundTrip_data()
{
    QTest::addColumn<QString>("archivio");
    QTest::addColumn<QString>("numero");
    QTest::newRow("plain") << "Mensa" << "112";
    // The name contains the field separator and a percent sign. The number contains %41, which
    // percent-decoding would turn into A if the sign were not encoded itself.
    QTest::newRow("separators and accents") << "Sede | Citt\u00E0 100%" << "N\u00B0 7|8 %41";
    QTest::newRow("blanks") << "Mensa aziendale" << "A 17";
}

// Covers the older QR text, which carries the names: what testoQr encodes, leggi has to give back
// unchanged, field by field.
void TestCodice::qrTextRoundTrip()
{
    QFETCH(QString, archivio);
    QFETCH(QString, numero);
    const QString testo = Scansione::testoQr(archivio, 1234567, numero, QStringLiteral("ABCDEFGHJK"));
    // Plain printable ASCII: what a scanner types on any keyboard layout.
    for (QChar c : testo)
        QVERIFY(c.unicode() >= 0x20 && c.unicode() < 0x7F);
    const LetturaScansione l = Scansione::leggi(testo);
    QCOMPARE(int(l.tipo), int(LetturaScansione::Tipo::Qr));
    QCOMPARE(l.archivio, archivio);
    QCOMPARE(l.posizione, 1234567);
    QCOMPARE(l.numero, numero);
    QCOMPARE(l.codice, QStringLiteral("ABCDEFGHJK"));
}

// The seven records take positions 1 to 7 in the order of the list. A lookup ignores blanks around
// the stored number and the case of its letters, and gives the positions of repeated numbers in
// ascending order.
void TestCodice::indexFindsNumbers()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.eur"));
    ArchivioFile a(path);
    a.apri();
    const QStringList numeri = {"101", " 102 ", "abc-7", "101", "", "ABC-7", "N\u00B0 9"};
    for (const QString &n : numeri) {
        TScheda s;
        s[TScheda::Numero] = n;
        a.accodaScheda(s);
    }
    IndiceNumeri indice;
    QVERIFY(indice.costruisci(a));
    a.chiudi();
    // The record without a number is counted as well: the count is of records, so that it stays in
    // step with the positions.
    QCOMPARE(indice.schede(), numeri.size());
    QCOMPARE(indice.posizioni(QStringLiteral("101")), QVector<int>({1, 4}));
    QCOMPARE(indice.posizioni(QStringLiteral("102")), QVector<int>({2}));
    QCOMPARE(indice.posizioni(QStringLiteral("ABC-7")), QVector<int>({3, 6}));
    QCOMPARE(indice.posizioni(QStringLiteral("N\u00B0 9")), QVector<int>({7}));
    // 1010 is longer than the stored 101 and 10 is its beginning; only whole numbers may match.
    QVERIFY(indice.posizioni(QStringLiteral("1010")).isEmpty());
    QVERIFY(indice.posizioni(QStringLiteral("10")).isEmpty());
}

// The index is a snapshot: it does not follow the archive by itself, and a build that was stopped
// leaves nothing to look up. aggiorna brings in the records appended since the build.
void TestCodice::indexSeesAppendedRecords()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("A.eur"));
    ArchivioFile a(path);
    a.apri();
    TScheda s;
    for (int i = 1; i <= 5000; ++i) {
        s[TScheda::Numero] = QString::number(i);
        a.accodaScheda(s);
    }
    IndiceNumeri indice;
    bool fermato = false;
    // The callback returns false as soon as some records have been read, which must stop the build
    // and make it return false. fermato shows that the stop came from here and not from a failure
    // before the first record.
    QVERIFY(!indice.costruisci(a, [&](int letti, int) { fermato = letti > 0; return !fermato; }));
    QVERIFY(fermato);
    QVERIFY(indice.posizioni(QStringLiteral("1")).isEmpty());
    QVERIFY(indice.costruisci(a));
    s[TScheda::Numero] = QStringLiteral("3");
    a.accodaScheda(s);
    s[TScheda::Numero] = QStringLiteral("nuovo");
    a.accodaScheda(s);
    // Record 5001 already holds a second 3, but the index still answers from the time it was
    // built.
    QCOMPARE(indice.posizioni(QStringLiteral("3")), QVector<int>({3}));
    indice.aggiorna(a);
    a.chiudi();
    QCOMPARE(indice.posizioni(QStringLiteral("3")), QVector<int>({3, 5001}));
    QCOMPARE(indice.posizioni(QStringLiteral("nuovo")), QVector<int>({5002}));
    QCOMPARE(indice.posizioni(QStringLiteral("4999")), QVector<int>({4999}));
}

// The header is written once, with the first line, and later lines are appended. The number A;"3"
// contains the separator and quotes, so its cell is put in quotes and each quote inside is
// doubled.
void TestCodice::logAppendsLines()
{
    TempProgramFolder folder;
    const QDateTime quando(QDate(2026, 3, 9), QTime(8, 5, 7));
    RegistroIncassi::registra(QStringLiteral("Mensa"), quando, 12, QStringLiteral("112"), QStringLiteral("7,50"));
    RegistroIncassi::registra(QStringLiteral("Mensa"), quando.addSecs(60), 3, QStringLiteral("A;\"3\""),
                              QStringLiteral("5,29"));
    QCOMPARE(RegistroIncassi::percorso(QStringLiteral("Mensa")), folder.file(QStringLiteral("Mensa_Incassi.csv")));
    QCOMPARE(QString::fromUtf8(SchedeProva::contenuto(folder.file(QStringLiteral("Mensa_Incassi.csv")))),
             QStringLiteral("Data;Ora;Posizione;Numero;Valore\r\n"
                            "09/03/2026;08:05:07;12;112;7,50\r\n"
                            "09/03/2026;08:06:07;3;\"A;\"\"3\"\"\";5,29\r\n"));
}

void TestCodice::logReadsBackWhatItWrote_data()
{
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("valore");
    QTest::addColumn<QString>("cellaNumero");  // as written
    QTest::newRow("plain") << "112" << "7,50" << "112";
    QTest::newRow("separator and quotes") << "A;\"3\"" << "5,29" << "\"A;\"\"3\"\"\"";
    // A cell that begins like a formula gets an apostrophe in front and is put in quotes, so that
    // a spreadsheet takes it as text.
    QTest::newRow("equals") << "=HYPERLINK(\"x\")" << "1" << "\"'=HYPERLINK(\"\"x\"\")\"";
    QTest::newRow("plus") << "+39 333" << "1" << "\"'+39 333\"";
    QTest::newRow("minus value") << "7" << "-5" << "7";
    QTest::newRow("at") << "@SUM(1;2)" << "1" << "\"'@SUM(1;2)\"";
    // A number that begins with an apostrophe of its own gets a second one. Otherwise the reader
    // would take the first for the guard and give back =x here and 7 in the next row.
    QTest::newRow("apostrophe and equals") << "'=x" << "1" << "\"''=x\"";
    QTest::newRow("apostrophe alone") << "'7" << "1" << "\"''7\"";
    // An equals sign further inside starts no formula, so this number is written as it is.
    QTest::newRow("equals inside") << "7=8" << "+1" << "7=8";
}

// Whatever a number or value holds, the log's reader gives it back.
void TestCodice::logReadsBackWhatItWrote()
{
    QFETCH(QString, numero);
    QFETCH(QString, valore);
    QFETCH(QString, cellaNumero);
    TempProgramFolder folder;
    const QDateTime quando(QDate(2026, 3, 9), QTime(8, 5, 7));
    RegistroIncassi::registra(QStringLiteral("Mensa"), quando, 12, numero, valore);
    const QString riga = RegistroIncassi::riga(quando, 12, numero, valore);
    // Only the number's cell is compared as written; that of the value is checked by reading it
    // back.
    QVERIFY2(riga.startsWith(QStringLiteral("09/03/2026;08:05:07;12;") + cellaNumero + QLatin1Char(';')),
             qPrintable(riga));
    const QList<RegistroIncassi::Voce> voci = RegistroIncassi::leggi(QStringLiteral("Mensa"));
    QCOMPARE(voci.size(), 1);
    QCOMPARE(voci[0].data, quando.date());
    QCOMPARE(voci[0].ora, quando.time());
    QCOMPARE(voci[0].posizione, 12);
    QCOMPARE(voci[0].numero, numero);
    QCOMPARE(voci[0].valore, valore);
    // Position and number count together: the same number at position 13 is not a paid voucher.
    QVERIFY(RegistroIncassi::pagato(voci, 12, numero));
    QVERIFY(!RegistroIncassi::pagato(voci, 13, numero));
}

// The log opened by a real spreadsheet (Gnumeric's ssconvert): cells that
// start like a formula show as written, none is computed.
void TestCodice::logCellsNeverRunInASpreadsheet()
{
    TempProgramFolder folder;
    const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
    // Without the tool the test fails instead of being skipped, so a run cannot pass with this
    // check left out.
    QVERIFY2(!ssconvert.isEmpty(), "ssconvert (Debian package gnumeric) is needed to open the log as a spreadsheet");
    const QDateTime quando(QDate(2026, 3, 9), QTime(8, 5, 7));
    // If one of these were computed, =2+3 would come out as 5. The last begins with an apostrophe
    // of its own, which must still show.
    const QStringList numeri{"=2+3", "+2+3", "-2-3", "=SUM(2;3)", "'=2+3"};
    for (int i = 0; i < numeri.size(); ++i)
        RegistroIncassi::registra(QStringLiteral("Mensa"), quando, i + 1, numeri[i], QStringLiteral("=4*5"));
    const QString uscita = folder.file(QStringLiteral("foglio.txt"));
    QProcess p;
    // Some numbers contain the semicolon that separates the log's cells, so the export uses a bar
    // instead: no cell contains one, and the lines can simply be split at it.
    p.start(ssconvert, {QStringLiteral("--import-type=Gnumeric_stf:stf_csvtab"),
                        QStringLiteral("-O"), QStringLiteral("separator=| format=raw"),
                        RegistroIncassi::percorso(QStringLiteral("Mensa")), uscita});
    QVERIFY(p.waitForFinished(120000));
    QVERIFY2(p.exitCode() == 0 && QFile::exists(uscita), p.readAllStandardError().constData());
    const QStringList righe = QString::fromUtf8(SchedeProva::contenuto(uscita))
                                  .remove(QLatin1Char('\r'))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // There is one line more than there are numbers, for the header, hence the i + 1 below.
    QCOMPARE(righe.size(), numeri.size() + 1);
    for (int i = 0; i < numeri.size(); ++i) {
        const QStringList celle = righe[i + 1].split(QLatin1Char('|'));
        QCOMPARE(celle.size(), 5);
        // Counting from 0, cell 3 is Numero and cell 4 Valore. Both must show the original text,
        // without the apostrophe that guards it in the file.
        QCOMPARE(celle[3], numeri[i]);
        QCOMPARE(celle[4], QStringLiteral("=4*5"));
    }
}

// A log written before cells were guarded, a damaged last line and stray
// lines: every whole cashing line reads as it was meant.
void TestCodice::olderLogStillReads()
{
    TempProgramFolder folder;
    QFile f(RegistroIncassi::percorso(QStringLiteral("Mensa")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The lines for positions 12, 3, 4 and 5 count. The header, the blank line, the note and the
    // last line, cut off inside the time, give no entry and do not stop the others from being
    // read.
    f.write("Data;Ora;Posizione;Numero;Valore\r\n"
            "09/03/2026;08:05:07;12;112;7,50\r\n"
            "09/03/2026;08:06:07;3;\"A;\"\"3\"\"\";5,29\r\n"
            "09/03/2026;08:07:00;4;-7;-5\r\n"
            "\r\n"
            "note a mano\r\n"
            "10/03/2026;09:00:00;5;\"'x;y\";1\r\n"
            "10/03/2026;09:0");
    f.close();
    const QList<RegistroIncassi::Voce> voci = RegistroIncassi::leggi(QStringLiteral("Mensa"));
    QCOMPARE(voci.size(), 4);
    QCOMPARE(voci[0].posizione, 12);
    QCOMPARE(voci[0].numero, QStringLiteral("112"));
    QCOMPARE(voci[1].numero, QStringLiteral("A;\"3\""));
    QCOMPARE(voci[1].valore, QStringLiteral("5,29"));
    QCOMPARE(voci[2].numero, QStringLiteral("-7"));
    QCOMPARE(voci[2].valore, QStringLiteral("-5"));
    // The apostrophe is followed by x, neither a formula sign nor another apostrophe, so it
    // belongs to the number and is not removed as a guard.
    QCOMPARE(voci[3].numero, QStringLiteral("'x;y"));
    // The log has a capital A: numbers are matched whatever the case of their letters.
    QVERIFY(RegistroIncassi::pagato(voci, 3, QStringLiteral("a;\"3\"")));
    // An archive without a log file gives an empty list and no error.
    QVERIFY(RegistroIncassi::leggi(QStringLiteral("Altro")).isEmpty());
}

// A full disk (here a file-size limit) while a line is appended: the log
// keeps its whole lines and nothing of the new one, and the caller is told.
void TestCodice::logNeverEndsInHalfALine()
{
    TempProgramFolder folder;
    const QDateTime quando(QDate(2026, 3, 9), QTime(8, 5, 7));
    RegistroIncassi::registra(QStringLiteral("Mensa"), quando, 1, QStringLiteral("1"), QStringLiteral("7,50"));
    const QByteArray prima = SchedeProva::contenuto(RegistroIncassi::percorso(QStringLiteral("Mensa")));
    bool failed = false;
    {
        // The new line needs 30 bytes and only 10 fit, so a plain append would leave a lone
        // 09/03/2026 at the end of the log. The limit belongs to this block and is gone when the
        // log is read back.
        FileSizeLimit limit(prima.size() + 10);
        try {
            RegistroIncassi::registra(QStringLiteral("Mensa"), quando, 2, QStringLiteral("2"),
                                      QStringLiteral("7,50"));
        } catch (const IoError &) {
            failed = true;
        }
    }
    QVERIFY(failed);
    QCOMPARE(SchedeProva::contenuto(RegistroIncassi::percorso(QStringLiteral("Mensa"))), prima);
}

void TestCodice::valueAsCents_data()
{
    // -1 stands for a text that is not an amount. Negative values are not readable ones, so it
    // cannot be mistaken for an amount, and 0 stays a true value.
    QTest::addColumn<QString>("testo");
    QTest::addColumn<qint64>("centesimi");
    QTest::newRow("comma") << "1234,50" << qint64(123450);
    QTest::newRow("grouped") << "1.234,5" << qint64(123450);
    QTest::newRow("point") << "7.5" << qint64(750);
    QTest::newRow("whole") << "12" << qint64(1200);
    QTest::newRow("blank") << "  " << qint64(-1);
    QTest::newRow("words") << "sette" << qint64(-1);
    // 7,505 is 750.5 cents; the half goes up, to 751.
    QTest::newRow("three decimals round") << "7,505" << qint64(751);
    // The shared table has 0 for its unreadable texts, which becomes -1 here to keep them apart
    // from a real zero.
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << (c.leggibile ? c.centesimi : qint64(-1));
}

void TestCodice::valueAsCents()
{
    QFETCH(QString, testo);
    QFETCH(qint64, centesimi);
    const auto letto = centesimiDelValore(testo);
    QCOMPARE(letto ? *letto : qint64(-1), centesimi);
    // What the cashing window says of the voucher it cashed.
    TScheda scheda;
    scheda[TScheda::Numero] = QStringLiteral("5");
    scheda[TScheda::Valore] = testo;
    // A readable value appears in one uniform euro form however it was typed. An unreadable one
    // appears as stored, without the blanks around it, so the message never makes up an amount.
    const QString valore = centesimi >= 0 ? Importo::daCentesimi(centesimi).testoEuro() : testo.trimmed();
    QCOMPARE(CassaBuoni::messaggio(CassaBuoni::Esito::Incassato, scheda),
             QStringLiteral("Buono pasto n. 5 incassato (%1).").arg(valore));
}

// This main creates a QCoreApplication and no graphical one, so the tests need no display.
// applicationDirPath, used to find the helper program, depends on that object.
QTEST_GUILESS_MAIN(TestCodice)
#include "tst_codice.moc"
