// The workstation's layout and style: the card below the tool bar (title,
// employee row, the voucher panel, notes and status line) and the fills of
// its edits.
#include "workstation/Biglietti.h"
#include "workstation/AspettoBiglietti.h"

#include "app/PictureButton.h"
#include "workstation/LogoView.h"
#include "workstation/TitoloArchivio.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Resting fills: the employee and notes rows sit on white boxes, the voucher
// fields on the pale card.
const char *const kAliceBlue = "#F0F8FF";
const char *const kWhite = "#FFFFFF";
const char *const kYellow = "#FFFF00";

// A decorative band of orange stripes, as printed along a voucher's edges.
class Striscia : public QWidget
{
public:
    // The height is fixed and the width is left to the layout, so a band spans the panel it is put
    // in.
    explicit Striscia(QWidget *parent) : QWidget(parent) { setFixedHeight(14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), QColor(0xF2, 0x8C, 0x28));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0xB3, 0x4D));
        const int h = height();
        // Each stripe is a parallelogram 10 px wide that leans right by the band's height, and the
        // step of 22 leaves 12 px of base colour between two. Starting at -h covers the left edge:
        // at height 14 the first stripe runs from x -14 to -4 at the bottom and from 0 to 10 at
        // the top. What falls outside the widget is clipped.
        for (int x = -h; x < width() + h; x += 22) {
            const QPolygon band({QPoint(x, h), QPoint(x + 10, h), QPoint(x + 10 + h, 0), QPoint(x + h, 0)});
            p.drawPolygon(band);
        }
    }
};

// The width an edit needs to show sample whole in its own font, beside its
// frame and padding.
int larghezzaPer(QLineEdit *edit, const QString &sample)
{
    // Polishing applies the style sheet and font first; without it the metrics of an edit not yet
    // shown could be those of another font, and the width would be wrong. The fixed part of the
    // sum comes to 18 px: 14 for both sides and 4 to spare.
    edit->ensurePolished();
    const QMargins text = edit->textMargins();
    // On either side: the 1 px border and 4 px padding of the edits' style
    // sheet (impostaEvidenza) and the edit's own 2 px margin.
    return edit->fontMetrics().horizontalAdvance(sample) + text.left() + text.right() + 2 * (1 + 4 + 2) + 4;
}

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral(
        "color: #1d3f6e; font-family: 'Verdana'; font-size: 9pt; font-weight: bold; background: transparent;"));
    return label;
}

}

// Builds the rows from top to bottom and stores the card's controls in the form's public pointers,
// which are null until then. It has to run before anything that relies on them: affidaArchivio
// writes to lblNome unchecked, and impostaEvidenza recognises an edit by comparing it with these
// pointers. The widgets belong to their Qt parents under panBlocco, so nothing here is deleted by
// hand.
void TfrmBiglietti::creaScheda(QWidget *panBlocco, QVBoxLayout *column)
{
    // 2. Title bar.
    lblNome = new TitoloArchivio(QStringLiteral("Nome archivio"), panBlocco);
    // The selector QLabel#lblNome matches this object name, so the two must change together. The
    // named frames below are styled the same way, which keeps their borders from spreading to
    // child widgets.
    lblNome->setObjectName(QStringLiteral("lblNome"));
    lblNome->setAlignment(Qt::AlignCenter);
    lblNome->setFixedHeight(46);
    lblNome->setStyleSheet(QStringLiteral(
        "QLabel#lblNome { color: #FFD700; font-family: 'Verdana'; font-size: 18pt; font-weight: bold;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2a64b0, stop:1 #123d7a);"
        " border: 1px solid #0d2c59; border-radius: 6px; }"));
    column->addWidget(lblNome);

    // Every edit of the card comes from here, so each is registered with m_filtroCampi under its
    // record field. The font and height are defaults that some edits replace afterwards; the
    // colours come from impostaEvidenza.
    auto makeEdit = [this](int campo, QWidget *parent) {
        auto *e = new QLineEdit(parent);
        m_filtroCampi.regola(e, campo);
        QFont font(QStringLiteral("Arial"), 11);
        font.setBold(true);
        e->setFont(font);
        e->setMinimumHeight(30);
        return e;
    };

    // 3. Employee row.
    QFrame *shpDipendente = whiteBox(panBlocco, QStringLiteral("shpDipendente"));
    auto *employee = new QHBoxLayout(shpDipendente);
    employee->setContentsMargins(10, 8, 10, 8);
    employee->setSpacing(10);
    auto *icoDipendente = new QLabel(shpDipendente);
    icoDipendente->setPixmap(renderPicture(QStringLiteral(":/workstation/images/dipendente.svg"), QSize(52, 52)));
    employee->addWidget(icoDipendente);
    auto *employeeGrid = new QGridLayout;
    employeeGrid->setHorizontalSpacing(10);
    employeeGrid->setVerticalSpacing(2);
    // The TScheda constant, not the pointer's name, tells what an edit holds: txtAcquirente
    // carries the Dipendente field, and further down txtPrezzo, txtSpettatore and txtEvento carry
    // the start of validity, its end and the value.
    txtAcquirente = makeEdit(TScheda::Dipendente, shpDipendente);
    txtVia = makeEdit(TScheda::Via, shpDipendente);
    txtCitta = makeEdit(TScheda::Citta, shpDipendente);
    txtCel = makeEdit(TScheda::Cellulare, shpDipendente);
    // One entry per column: label on row 0, edit on row 1, and a share of the free width. The
    // shares add up to 18, so the street gets about a third. fromUtf8 decodes the labels, so the
    // accented letter has to be UTF-8 in the compiled literal.
    const struct { const char *label; QLineEdit *edit; int stretch; } employeeFields[] = {
        {"Dipendente:", txtAcquirente, 5}, {"Via e numero civico:", txtVia, 6},
        {"Citt\u00E0:", txtCitta, 4}, {"Cellulare:", txtCel, 3}};
    int col = 0;
    for (const auto &f : employeeFields) {
        employeeGrid->addWidget(fieldLabel(QString::fromUtf8(f.label), shpDipendente), 0, col);
        employeeGrid->addWidget(f.edit, 1, col);
        employeeGrid->setColumnStretch(col, f.stretch);
        ++col;
    }
    btnWhatsApp = new PictureButton(QStringLiteral(":/workstation/images/whatsapp.svg"), QSize(130, 40),
                                    shpDipendente);
    // col is 4 after the loop, so the button takes the fifth column, on the edits' row and without
    // a stretch of its own.
    employeeGrid->addWidget(btnWhatsApp, 1, col, Qt::AlignVCenter);
    employee->addLayout(employeeGrid, 1);
    column->addWidget(shpDipendente);

    // 4. The voucher panel, drawn as a voucher.
    auto *panBuono = new QFrame(panBlocco);
    panBuono->setObjectName(QStringLiteral("panBuono"));
    panBuono->setStyleSheet(QStringLiteral(
        "QFrame#panBuono { background: #FFF7C9; border: 1px solid #d9822b; border-radius: 4px; }"));
    auto *voucher = new QVBoxLayout(panBuono);
    // The 1 px margin keeps the orange bands from covering the panel's border, and zero spacing
    // joins them to the card.
    voucher->setContentsMargins(1, 1, 1, 1);
    voucher->setSpacing(0);
    voucher->addWidget(new Striscia(panBuono));
    auto *card = new QGridLayout;
    card->setContentsMargins(16, 14, 16, 14);
    card->setHorizontalSpacing(18);
    card->setVerticalSpacing(10);

    auto *shpFoto = new QFrame(panBuono);
    shpFoto->setObjectName(QStringLiteral("shpFoto"));
    shpFoto->setStyleSheet(QStringLiteral(
        "QFrame#shpFoto { background: white; border: 1px solid #e0b070; border-radius: 4px; }"));
    auto *fotoLayout = new QVBoxLayout(shpFoto);
    fotoLayout->setContentsMargins(3, 3, 3, 3);
    imgFoto = new LogoView(shpFoto);
    imgFoto->setFixedSize(244, 244);
    imgFoto->setCursor(Qt::PointingHandCursor);
    imgFoto->setStyleSheet(QStringLiteral("background: white;"));
    fotoLayout->addWidget(imgFoto);
    card->addWidget(shpFoto, 0, 0, Qt::AlignTop);

    auto *right = new QVBoxLayout;
    right->setSpacing(8);
    auto *row1 = new QGridLayout;
    row1->setHorizontalSpacing(12);
    row1->setVerticalSpacing(2);
    txtNum = makeEdit(TScheda::Numero, panBuono);
    txtNum->setAlignment(Qt::AlignCenter);
    txtPrezzo = makeEdit(TScheda::InizioValidita, panBuono);
    txtSpettatore = makeEdit(TScheda::FineValidita, panBuono);
    txtPosto = makeEdit(TScheda::Beneficiario, panBuono);
    // The number is seen whole: twenty characters. Its style sheet comes
    // first, since the width takes its padding into account.
    impostaEvidenza(txtNum, false);
    txtNum->setMinimumWidth(larghezzaPer(txtNum, QString(20, QLatin1Char('0'))));
    for (QLineEdit *date : {txtPrezzo, txtSpettatore})
        date->setAlignment(Qt::AlignCenter);
    const struct { const char *label; QLineEdit *edit; int stretch; } voucherFields[] = {
        {"Numero:", txtNum, 2}, {"Inizio validit\u00E0:", txtPrezzo, 2},
        {"Fine validit\u00E0:", txtSpettatore, 2}, {"Beneficiario:", txtPosto, 5}};
    col = 0;
    for (const auto &f : voucherFields) {
        row1->addWidget(fieldLabel(QString::fromUtf8(f.label), panBuono), 0, col);
        row1->addWidget(f.edit, 1, col);
        row1->setColumnStretch(col, f.stretch);
        ++col;
    }
    right->addLayout(row1);

    auto *shpValore = new QFrame(panBuono);
    shpValore->setObjectName(QStringLiteral("shpValore"));
    shpValore->setStyleSheet(QStringLiteral(
        "QFrame#shpValore { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffa53d, stop:1 #e97a12);"
        " border: 1px solid #b85c00; border-radius: 6px; }"));
    auto *valueRow = new QHBoxLayout(shpValore);
    valueRow->setContentsMargins(14, 8, 14, 8);
    auto *icoBuonoPasto = new QLabel(shpValore);
    icoBuonoPasto->setPixmap(renderPicture(QStringLiteral(":/workstation/images/buonopasto.svg"), QSize(240, 56)));
    icoBuonoPasto->setStyleSheet(QStringLiteral("background: transparent;"));
    txtEvento = makeEdit(TScheda::Valore, shpValore);
    {
        QFont font(QStringLiteral("Arial"), 28);
        font.setBold(true);
        // Replaces the 11 pt font from makeEdit. It has to be in place before the width is worked
        // out below, because larghezzaPer measures with the edit's current font.
        txtEvento->setFont(font);
    }
    txtEvento->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The whole value is seen: fifteen characters, digits and the comma.
    // Styled first, as the number above.
    impostaEvidenza(txtEvento, false);
    // Fourteen zeros and a comma make up the fifteen characters measured. The size is fixed, so
    // the edit does not grow with the window; the stretch placed before it in the row pushes it to
    // the right end instead.
    txtEvento->setFixedSize(larghezzaPer(txtEvento, QString(14, QLatin1Char('0')) + QLatin1Char(',')), 58);
    valueRow->addWidget(icoBuonoPasto);
    valueRow->addStretch(1);
    valueRow->addWidget(txtEvento);
    right->addWidget(shpValore);

    txtLuogo = makeEdit(TScheda::Luogo, panBuono);
    {
        QFont font(QStringLiteral("Arial"), 20);
        font.setBold(true);
        txtLuogo->setFont(font);
    }
    txtLuogo->setMinimumHeight(44);
    right->addWidget(fieldLabel(QStringLiteral("Spendibile presso:"), panBuono));
    right->addWidget(txtLuogo);
    // Takes up spare height, so the fields stay together at the top when the picture is taller
    // than they are.
    right->addStretch(1);
    card->addLayout(right, 0, 1);

    txtScritta = makeEdit(TScheda::Condizioni, panBuono);
    auto *conditions = new QVBoxLayout;
    conditions->setSpacing(2);
    conditions->addWidget(fieldLabel(QStringLiteral("Condizioni di utilizzo:"), panBuono));
    conditions->addWidget(txtScritta);
    // Row 1, one row high and two columns wide: the conditions run under both the picture and the
    // fields.
    card->addLayout(conditions, 1, 0, 1, 2);
    card->setColumnStretch(1, 1);
    voucher->addLayout(card);
    voucher->addWidget(new Striscia(panBuono));
    column->addWidget(panBuono);

    // 5. Notes row.
    QFrame *shpNote = whiteBox(panBlocco, QStringLiteral("shpNote"));
    auto *notes = new QHBoxLayout(shpNote);
    notes->setContentsMargins(10, 8, 14, 8);
    notes->setSpacing(10);
    txtNote = makeEdit(TScheda::Note, shpNote);
    notes->addWidget(fieldLabel(QStringLiteral("Note:"), shpNote));
    // The only item here with a stretch, so the notes edit takes the spare width and the check box
    // stays at the right end.
    notes->addWidget(txtNote, 1);
    auto *icoSpunta = new QLabel(shpNote);
    icoSpunta->setPixmap(renderPicture(QStringLiteral(":/workstation/images/spunta.svg"), QSize(30, 30)));
    notes->addSpacing(10);
    notes->addWidget(icoSpunta);
    chkPagato = new QCheckBox(QStringLiteral("Incassato"), shpNote);
    chkPagato->setCursor(Qt::PointingHandCursor);
    chkPagato->setStyleSheet(QStringLiteral(
        "QCheckBox { color: #1d3f6e; font-family: 'Verdana'; font-size: 11pt; font-weight: bold; }"
        " QCheckBox::indicator { width: 20px; height: 20px; }"));
    notes->addWidget(chkPagato);
    column->addWidget(shpNote);

    // 6. Status bar.
    auto *shpInfo = new QFrame(panBlocco);
    shpInfo->setObjectName(QStringLiteral("shpInfo"));
    shpInfo->setStyleSheet(QStringLiteral(
        "QFrame#shpInfo { background: #1E4E8C; border: 1px solid #0d2c59; border-radius: 4px; }"));
    auto *status = new QHBoxLayout(shpInfo);
    status->setContentsMargins(10, 4, 10, 4);
    panInfo = new QLabel(QStringLiteral("Pronto per archiviare una nuova scheda..."), shpInfo);
    panInfo->setStyleSheet(QStringLiteral(
        "color: white; font-family: 'Verdana'; font-size: 10pt; background: transparent;"));
    // Keeps the bar from shrinking when the text is empty.
    panInfo->setMinimumHeight(22);
    status->addWidget(panInfo);
    column->addWidget(shpInfo);
}

// Replaces the edit's whole style sheet. Focus changes the fill alone: txtNote rests on pale blue
// and turns yellow, while txtEvento keeps its crimson text in both states. Border and padding are
// the same either way, so the text does not shift, and larghezzaPer counts on those numbers:
// change them here and its 1 + 4 must follow. The sheet sets no font, so the one given with
// setFont stays.
void TfrmBiglietti::impostaEvidenza(QLineEdit *e, bool focused)
{
    const bool lightRow = e == txtAcquirente || e == txtVia || e == txtCitta || e == txtCel || e == txtNote;
    const char *fill = focused ? kYellow : (lightRow ? kAliceBlue : kWhite);
    const char *text = e == txtEvento ? "#DC143C" : "#10243f";
    e->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid #87CEEB;"
                                    " padding: 1px 4px; selection-background-color: #3a6ea5; }")
                         .arg(QLatin1String(fill), QLatin1String(text)));
}
