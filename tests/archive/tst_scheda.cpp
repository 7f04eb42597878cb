/*
 * Checks the fixed 1055-byte record: every field has a slot made of one length byte and its
 * capacity in text bytes, one byte per character. The tests start from the slot offsets, then go
 * through encode() and decode(), and through campo(), which reads one field straight from the
 * record's bytes. Each works on values in memory, with no file and no shared state, so their order
 * does not matter.
 */
#include "archive/Scheda.h"

#include <QTest>

class TestScheda : public QObject
{
    Q_OBJECT
private slots:
    void slotsLieEndToEnd()
    {
        int offset = 0;
        // Adds up capacity plus one length byte per field. Each offset must equal the running sum,
        // so slots neither overlap nor leave gaps.
        for (int f = 0; f < TScheda::FieldCount; ++f) {
            QCOMPARE(TScheda::offset(f), offset);
            offset += TScheda::capacity(f) + 1;
        }
        QCOMPARE(offset, TScheda::kSize);
        // The sum and kSize could change together unnoticed if a capacity changed; the literal
        // number catches that.
        QCOMPARE(TScheda::kSize, 1055);
    }

    void fieldBytes_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("slotStart");
        QTest::newRow("cashed") << int(TScheda::Incassato) << incassatoSi() << QByteArray("\x02\x53\xEC");
        QTest::newRow("uncashed") << int(TScheda::Incassato) << incassatoNo() << QByteArray("\x02\x4E\x6F");
        // The explicit length 1 is needed: without it the array would end at the NUL and be empty,
        // and the comparison would check nothing.
        QTest::newRow("empty") << int(TScheda::Note) << QString() << QByteArray("\x00", 1);
        // Five characters give length byte 5, with the euro sign as the single byte 0x80. The
        // literal is split because a hex escape would otherwise swallow the 7 that follows.
        QTest::newRow("euro value") << int(TScheda::Valore) << QStringLiteral("\u20AC7,50") << QByteArray("\x05\x80" "7,50");
        QTest::newRow("city accent") << int(TScheda::Citta) << QStringLiteral("Forl\u00EC") << QByteArray("\x05" "Forl\xEC");
    }
    void fieldBytes()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, slotStart);
        TScheda s;
        s[field] = text;
        const QByteArray record = s.encode();
        QCOMPARE(record.size(), 1055);
        // Only the length byte and the text are compared; the rest of the slot is not checked
        // here.
        QCOMPARE(record.mid(TScheda::offset(field), slotStart.size()), slotStart);
        QCOMPARE(TScheda::decode(record)[field], text);
    }

    // The text is converted before it is cut: a character beyond the 16-bit
    // range takes one byte like any other, and no control character is stored.
    void storedText_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("slot");
        const QString emoji = QStringLiteral("\U0001F600");
        // The emoji is two UTF-16 units, so the text has 51 units but becomes 50 bytes: one '?'
        // and 49 letters, hence length 0x32. Cutting to 50 units before converting would lose the
        // last letter.
        QTest::newRow("emoji first, full field") << int(TScheda::Dipendente) << emoji + QString(49, QLatin1Char('a'))
                                                 << QByteArray("\x32?") + QByteArray(49, 'a');
        // 16 emojis are 32 units and become 16 '?', of which the 15-byte slot keeps 15.
        QTest::newRow("emojis past the capacity") << int(TScheda::Cellulare) << emoji.repeated(16)
                                                  << QByteArray("\x0F") + QByteArray(15, '?');
        // Carriage return and line feed each become one blank, so the length stays 3 + 2 + 10 =
        // 15.
        QTest::newRow("line breaks") << int(TScheda::Luogo) << QStringLiteral("Bar\r\nValore=999")
                                     << QByteArray("\x0F" "Bar  Valore=999");
        // The length 6 is passed explicitly because the text holds a NUL that would otherwise end
        // it.
        QTest::newRow("NUL, tab and DEL") << int(TScheda::Note) << QString::fromUtf16(u"a\0b\tc\x7F", 6)
                                          << QByteArray("\x06" "a b c ");
    }
    void storedText()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QByteArray, slot);
        TScheda s;
        s[field] = text;
        QCOMPARE(s.encode().mid(TScheda::offset(field), slot.size()), slot);
    }

    void overlongTextIsCutToCapacity()
    {
        // 130 letters are cut to the slot's 120, and "Forse" to the 2 of its field. The length
        // byte must hold the cut length, not the original one.
        TScheda s;
        s[TScheda::Via] = QString(130, QLatin1Char('v'));
        s[TScheda::Incassato] = QStringLiteral("Forse");
        const QByteArray record = s.encode();
        QCOMPARE(quint8(record.at(TScheda::offset(TScheda::Via))), quint8(120));
        const TScheda back = TScheda::decode(record);
        QCOMPARE(back[TScheda::Via], QString(120, QLatin1Char('v')));
        QCOMPARE(back[TScheda::Incassato], QStringLiteral("Fo"));
        // The next slot is untouched by the long text.
        QCOMPARE(quint8(record.at(TScheda::offset(TScheda::Citta))), quint8(0));
    }

    void lengthByteBeyondCapacityReadsAsCapacity()
    {
        TScheda s;
        s[TScheda::Cellulare] = QStringLiteral("3331234567");
        s[TScheda::Numero] = QStringLiteral("42");
        QByteArray record = s.encode();
        // A length of 200 would run far past this 15-byte slot if it were believed. The next
        // fields are still found, because offsets are fixed and do not depend on length bytes.
        record[TScheda::offset(TScheda::Cellulare)] = char(200);
        const TScheda back = TScheda::decode(record);
        QCOMPARE(back[TScheda::Cellulare].size(), 15);
        // Only the first 10 characters are known text; the other 5 are whatever the slot held, so
        // they are not compared.
        QVERIFY(back[TScheda::Cellulare].startsWith(QStringLiteral("3331234567")));
        QCOMPARE(back[TScheda::Numero], QStringLiteral("42"));
    }

    // A stored field read straight from the record's bytes, as the lists and
    // summaries read it: length byte capped at the slot, then trimmed.
    void storedField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QByteArray>("slot"); // the length byte and what follows it
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("trimmed");
        QTest::addRow("plain") << int(TScheda::Numero) << QByteArray("\x02" "42") << QByteArray("42") << QByteArray("42");
        QTest::addRow("empty") << int(TScheda::Note) << QByteArray("\x00", 1) << QByteArray() << QByteArray();
        // Control characters count as blanks at both ends: of the 8 stored bytes only "Bar"
        // remains.
        QTest::addRow("blanks and controls around")
            << int(TScheda::Luogo) << QByteArray("\x08 \tBar\x01 \x1F") << QByteArray(" \tBar\x01 \x1F")
            << QByteArray("Bar");
        QTest::addRow("inner blanks kept") << int(TScheda::Luogo) << QByteArray("\x05 a b ") << QByteArray(" a b ")
                                           << QByteArray("a b");
        QTest::addRow("nothing but blanks") << int(TScheda::Incassato) << QByteArray("\x02  ") << QByteArray("  ")
                                            << QByteArray();
        // A length byte beyond the slot reads as the slot, never the next field.
        QTest::addRow("length beyond capacity")
            << int(TScheda::Incassato) << QByteArray("\xC8" "No") << QByteArray("No") << QByteArray("No");
        // The length 255 is first capped to 15, giving 14 letters and a blank, and trimming then
        // leaves 14.
        QTest::addRow("cut at capacity, then trimmed")
            << int(TScheda::Cellulare) << (QByteArray("\xFF") + QByteArray(14, 'x') + ' ')
            << (QByteArray(14, 'x') + ' ') << QByteArray(14, 'x');
        // 0xA0 is a no-break space in Latin-1, which QString::trimmed() would remove; trimming the
        // raw bytes must leave it.
        QTest::addRow("last byte 0xA0 is kept") << int(TScheda::Valore) << QByteArray("\x02" "7\xA0")
                                                << QByteArray("7\xA0") << QByteArray("7\xA0");
    }
    void storedField()
    {
        QFETCH(int, field);
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, trimmed);
        // Every byte after the slot's text is set, so that a read past it shows.
        QByteArray record(TScheda::kSize, 'Z');
        record.replace(TScheda::offset(field), slot.size(), slot);
        const CampoRecord campo = TScheda::campo(record.constData(), field);
        QCOMPARE(campo.bytes(), raw);
        QCOMPARE(campo.senzaSpazi().bytes(), trimmed);
        QCOMPARE(campo.decodificato(), TScheda::decode(record)[field]);
        // Equality with a C string must cover the whole length: the field matches its text but not
        // the same text with one more letter.
        QVERIFY(campo.senzaSpazi() == trimmed.constData());
        QVERIFY(!(campo.senzaSpazi() == (trimmed + 'Z').constData()));
    }

    void everyFieldRoundTrips()
    {
        TScheda s;
        // Each field is filled to capacity with a letter of its own, so text spilling into a
        // neighbouring slot or read from the wrong one would show.
        for (int f = 0; f < TScheda::FieldCount; ++f)
            s[f] = QString(TScheda::capacity(f), QChar(u'a' + f));
        QCOMPARE(TScheda::decode(s.encode()), s);
    }

    // Encoding and decoding keep outer blanks; trimming happens only where a reader asks for it,
    // as with senzaSpazi().
    void untrimmedTextIsKept()
    {
        TScheda s;
        s[TScheda::Dipendente] = QStringLiteral("  Rossi ");
        QCOMPARE(TScheda::decode(s.encode())[TScheda::Dipendente], QStringLiteral("  Rossi "));
    }
};

QTEST_APPLESS_MAIN(TestScheda)
#include "tst_scheda.moc"
