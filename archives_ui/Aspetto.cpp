/*
 * Builds the shared look of the archive windows: a blue panel, white boxes, a header row and
 * ready-made buttons. The functions keep no state; each creates widgets under the parent it is
 * given, so Qt's parent ownership destroys them. Apart from the header row, which is added to the
 * caller's layout, the caller places what it gets back and connects the buttons' clicks.
 */
#include "archives_ui/Aspetto.h"

#include "app/PictureButton.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace Aspetto {

QFrame *pannello(QWidget *window, int width)
{
    auto *panel = new QFrame(window);
    panel->setObjectName(QStringLiteral("panContainer"));
    panel->setFixedWidth(width);
    // The selector names this one frame. A bare QFrame rule would also reach the frames and labels
    // inside the panel, since QLabel is itself a QFrame.
    panel->setStyleSheet(QStringLiteral("QFrame#panContainer { background: #4682B4; border-radius: 10px;"
                                        " border: 1px solid #2e5a80; }"));
    return panel;
}

QFrame *riquadroBianco(QWidget *parent, const QString &name)
{
    auto *box = new QFrame(parent);
    // The name serves twice, as object name and inside the selector. If the two differed, the rule
    // would not match and the box would stay unpainted.
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 6px; }").arg(name));
    return box;
}

void intestazione(QWidget *parent, QBoxLayout *into, const QString &titolo, const QStringList &righe)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);

    QFrame *bkgSfondo01 = riquadroBianco(parent, QStringLiteral("bkgSfondo01"));
    bkgSfondo01->setFixedSize(112, 112);
    auto *square = new QVBoxLayout(bkgSfondo01);
    auto *icoIcona04 = new QLabel(bkgSfondo01);
    icoIcona04->setObjectName(QStringLiteral("icoIcona04"));
    // An 88 pixel icon in the 112 pixel square leaves 12 pixels on each side.
    icoIcona04->setPixmap(renderPicture(QStringLiteral(":/app/images/icona.svg"), QSize(88, 88)));
    icoIcona04->setAlignment(Qt::AlignCenter);
    square->addWidget(icoIcona04);
    row->addWidget(bkgSfondo01);

    // The banner carries words, so it is a styled label rather than a picture.
    QString html = QStringLiteral("<div style=\"font-family:'Verdana','DejaVu Sans'; font-size:21pt;"
                                  " font-weight:bold; color:#ffffff;\">%1</div>")
                       .arg(titolo.toHtmlEscaped());
    // Each instruction becomes its own div, and an empty list leaves the title alone. Text is
    // escaped first because the label renders rich text: "A & B" goes in as "A &amp; B".
    for (const QString &riga : righe)
        html += QStringLiteral("<div style=\"font-family:'Verdana','DejaVu Sans'; font-size:10.5pt;"
                               " color:#eaf3fb; margin-top:3px;\">&#9656;&nbsp;%1</div>")
                    .arg(riga.toHtmlEscaped());
    auto *icoIstruzioni = new QLabel(html, parent);
    icoIstruzioni->setObjectName(QStringLiteral("icoIstruzioni"));
    icoIstruzioni->setTextFormat(Qt::RichText);
    icoIstruzioni->setWordWrap(true);
    icoIstruzioni->setMinimumHeight(112);
    icoIstruzioni->setStyleSheet(QStringLiteral(
        "QLabel#icoIstruzioni { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e79,"
        " stop:1 #3a78b0); border: 1px solid #9cc3e6; border-radius: 6px; padding: 8px 16px; }"));
    // Stretch 1 gives the banner all the width the fixed square leaves.
    row->addWidget(icoIstruzioni, 1);
    into->addLayout(row);
}

PictureButton *pulsanteGuida(QWidget *parent)
{
    auto *imgGuida = new PictureButton(QStringLiteral(":/app/images/guida.svg"), QSize(44, 44), parent);
    imgGuida->setObjectName(QStringLiteral("imgGuida"));
    imgGuida->setHint(QStringLiteral("Guida: gestione archivi buoni pasto"));
    imgGuida->setKeyboardReachable();
    return imgGuida;
}

QLabel *manoInGiu(QWidget *parent)
{
    auto *icoMano = new QLabel(parent);
    icoMano->setObjectName(QStringLiteral("icoMano"));
    icoMano->setPixmap(renderPicture(QStringLiteral(":/archives_ui/images/mano.svg"), QSize(64, 64)));
    icoMano->setAlignment(Qt::AlignCenter);
    return icoMano;
}

PictureButton *pulsanteImmagine(const QString &name, const QString &picture, const QString &hint,
                                QWidget *parent)
{
    auto *button = new PictureButton(picture, QSize(260, 56), parent);
    button->setObjectName(name);
    button->setHint(hint);
    button->setKeyboardReachable();
    return button;
}

}
