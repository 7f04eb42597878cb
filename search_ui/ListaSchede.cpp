#include "search_ui/ListaSchede.h"

#include "search/ElencoSchede.h"

#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPalette>

namespace {
// The width every line is given (lines have one size, so that a long list
// lays out at once): the columns' 146 characters and a value of 15, with a
// little air. The value field holds up to 256 characters; the part of a
// longer line past this width is not shown.
constexpr int kCaratteriRiga = 164;
}

ListaSchede::ListaSchede(QWidget *parent) : QListView(parent), m_model(new ElencoModel(this))
{
    QFont font(QStringLiteral("Courier New"), 12);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);

    const QFontMetrics metrics(font);
    const QSize itemSize(metrics.horizontalAdvance(QLatin1Char('M')) * kCaratteriRiga,
                         metrics.height() + 4);
    m_model->setAspetto(font, itemSize);

    setModel(m_model);
    setUniformItemSizes(true);
    setLayoutMode(QListView::SinglePass);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int ListaSchede::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ListaSchede::selectRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex index = m_model->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void ListaSchede::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doppioClic();
}
