/*
 * Builds the help window and the link behaviour that other windows can share. ApriGuida makes the
 * window, fills in title and text for a topic and runs it modally; GuidaConF1 ties that call to
 * the F1 key of a window. wireShellLink joins a text and an icon into one link whose click goes
 * through TMisc::Open.
 */
#include "app/Guida.h"

#include "app/OpenURL.h"
#include "app/PictureButton.h"
#include "platform_ui/Ui.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Changes only the WindowText role, so the rest of the link's palette stays as it was.
void paintLink(PictureButton *link, const QColor &colour)
{
    QPalette palette = link->palette();
    palette.setColor(QPalette::WindowText, colour);
    link->setPalette(palette);
}

}

QColor linkPressedColour() { return QColor(0xFF, 0xA5, 0x00); }
QColor linkColour() { return QColor(0x00, 0x00, 0x8B); }

// link must exist, as it carries the colour for both parts, while icon may be null. target is
// called at each click and not here, so the address is the one valid at that moment. The
// connections use link as their context and end when it is destroyed.
void wireShellLink(PictureButton *link, PictureButton *icon, std::function<QString()> target)
{
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
    paintLink(link, linkColour());
    for (PictureButton *part : {link, icon}) {
        if (!part)
            continue;
        QObject::connect(part, &PictureButton::pressed, link,
                         [link] { paintLink(link, linkPressedColour()); });
        QObject::connect(part, &PictureButton::released, link,
                         [link] { paintLink(link, linkColour()); });
        QObject::connect(part, &PictureButton::clicked, link, [link, target] {
            // Restores the resting colour before the desktop is asked to open the target, so the
            // text does not depend on the released signal for it.
            paintLink(link, linkColour());
            TMisc::Open(target());
        });
    }
}

TfrmGuida::TfrmGuida(QWidget *owner) : DialogWindow(owner)
{
    setWindowTitle(QStringLiteral(" Guida all'utilizzo del software"));
    setGradient(Qt::white, QColor(0xBF, 0xDB, 0xF2));
    // The window is centred on the primary screen even when its owner is visible.
    centreOnOwner(false);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panContainer"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    shpSfondo = new QFrame(panel);
    shpSfondo->setObjectName(QStringLiteral("shpSfondo"));
    // The selector names the object because QLabel is itself a QFrame: a rule on the type alone
    // would draw the border around the logo and the heading too.
    shpSfondo->setStyleSheet(QStringLiteral(
        "QFrame#shpSfondo { background: white; border: 2px solid #f5deb3; border-radius: 6px; }"));
    auto *heading = new QHBoxLayout(shpSfondo);
    heading->setContentsMargins(14, 10, 14, 10);
    imgLogo = new QLabel(shpSfondo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(renderPicture(QStringLiteral(":/app/images/guida.svg"), QSize(48, 48)));
    auto *headingText = new QLabel(QStringLiteral("Guida all'utilizzo del software"), shpSfondo);
    headingText->setStyleSheet(QStringLiteral(
        "color: #2e4f73; font-family: 'Verdana'; font-size: 18pt; font-weight: bold;"));
    heading->addWidget(imgLogo);
    heading->addSpacing(10);
    heading->addWidget(headingText, 1);
    column->addWidget(shpSfondo);

    lblTitolo = new QLabel(QStringLiteral("Argomento della guida."), panel);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setWordWrap(true);
    QFont titleFont(QStringLiteral("Arial"), 17, QFont::Bold);
    lblTitolo->setFont(titleFont);
    QPalette titlePalette = lblTitolo->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(0xDC, 0x14, 0x3C));
    lblTitolo->setPalette(titlePalette);
    column->addWidget(lblTitolo);

    txtGuida = new QPlainTextEdit(panel);
    txtGuida->setObjectName(QStringLiteral("txtGuida"));
    txtGuida->setReadOnly(true);
    txtGuida->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtGuida->setWordWrapMode(QTextOption::WordWrap);
    QFont textFont(QStringLiteral("Verdana"), 10, QFont::Bold);
    txtGuida->setFont(textFont);
    // The fixed box sets most of the window's size, and a longer text scrolls inside it.
    // DialogWindow then freezes the whole window at its size on opening.
    txtGuida->setFixedSize(700, 380);
    txtGuida->document()->setDocumentMargin(8);
    column->addWidget(txtGuida);

    auto *bottom = new QHBoxLayout;
    imgPDF = new PictureButton(QStringLiteral(":/app/images/pdf.svg"), QSize(32, 32), panel);
    imgPDF->setObjectName(QStringLiteral("imgPDF"));
    lnkWeb = new PictureButton(panel);
    lnkWeb->setObjectName(QStringLiteral("lnkWeb"));
    lnkWeb->setText(QStringLiteral("Visualizza guida in formato PDF"));
    lnkWeb->setFont(QFont(QStringLiteral("Verdana"), 10));
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), panel);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setMinimumSize(110, 32);
    // Buttons in a QDialog are auto-default unless told otherwise; without this, Enter could press
    // Chiudi and close the help.
    btnChiudi->setAutoDefault(false);
    bottom->addWidget(imgPDF);
    bottom->addWidget(lnkWeb);
    bottom->addStretch(1);
    bottom->addWidget(btnChiudi);
    column->addLayout(bottom);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 16);
    outer->addWidget(panel, 0, Qt::AlignCenter);

    // The icon and the text act as one link, and pdfTarget() is asked for the document only when
    // one of them is clicked.
    wireShellLink(lnkWeb, imgPDF, [] { return HelpTopics::pdfTarget(); });
    connect(btnChiudi, &QPushButton::clicked, this, &TfrmGuida::btnChiudiClick);
}

void TfrmGuida::setTestoGuida(const QString &text)
{
    // The original text is kept beside the displayed one: for "a", CR, LF, "b" testoGuida()
    // returns four characters, while the box receives three.
    m_testo = text;
    // The text box breaks lines at LF; the CR of each pair would show as a mark.
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    txtGuida->setPlainText(shown);
}


// Ends the modal loop with the Rejected result, the same way out as Esc.
void TfrmGuida::btnChiudiClick() { reject(); }

// Call it once per window: two shortcuts on the same key in one window are ambiguous, and Qt then
// emits activated for neither. The shortcut is a child of window and is destroyed with it.
void GuidaConF1(QWidget *window, HelpTopic topic)
{
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, window, [window, topic] { ApriGuida(window, topic); });
}

void ApriGuida(QWidget *owner, HelpTopic topic)
{
    // The dialog lives on the stack and is gone when this returns. Title and text go in before
    // Ui::exec, because the size is frozen when the window is shown and the title may wrap onto
    // more lines.
    TfrmGuida dlg(owner);
    dlg.lblTitolo->setText(HelpTopics::title(topic));
    dlg.setTestoGuida(HelpTopics::text(topic));
    Ui::exec(&dlg);
}
