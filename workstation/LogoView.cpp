/*
 * Shows a clickable picture in a label and lets the user pick one from disk. The widget keeps the
 * picture at full size, and refresh derives the shown pixmap from it on every new picture and
 * every resize, so repeated resizing never scales an already scaled copy. The free functions
 * supply a blank picture, the file choice and the text for a refused file.
 */
#include "workstation/LogoView.h"

#include "archive/LogoScelto.h"
#include "platform_ui/Ui.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

QImage blankLogoImage()
{
    QImage image(244, 244, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/workstation/images/logo_bianco.svg"));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

LogoView::LogoView(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void LogoView::setImage(const QImage &image)
{
    m_image = image;
    refresh();
}

void LogoView::refresh()
{
    if (m_image.isNull() || width() <= 0 || height() <= 0) {
        setPixmap(QPixmap());
        return;
    }
    // Scaled in device pixels, then marked with the ratio: at ratio 2 a 100 x 100 label fits the
    // picture into 200 x 200 pixels, still laid out as 100 x 100.
    const qreal dpr = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        m_image.scaled(size() * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(dpr);
    setPixmap(pixmap);
}

void LogoView::mouseReleaseEvent(QMouseEvent *event)
{
    // Judged on release, so dragging off the label before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void LogoView::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refresh();
}

QString messaggioLogoInutilizzabile(LogoScelto::Problema problema)
{
    if (problema == LogoScelto::Problema::TroppoGrande)
        return QStringLiteral("Attenzione: l'immagine selezionata non pu\u00F2 essere utilizzata come logo perch\u00E9 "
                              "il file \u00E8 troppo grande (oltre %1 MB).")
            .arg(LogoScelto::massimoFile() / (1024 * 1024));
    // Any other value ends here, Nessuno included, so callers must check for a problem first.
    return QStringLiteral("Attenzione: l'immagine selezionata non pu\u00F2 essere utilizzata come logo perch\u00E9 "
                          "il file non \u00E8 leggibile o non contiene un'immagine in formato Jpeg o Bitmap valida.");
}

LogoPreso scegliLogo(QWidget *owner)
{
    LogoPreso logo;
    const QString file = Ui::openFileName(
        owner, QStringLiteral("Selezionare un file di immagine in formato Jpeg o Bitmap."),
        QStringLiteral("Immagine JPEG (*.jpg *.jpeg);;Immagine Bitmap (*.bmp)"));
    // An empty name returns the defaults: scelto false, a null picture and Nessuno.
    if (file.isEmpty())
        return logo;
    logo.immagine = LogoScelto::leggi(file, &logo.scelto, &logo.problema);
    return logo;
}
