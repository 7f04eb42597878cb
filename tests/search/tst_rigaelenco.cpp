#include "text/Cp1252.h"
#include "archive/ArchivioFile.h"
#include "platform/Errors.h"
#include "text/TextRules.h"
#include "search/ElencoSchede.h"
#include "search/FiltriRicerca.h"
#include "search/RigaElenco.h"
#include "search/RigheArchivio.h"
#include "support/SchedeProva.h"
#include "support/TempProgramFolder.h"
#include "support/ValoriMemorizzati.h"
#include "tests/search/SearchFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <numeric>
#include <QTest>

using SearchFixture::Voucher;

namespace {

// Lines given outright, at positions 1, 2, ...
class RigheDate : public FonteRighe
{
public:
    explicit RigheDate(QStringList lines) : m_lines(std::move(lines)) {}
    QString riga(int posizione) override { return m_lines.value(posizione - 1); }

private:
    QStringList m_lines;
};

void mostra(ElencoModel &model, const QStringList &lines)
{
    VociElenco voci;
    for (int i = 0; i < lines.size(); ++i)
        voci.aggiungi(lines.at(i), i + 1);
    model.setVoci(std::move(voci), std::make_shared<RigheDate>(lines));
}

}

class TestRigaElenco : public QObject
{
    Q_OBJECT
private slots:
    void riga_data();
    void riga();
    void valoreComeLoContaIlTotale_data();
    void valoreComeLoContaIlTotale();
    void colonne_data();
    void colonne();
    void ordine_data();
    void ordine();
    void ordineListaLunga_data();
    void ordineListaLunga();
    void chiaveComeRiga();
    void chiaveDaRecord_data();
    void chiaveDaRecord();
    void rigaMostrata_data();
    void rigaMostrata();
    void trova_data();
    void trova();
    void trovaListaVuota();
    void trovaListaLunga();
    void filtri_data();
    void filtri();
    void leggiVoci();
    void leggiVociFallita();
    void archivioCambiato_data();
    void archivioCambiato();
};

void TestRigaElenco::riga_data()
{
    QTest::addColumn<Voucher>("voucher");
    QTest::addColumn<QString>("expected");

    QTest::newRow("example of eight-letter name")
        << Voucher{"Rossi Al", "3331234567", "12", "01/03/2024", "31/03/2024", "Mensa Su", "7,50", "No"}
        << QString::fromUtf8("Rossi Al                    Cel. 3331234567      Buono n. 12          "
                             "Dal: 01/03/2024  Al: 31/03/2024  Per: Mensa Su                    Valore: € 7,50");
    QTest::newRow("all fields empty")
        << Voucher{}
        << QString::fromUtf8("                            Cel.                 Buono n.             Dal: "
                             "            Al:             Per:                             Valore: € ");
    QTest::newRow("fields trimmed of spaces and control characters")
        << Voucher{" \tBianchi Anna\r\n", " 347 ", "\t9", "01/01/2025", "31/12/2025 ", " Bar Sport", "  10,00 "}
        << QString::fromUtf8("Bianchi Anna                Cel. 347             Buono n. 9           "
                             "Dal: 01/01/2025  Al: 31/12/2025  Per: Bar Sport                   Valore: € 10,00");
    QTest::newRow("long name, mobile and number are cut; value is not")
        << Voucher{"Abcdefghijklmnopqrstuvwxyz1234", "123456789012345", "ABCDEFGHIJKL", "01/02/2024",
                   "28/02/2024", "Beneficiario con un nome lunghissimo", "1234567,89"}
        << QString::fromUtf8("Abcdefghijklmnopqrstuvwxyz  Cel. 12345678901234  Buono n. ABCDEFGHIJ  "
                             "Dal: 01/02/2024  Al: 28/02/2024  Per: Beneficiario con un nome l  Valore: € 1234567,89");
    // The longest line a record gives: every field at the most it can store,
    // the value more digits than any amount has.
    QTest::newRow("every field full")
        << Voucher{"DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD", "777777777777777",
                   "NNNNNNNNNNNNNNNNNNNN", "01/01/2025 ieri", "31/12/2025 oggi",
                   "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB",
                   "99999999999999999999999999999999999999999999999999"}
        << QString::fromUtf8("DDDDDDDDDDDDDDDDDDDDDDDDDD  Cel. 77777777777777  Buono n. NNNNNNNNNN  "
                             "Dal: 01/01/2025  Al: 31/12/2025  Per: BBBBBBBBBBBBBBBBBBBBBBBBBB  Valore: € "
                             "non leggibile: 99999999999999999999999999999999999999999999999999");
    QTest::newRow("accents, euro sign and Windows-1252 quotes")
        << Voucher{"Nicol\u00F2 D\u2019Amico", "", "\u20AC12", "", "", "Caff\u00E8 \u201CLa Perla\u201D", "\u20AC 7,50"}
        << QString::fromUtf8("Nicolò D’Amico              Cel.                 Buono n. €12         "
                             "Dal:             Al:             Per: Caffè “La Perla”            Valore: € non leggibile: € 7,50");
}

void TestRigaElenco::riga()
{
    QFETCH(Voucher, voucher);
    QFETCH(QString, expected);
    const TScheda scheda = SearchFixture::scheda(voucher);
    QCOMPARE(RigaElenco(scheda), expected);
    // The list windows build the line straight from the stored record.
    QCOMPARE(RigaElencoDaRecord(scheda.encode().constData()), expected);
}

// Column by column, with the positions of the layout table.
void TestRigaElenco::valoreComeLoContaIlTotale_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<bool>("leggibile");
    QTest::addColumn<qint64>("centesimi");
    for (const ValoriMemorizzati::Caso &c : ValoriMemorizzati::casi())
        QTest::newRow(c.nome) << c.testo << c.leggibile << c.centesimi;
}

// The value a line shows is the amount the totals count for it, written so
// that a person reads that amount (full stops only between thousands, the
// comma before the cents); a value the totals cannot count says so. The
// record keeps its text.
void TestRigaElenco::valoreComeLoContaIlTotale()
{
    QFETCH(QString, testo);
    QFETCH(bool, leggibile);
    QFETCH(qint64, centesimi);
    const TScheda scheda = SchedeProva::scheda({{TScheda::Numero, QStringLiteral("5")}, {TScheda::Valore, testo}});
    const QString riga = RigaElenco(scheda);
    QCOMPARE(RigaElencoDaRecord(scheda.encode().constData()), riga);
    QCOMPARE(riga.left(kInizioValoreRiga - int(kEtichettaValore.size())),
             RigaElenco(SchedeProva::scheda({{TScheda::Numero, QStringLiteral("5")}})).left(kLarghezzaColonne));
    QCOMPARE(riga.mid(kLarghezzaColonne, kEtichettaValore.size()), kEtichettaValore.toString());
    const QString mostrato = riga.mid(kInizioValoreRiga);
    const QString conservato = TextRules::trimmed(testo);
    if (!leggibile) {
        if (conservato.isEmpty())
            QCOMPARE(mostrato, QString());
        else
            QCOMPARE(mostrato, QStringLiteral("non leggibile: ") + conservato);
        return;
    }
    static const QRegularExpression importo(QStringLiteral("^(\\d{1,3}(\\.\\d{3})*|\\d+),(\\d\\d)$"));
    const QRegularExpressionMatch m = importo.match(mostrato);
    QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("shown \"%1\"").arg(mostrato)));
    const qint64 letto = m.captured(1).remove(QLatin1Char('.')).toLongLong() * 100 + m.captured(3).toLongLong();
    QVERIFY2(letto == centesimi, qPrintable(QStringLiteral("shown \"%1\" for %2 cents").arg(mostrato).arg(centesimi)));
    // What the record holds is not touched.
    QCOMPARE(TScheda::decode(scheda.encode().constData())[TScheda::Valore], scheda[TScheda::Valore]);
}

void TestRigaElenco::colonne_data()
{
    QTest::addColumn<Voucher>("voucher");
    QTest::addColumn<int>("length");

    QTest::newRow("empty") << Voucher{} << 146;
    QTest::newRow("30-char name") << Voucher{QString(30, QLatin1Char('N'))} << 146;
    QTest::newRow("15-digit mobile") << Voucher{{}, "393401234567890"} << 146;
    QTest::newRow("value 7,50") << Voucher{{}, {}, {}, {}, {}, {}, "7,50"} << 150;
}

void TestRigaElenco::colonne()
{
    QFETCH(Voucher, voucher);
    QFETCH(int, length);
    const QString line = RigaElenco(SearchFixture::scheda(voucher));
    QCOMPARE(line.size(), length);
    QCOMPARE(line.mid(26, 7), QStringLiteral("  Cel. "));
    QCOMPARE(line.mid(47, 11), QStringLiteral("  Buono n. "));
    QCOMPARE(line.mid(68, 7), QStringLiteral("  Dal: "));
    QCOMPARE(line.mid(85, 6), QStringLiteral("  Al: "));
    QCOMPARE(line.mid(101, 7), QStringLiteral("  Per: "));
    QCOMPARE(line.mid(134, 12), QString::fromUtf8("  Valore: \u20AC "));
    QCOMPARE(line.left(26), (voucher.dipendente + QString(26, QLatin1Char(' '))).left(26));
    QCOMPARE(line.mid(33, 14), (voucher.cellulare + QString(14, QLatin1Char(' '))).left(14));
    QCOMPARE(line.mid(146), voucher.valore);
}

// Lines in the order of the comparison; equal lines keep file order.
void TestRigaElenco::ordine_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("expectedPositions");

    QTest::newRow("case is ignored, equal lines keep file order")
        << QStringList{"ROSSI", "rossi", "Rossi"} << QList<int>{1, 2, 3};
    QTest::newRow("space before letter")
        << QStringList{"Rossi Anna", "Ross Anna"} << QList<int>{2, 1};
    QTest::newRow("prefix first")
        << QStringList{"Rossini", "Rossi"} << QList<int>{2, 1};
    QTest::newRow("accented letter after Z, underscore after letters")
        << QStringList{QString::fromUtf8("\u00C0ngelo"), "Zeno", "_x", "angelo"} << QList<int>{4, 2, 3, 1};
    QTest::newRow("digits before letters")
        << QStringList{"b", "A", "9"} << QList<int>{3, 2, 1};
    // Lines alike in their first 48 characters are told apart further on.
    const QString alike = QStringLiteral("Rossi Mario                 Cel. 3331234567    B");
    QTest::newRow("alike at the start, told apart after")
        << QStringList{alike + "uono n. 9", alike + "uono n. 10", alike + "UONO N. 1"} << QList<int>{3, 2, 1};
    QTest::newRow("alike at the start, equal in full keep file order")
        << QStringList{alike + "uono Z", alike + "UONO a", alike + "uono A", alike + "uono a"}
        << QList<int>{2, 3, 4, 1};
    QTest::newRow("a run of alike lines among others")
        << QStringList{"Zeno", alike + "x", "Anna", alike + "X", alike + "w"} << QList<int>{3, 5, 2, 4, 1};
    // Enough equal lines that a sort which does not keep order (a plain
    // std::sort past its small-range insertion sort) moves them about.
    QStringList equal;
    QList<int> fileOrder;
    for (int i = 1; i <= 64; ++i) {
        equal << alike + (i % 3 == 0 ? "UONO a" : i % 3 == 1 ? "uono A" : "Uono a");
        fileOrder << i;
    }
    QTest::newRow("many lines equal in full keep file order") << equal << fileOrder;
    QStringList shortEqual;
    for (int i = 1; i <= 64; ++i)
        shortEqual << (i % 2 ? "Rossi" : "ROSSI");
    QTest::newRow("many short equal lines keep file order") << shortEqual << fileOrder;
}

void TestRigaElenco::ordine()
{
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, expectedPositions);
    ElencoModel model;
    mostra(model, lines);
    QList<int> positions;
    for (int row = 0; row < model.count(); ++row)
        positions.append(model.posizione(row));
    QCOMPARE(positions, expectedPositions);
}

namespace {

// The same numbers below n every run, from seed.
class Caso
{
public:
    explicit Caso(quint32 seme) : m_seme(seme) {}
    int operator()(int n)
    {
        m_seme = m_seme * 1664525u + 1013904223u;
        return int((m_seme >> 8) % quint32(n));
    }

private:
    quint32 m_seme;
};

}

// Long lists, sorted as the lines themselves sort: file order among equal
// lines.
void TestRigaElenco::ordineListaLunga_data()
{
    QTest::addColumn<QStringList>("lines");
    // A long list is sorted in groups by its characters before the groups
    // are sorted outright. Lines from a small alphabet, so that groups are
    // large and long runs of characters are shared; some alike past 48
    // characters.
    {
        const QString alfabeto = QStringLiteral("aAbB \u00E0\u00C0\u20AC\u0081\u2013zZ9_");
        const QString quasi = QStringLiteral("Rossi Mario                 Cel. 3331234567     ");
        QStringList lines;
        Caso caso(12345);
        for (int i = 0; i < 20000; ++i) {
            QString line = caso(4) == 0 ? quasi : QString();
            const int length = caso(12);
            for (int c = 0; c < length; ++c)
                line += alfabeto.at(caso(caso(3) == 0 ? int(alfabeto.size()) : 4));
            lines << line;
        }
        QTest::newRow("sorted in groups") << lines;
    }
    // A line is sorted by the start it shares with other lines (its first 32
    // characters, held once), the next 8 characters held with it, and past
    // those by its whole line. Lines alike up to around each of those edges,
    // then told apart by a small alphabet (cases, a character outside the code
    // page, blanks, a line ending there).
    const QString alfabeto = QStringLiteral("aAbB \u00E0\u00C0\u2013\u0100");
    const QString base = QStringLiteral("Rossi Mario                 Cel. 3331234567     Buono n. 1");
    for (int comuni : {0, 1, 31, 32, 33, 39, 40, 41, 47, 48, 60}) {
        QStringList lines;
        Caso caso(777u + quint32(comuni));
        for (int i = 0; i < 3000; ++i) {
            QString line = base.left(comuni);
            const int length = caso(10);
            for (int c = 0; c < length; ++c)
                line += alfabeto.at(caso(int(alfabeto.size())));
            lines << line;
        }
        QTest::newRow(qPrintable(QStringLiteral("alike in %1 characters").arg(comuni))) << lines;
    }
}

void TestRigaElenco::ordineListaLunga()
{
    QFETCH(QStringList, lines);
    ElencoModel model;
    mostra(model, lines);
    QList<int> attese(lines.size());
    std::iota(attese.begin(), attese.end(), 1);
    std::stable_sort(attese.begin(), attese.end(), [&lines](int a, int b) {
        return TextRules::lessSorted(lines.at(a - 1), lines.at(b - 1));
    });
    QList<int> positions;
    for (int row = 0; row < model.count(); ++row)
        positions.append(model.posizione(row));
    QCOMPARE(positions, attese);
}

namespace {

int confrontaChiavi(const ChiaveElenco &a, const ChiaveElenco &b)
{
    return std::memcmp(a.rango, b.rango, sizeof a.rango);
}

int segno(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

}

// The packed keys settle the order of most lines without the lines: they
// must order every pair as the lines order, and may only tie lines that
// are alike in their first 48 characters (or hold a character the code
// page lacks). Every character of the code page, in lines short and long,
// in either case, around characters outside the code page.
void TestRigaElenco::chiaveComeRiga()
{
    QList<QChar> caratteri;
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        caratteri.append(Cp1252::decode(&byte, 1).at(0));
    }
    const QList<QChar> fuori{QChar(0x0100), QChar(0x0153 + 1), QChar(0x2000), QChar(0x20AD), QChar(0xFFFD)};
    caratteri += fuori;
    const QString quasi = QStringLiteral("Rossi Mario                 Cel. 3331234567   ");
    QStringList righe{QString(), QStringLiteral("A"), QStringLiteral("a"), quasi, quasi + QLatin1Char('x'),
                      quasi + QStringLiteral("X") + QChar(0x2000)};
    for (const QChar c : caratteri) {
        righe << QString(c) << QStringLiteral("ab") + c << QStringLiteral("AB") + c + QStringLiteral("z")
              << QString(c) + QString(c) + QStringLiteral("0") << quasi + c << quasi + QStringLiteral("x") + c;
    }
    QList<ChiaveElenco> voci;
    QStringList inizi;
    QList<bool> dentro;
    for (const QString &r : righe) {
        voci.append(chiaveElenco(r));
        inizi.append(r.left(ChiaveElenco::kCaratteri));
        dentro.append(Cp1252::canEncodeAll(inizi.last()));
    }
    for (int i = 0; i < righe.size(); ++i) {
        for (int j = 0; j < righe.size(); ++j) {
            const int chiavi = segno(confrontaChiavi(voci.at(i), voci.at(j)));
            const int attese = segno(TextRules::compareSorted(righe.at(i), righe.at(j)));
            const bool pari = chiavi == 0
                              && (!dentro.at(i) || !dentro.at(j)
                                  || TextRules::compareSorted(inizi.at(i), inizi.at(j)) == 0);
            if (chiavi != attese && !pari)
                QFAIL(qPrintable(QStringLiteral("\"%1\" against \"%2\": keys %3, lines %4")
                                     .arg(righe.at(i), righe.at(j)).arg(chiavi).arg(attese)));
        }
    }
}

// The key read straight from a record's bytes is the key of its line. The
// fields are written as raw bytes: another program may have stored control
// characters, which the program itself never writes.
void TestRigaElenco::chiaveDaRecord_data()
{
    QTest::addColumn<QByteArray>("dipendente");
    QTest::addColumn<QByteArray>("cellulare");
    QByteArray tutti;
    for (int b = 0; b < 256; ++b)
        tutti += char(b);
    QTest::newRow("plain") << QByteArray("Rossi Mario") << QByteArray("333 1234567");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("trimmed, controls inside kept")
        << QByteArray(" \t\x01" "Bianchi\tAnna\r\n") << QByteArray(" 347\x7F\x00 ", 7);
    QTest::newRow("cut at the column") << QByteArray(40, 'z') << QByteArray(30, '9');
    QTest::newRow("accents and punctuation")
        << Cp1252::encode(QStringLiteral("Nicol\u00F2 \u00C0ngelo \u0152uvre \u201Cx\u201D"))
        << Cp1252::encode(QStringLiteral("\u20AC\u2013\u0081\u009D\u00FF"));
    for (int from = 0; from < 256; from += 26)
        QTest::newRow(qPrintable(QStringLiteral("bytes from %1").arg(from)))
            << tutti.mid(from, 26) << tutti.mid(from + 13, 14);
}

void TestRigaElenco::chiaveDaRecord()
{
    QFETCH(QByteArray, dipendente);
    QFETCH(QByteArray, cellulare);
    QByteArray record = SearchFixture::scheda(Voucher{{}, {}, "12", "01/03/2024"}).encode();
    for (const auto &[field, bytes] : {std::pair{int(TScheda::Dipendente), dipendente},
                                       std::pair{int(TScheda::Cellulare), cellulare}}) {
        char *slot = record.data() + TScheda::offset(field);
        slot[0] = char(bytes.size());
        std::memcpy(slot + 1, bytes.constData(), size_t(bytes.size()));
    }
    const QString riga = RigaElenco(TScheda::decode(record.constData()));
    QCOMPARE(RigaElencoDaRecord(record.constData()), riga);
    const ChiaveElenco daRecord = chiaveElencoDaRecord(record.constData());
    const ChiaveElenco daRiga = chiaveElenco(riga);
    QCOMPARE(confrontaChiavi(daRecord, daRiga), 0);
}

// Control characters stored by another program show as one blank each, so the
// columns after them stay in line; the line itself, which find, recall and
// the printed list use, keeps them.
void TestRigaElenco::rigaMostrata_data()
{
    QTest::addColumn<QString>("dipendente");
    QTest::addColumn<QString>("shown");
    QTest::newRow("tab") << QStringLiteral("Rossi\tMario") << QStringLiteral("Rossi Mario");
    QTest::newRow("line feed and carriage return") << QStringLiteral("Rossi\r\nMario") << QStringLiteral("Rossi  Mario");
    QTest::newRow("other controls") << QStringLiteral("A\x01" "B\x1F\x7F") << QStringLiteral("A B  ");
    QTest::newRow("plain text") << QStringLiteral("Rossi Mario") << QStringLiteral("Rossi Mario");
}

void TestRigaElenco::rigaMostrata()
{
    QFETCH(QString, dipendente);
    QFETCH(QString, shown);
    TScheda s;
    s[TScheda::Dipendente] = dipendente;
    s[TScheda::Cellulare] = QStringLiteral("3331234567");
    const QString riga = RigaElenco(s);
    ElencoModel model;
    mostra(model, {riga});
    const QString displayed = model.data(model.index(0), Qt::DisplayRole).toString();
    QCOMPARE(displayed.size(), riga.size());
    QCOMPARE(displayed.left(shown.size()), shown);
    QCOMPARE(displayed.indexOf(QStringLiteral("  Cel. 3331234567")), 26);
    QCOMPARE(model.riga(0), riga);
}

// A sequence of finds from a starting selection: each typed text and the
// row selected after it.
void TestRigaElenco::trova_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QList<int>>("expectedRows");

    QTest::newRow("same text walks through matches and around")
        << -1 << QStringList{"rossi", "rossi", "rossi", "rossi"} << QList<int>{0, 2, 4, 0};
    QTest::newRow("capitals find small letters") << -1 << QStringList{"VERDI"} << QList<int>{1};
    QTest::newRow("new text starts from the first line")
        << 3 << QStringList{"rossi", "verdi", "rossi"} << QList<int>{0, 1, 0};
    QTest::newRow("only the selected line matches, twice")
        << -1 << QStringList{"bianchi", "bianchi"} << QList<int>{3, 3};
    QTest::newRow("empty text with no selection selects the first")
        << -1 << QStringList{""} << QList<int>{0};
    QTest::newRow("empty text leaves the selection") << 2 << QStringList{"", ""} << QList<int>{2, 2};
    QTest::newRow("no match leaves the selection") << 3 << QStringList{"zeta"} << QList<int>{3};
    QTest::newRow("capital A-grave does not find small a-grave")
        << 1 << QStringList{QString::fromUtf8("N\u00C0DIA")} << QList<int>{1};
    QTest::newRow("small a-grave finds small a-grave")
        << 1 << QStringList{QString::fromUtf8("n\u00E0dia")} << QList<int>{5};
    QTest::newRow("typed text is not trimmed")
        << -1 << QStringList{"rossi ", "rossi ", "rossi "} << QList<int>{0, 4, 0};
}

void TestRigaElenco::trova()
{
    QFETCH(int, selected);
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, expectedRows);

    ElencoModel model;
    mostra(model, {"Anna Rossi      Roma", "Bruno Verdi     Rossano", "Carla Rossini   Napoli",
                   "Dario Bianchi   Milano", "Ernesto Rossi   Torino",
                   QString::fromUtf8("F n\u00E0dia       Bari")});
    QString ultima;
    QList<int> rows;
    for (const QString &t : typed) {
        selected = TrovaRiga(model, selected, t, ultima);
        rows.append(selected);
        QCOMPARE(ultima, TextRules::lowerAscii(t));
    }
    QCOMPARE(rows, expectedRows);
}

void TestRigaElenco::trovaListaVuota()
{
    ElencoModel model;
    QString ultima = QStringLiteral("prima");
    QCOMPARE(TrovaRiga(model, -1, QStringLiteral("rossi"), ultima), -1);
    QCOMPARE(ultima, QStringLiteral("prima"));
}

// On a long list the find reads the lines in file order once it has gone
// past the first few: the rows it selects are those of the sorted list.
void TestRigaElenco::trovaListaLunga()
{
    // File order is the reverse of the sorted order.
    QStringList lines;
    for (int i = 999; i >= 0; --i)
        lines.append(QStringLiteral("Riga %1%2").arg(i, 3, 10, QLatin1Char('0'))
                         .arg(i == 7 || i == 600 ? QStringLiteral(" trovami") : QString()));
    ElencoModel model;
    mostra(model, lines);
    QCOMPARE(model.riga(600), QStringLiteral("Riga 600 trovami"));
    QCOMPARE(model.posizione(600), 400);

    QString ultima;
    QList<int> rows;
    int selected = 700;
    for (const QString &t : QStringList{"TROVAMI", "trovami", "trovami", "riga 999", "nessuna"}) {
        selected = TrovaRiga(model, selected, t, ultima);
        rows.append(selected);
    }
    QCOMPARE(rows, (QList<int>{7, 600, 7, 999, 999}));
    const std::vector<bool> con = model.righeCon([](const QString &r) { return r.contains(QLatin1String("trovami")); });
    QCOMPARE(int(std::count(con.begin(), con.end(), true)), 2);
    QVERIFY(con[7] && con[600]);
}

void TestRigaElenco::filtri_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("matches");

    QTest::newRow("part of a name, any case") << int(TScheda::Dipendente) << "ross" << "ROSSINI Carlo" << true;
    QTest::newRow("trailing space, name ends there") << int(TScheda::Dipendente) << "rossi " << "Anna Rossi" << false;
    QTest::newRow("trailing space, space follows") << int(TScheda::Dipendente) << "rossi " << "Rossi Anna" << true;
    QTest::newRow("7,5 in 17,50") << int(TScheda::Valore) << "7,5" << "17,50" << true;
    QTest::newRow("accent case kept") << int(TScheda::Citta) << QString::fromUtf8("FORL\u00CC")
                                      << QString::fromUtf8("Forl\u00EC") << false;
    QTest::newRow("blank filter matches everything") << int(TScheda::Note) << " \t " << "" << true;
}

void TestRigaElenco::filtri()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QString, value);
    QFETCH(bool, matches);
    FiltriRicerca filtri;
    filtri.aggiungi(field, typed);
    QCOMPARE(filtri.attivi(), TextRules::isBlank(typed) ? 0 : 1);
    TScheda s;
    s[field] = value;
    QCOMPARE(filtri.corrisponde(s), matches);
}

void TestRigaElenco::leggiVoci()
{
    TempProgramFolder folder;
    QList<TScheda> records;
    // More than one read block, to cross a block edge.
    for (int i = 1; i <= 2500; ++i)
        records.append(SearchFixture::scheda(Voucher{QStringLiteral("Dip %1").arg(i), {}, QString::number(i)}));
    const QString path = SearchFixture::writeArchive(QStringLiteral("Blocchi"), records);
    ArchivioFile archivio(path);
    VociElenco voci;
    QList<int> reports;
    LeggiVoci(archivio, [](const TScheda &s) { return s[TScheda::Numero].toInt() % 7 == 0; }, voci,
              campo(TScheda::Numero),
              [&](int done, int total) {
                  reports.append(done);
                  return total == 2500;
              });
    QCOMPARE(voci.size(), 2500 / 7);
    QCOMPARE(voci.posizione(voci.size() - 1), 2499);
    // The model shows each record's own line, in the lines' order.
    ElencoModel model;
    model.setVoci(std::move(voci), std::make_shared<RigheArchivio>(archivio.lettura()));
    QCOMPARE(model.count(), 2500 / 7);
    for (int row = 0; row < model.count(); ++row) {
        QCOMPARE(model.riga(row), RigaElenco(records.at(model.posizione(row) - 1)));
        if (row > 0)
            QVERIFY(TextRules::compareSorted(model.riga(row - 1), model.riga(row)) < 0);
    }
    QCOMPARE(reports, (QList<int>{1000, 2000, 2500}));

    // Stopped after the second block: what was read stays.
    voci.clear();
    reports.clear();
    LeggiVoci(archivio, [](const TScheda &) { return true; }, voci, 0, [&](int done, int) {
        reports.append(done);
        return done < 2000;
    });
    QCOMPARE(reports, (QList<int>{1000, 2000}));
    QCOMPARE(voci.size(), 2000);
    QCOMPARE(voci.posizione(voci.size() - 1), 2000);
}

void TestRigaElenco::leggiVociFallita()
{
    TempProgramFolder folder;
    VociElenco voci;
    // A folder where the archive file should be.
    ArchivioFile archivio(folder.path());
    QVERIFY_THROWS_EXCEPTION(IoError, LeggiVoci(archivio, [](const TScheda &) { return true; }, voci));
    QVERIFY(voci.isEmpty());
}

// The list reads its lines from the archive as they are shown: a file cut
// short or emptied by another program meanwhile gives blank lines for the
// records gone, never a crash, and the lines still there are shown.
void TestRigaElenco::archivioCambiato_data()
{
    QTest::addColumn<int>("kept");
    QTest::newRow("cut short") << 10;
    QTest::newRow("cut inside a record") << -10;
    QTest::newRow("emptied") << 0;
}

void TestRigaElenco::archivioCambiato()
{
    QFETCH(int, kept);
    TempProgramFolder folder;
    QList<TScheda> records;
    for (int i = 1; i <= 100; ++i)
        records.append(SearchFixture::scheda(Voucher{QStringLiteral("Dip %1").arg(i, 3, 10, QLatin1Char('0')), {},
                                                     QString::number(i)}));
    const QString path = SearchFixture::writeArchive(QStringLiteral("Cambia"), records);
    ArchivioFile archivio(path);
    VociElenco voci;
    LeggiVoci(archivio, [](const TScheda &) { return true; }, voci);
    ElencoModel model;
    model.setVoci(std::move(voci), std::make_shared<RigheArchivio>(archivio.lettura()));
    QCOMPARE(model.count(), 100);

    // A negative count keeps that many records and half of the next.
    const qint64 size = qint64(qAbs(kept)) * TScheda::kSize + (kept < 0 ? TScheda::kSize / 2 : 0);
    QVERIFY(QFile::resize(path, size));
    const int whole = qAbs(kept);
    for (int row = 0; row < model.count(); ++row) {
        const int posizione = model.posizione(row);
        QCOMPARE(posizione, row + 1);
        const QString expected = posizione <= whole ? RigaElenco(records.at(posizione - 1)) : QString();
        QCOMPARE(model.riga(row), expected);
        QCOMPARE(model.data(model.index(row)).toString(), expected);
    }
    QCOMPARE(model.righe().size(), 100);
}

QTEST_MAIN(TestRigaElenco)
#include "tst_rigaelenco.moc"
