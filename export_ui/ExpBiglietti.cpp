/*
 * Shows the archive in an editable grid and exports what the grid's model holds to one of two
 * spreadsheet files. The first show sizes the window and fills the model from the archive; an
 * export then asks for confirmation, hands the model's cells to the chosen writer through
 * callbacks and offers to open the result. An open cell editor has to be committed first, because
 * the writers read the model and not the widgets. Hints travel from the hovered buttons to the
 * bottom label, and an event filter clears them when the mouse moves elsewhere.
 */
#include "export_ui/ExpBiglietti.h"

#include "app/Guida.h"
#include "app/OpenURL.h"
#include "app/PictureButton.h"
#include "archive/ArchivioSchede.h"
#include "export/RecordsModel.h"
#include "export/SpreadsheetWriter.h"
#include "export/WorkbookWriter.h"
#include "text/TextRules.h"
#include "platform_ui/Ui.h"
#include "app/Postazione.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

// The grid, able to hand a cell still being typed to the model before export.
class RecordsGrid : public QTableView
{
public:
    using QTableView::QTableView;

    // Moves the text of an open cell editor into the model, as leaving the cell would; without an
    // open editor it does nothing.
    void commitEditor()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        // A closed editor lingers hidden until deleted; only an open one counts.
        QWidget *editor = indexWidget(currentIndex());
        if (editor && editor->isVisible()) {
            // The data goes first, since closing alone would drop the typed text. NoHint keeps the
            // view from opening an editor on a neighbouring cell.
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// A progress window that appears only when the work lasts; it never blocks
// the caller and goes away with the work.
std::unique_ptr<QProgressDialog> progressFor(QWidget *owner, const QString &text, int maximum)
{
    // The null button text leaves out the cancel button, as the export has no way to stop half
    // way. The maximum is at least 1 because a range of 0 to 0 would show a busy indicator instead
    // of a bar.
    auto progress = std::make_unique<QProgressDialog>(text, QString(), 0, qMax(maximum, 1), owner);
    progress->setWindowTitle(QStringLiteral(" Velmora"));
    // Modal to the owner: while the bar handles events, the user cannot edit the grid or start a
    // second export.
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(700);
    // Reaching the maximum neither hides nor resets the window; it stays until the caller destroys
    // it, even if the writer still has work to do after the last row.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    return progress;
}

}

// Builds the band, the grid and the bottom bar from top to bottom, then wires hints, focus and
// clicks. The archive is not read here but at the first show.
TfrmExpBiglietti::TfrmExpBiglietti(QWidget *owner, Postazione &postazione)
    : DialogWindow(owner), m_postazione(postazione)
{
    // Closes through its exit door only; Esc in a cell ends that cell's edit.
    setEscapeCloses(false);
    setWindowTitle(QStringLiteral(" Esporta archivio buoni pasto in Excel"));
    const QColor grey(0xEE, 0xED, 0xED);
    setGradient(grey, grey);
    centreOnOwner(false);
    // Without tracking, a widget gets mouse moves only while a button is held, and the hint would
    // not clear. The setting is per widget, so it is repeated on the surfaces below.
    setMouseTracking(true);

    panContainer = new QWidget(this);
    panContainer->setObjectName(QStringLiteral("panContainer"));
    panContainer->setMouseTracking(true);
    auto *column = new QVBoxLayout(panContainer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    shpTop = new QFrame(panContainer);
    shpTop->setObjectName(QStringLiteral("shpTop"));
    shpTop->setMouseTracking(true);
    shpTop->setStyleSheet(QStringLiteral("QFrame#shpTop { background: white; border-radius: 6px; }"));
    auto *band = new QHBoxLayout(shpTop);
    band->setContentsMargins(16, 8, 16, 8);
    band->setSpacing(8);
    auto *banner = new QLabel(QStringLiteral("ESPORTAZIONE IN EXCEL"), shpTop);
    banner->setObjectName(QStringLiteral("icoBanner"));
    banner->setStyleSheet(QStringLiteral(
        "color: #1d6f42; font-family: 'Arial'; font-size: 24pt; font-weight: bold;"));
    auto *hand = new QLabel(shpTop);
    hand->setObjectName(QStringLiteral("icoMano"));
    hand->setPixmap(renderPicture(QStringLiteral(":/export_ui/images/mano.svg"), QSize(44, 44)));
    cmdEsporta = new PictureButton(QStringLiteral(":/export_ui/images/excel.svg"), QSize(48, 48), shpTop);
    cmdEsporta->setObjectName(QStringLiteral("cmdEsporta"));
    cmdEsporta->setHint(QStringLiteral("Esporta l'archivio in formato Microsoft Excel."));
    cmdGuida = new PictureButton(QStringLiteral(":/export_ui/images/guida.svg"), QSize(48, 48), shpTop);
    cmdGuida->setObjectName(QStringLiteral("cmdGuida"));
    cmdGuida->setHint(QStringLiteral("Visualizza la pagina della guida sensibile al contesto."));
    cmdEsci = new PictureButton(QStringLiteral(":/export_ui/images/porta.svg"), QSize(48, 48), shpTop);
    cmdEsci->setObjectName(QStringLiteral("cmdEsci"));
    cmdEsci->setHint(QStringLiteral("Esci da questo ambiente di lavoro."));
    cboFormato = new QComboBox(shpTop);
    cboFormato->setObjectName(QStringLiteral("cboFormato"));
    // The order of these items matters: writeChosenFile takes index 1 as the .xlsx workbook and
    // any other index as the .xls file.
    cboFormato->addItem(QStringLiteral("Buoni_Pasto.xls (Excel 97-2003)"));
    cboFormato->addItem(QStringLiteral("Buoni_Pasto.xlsx (Excel 2007 e successivi)"));
    cboFormato->setToolTip(QStringLiteral("Il file in cui esportare l'archivio."));
    // As wide as the shorter choice, so that the band fits a 1024 px screen.
    cboFormato->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboFormato->setMinimumContentsLength(QStringLiteral("Buoni_Pasto.xls (Excel 97-2003)").size());
    band->addWidget(banner);
    band->addStretch(1);
    band->addWidget(cboFormato);
    band->addWidget(hand);
    band->addWidget(cmdEsporta);
    band->addWidget(cmdGuida);
    band->addWidget(cmdEsci);
    column->addWidget(shpTop);

    records = new RecordsModel(this);
    auto *grid = new RecordsGrid(panContainer);
    grdRecords = grid;
    grdRecords->setObjectName(QStringLiteral("grdRecords"));
    grdRecords->setModel(records);
    grdRecords->setMouseTracking(true);
    // The cells are drawn on the viewport, which receives the mouse moves in place of the table
    // itself.
    grdRecords->viewport()->setMouseTracking(true);
    grdRecords->setAlternatingRowColors(true);
    grdRecords->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRecords->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdRecords->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed);
    grdRecords->setWordWrap(false);
    grdRecords->verticalHeader()->hide();
    grdRecords->verticalHeader()->setMinimumSectionSize(10);
    grdRecords->verticalHeader()->setDefaultSectionSize(21);
    // One fixed height for all rows: none is measured from its contents, which would be slow on a
    // large archive, and none can be dragged.
    grdRecords->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdRecords->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grdRecords->horizontalHeader()->setHighlightSections(false);
    // Has to follow setModel: before that the header has no columns to give a width to.
    for (int c = 0; c < RecordsModel::ColumnCount; ++c)
        grdRecords->setColumnWidth(c, RecordsModel::columnWidth(c));
    grdRecords->setStyleSheet(QStringLiteral(
        "QTableView { background: white; alternate-background-color: #eef3f9; gridline-color: #d3d8de;"
        " selection-background-color: #cfe2f7; selection-color: black; }"
        "QTableView::item { padding-left: 4px; padding-right: 4px; }"
        "QHeaderView::section { background: #e4e8ee; padding: 2px 4px; border: 0px;"
        " border-right: 1px solid #c8ced6; border-bottom: 1px solid #c8ced6; font-weight: bold; }"));
    // Tab leaves the grid for the format, the buttons and the exit; the
    // arrows move between its cells.
    grdRecords->setTabKeyNavigation(false);
    column->addWidget(grdRecords, 1);

    panBottom = new QFrame(panContainer);
    panBottom->setObjectName(QStringLiteral("panBottom"));
    panBottom->setMouseTracking(true);
    panBottom->setStyleSheet(QStringLiteral("QFrame#panBottom { background: #6a5acd; border-radius: 4px; }"));
    auto *bar = new QHBoxLayout(panBottom);
    bar->setContentsMargins(12, 6, 12, 6);
    panInfo = new QLabel(QStringLiteral("Esportazione archivio in Microsoft Excel."), panBottom);
    panInfo->setObjectName(QStringLiteral("panInfo"));
    panInfo->setMouseTracking(true);
    panInfo->setFont(QFont(QStringLiteral("Tahoma"), 12));
    panInfo->setStyleSheet(QStringLiteral("color: white;"));
    panInfo->setMinimumHeight(26);
    bar->addWidget(panInfo, 1);
    column->addWidget(panBottom);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(panContainer);

    // The grid's designed size where the screen has room for it (see showEvent).
    grdRecords->setMinimumSize(360, 160);

    // The surfaces on which a mouse move clears the hint. The picture buttons are left out, so
    // that moving within one keeps its text.
    for (QWidget *surface : {static_cast<QWidget *>(this), panContainer, static_cast<QWidget *>(shpTop),
                             grdRecords->viewport(), static_cast<QWidget *>(panBottom),
                             static_cast<QWidget *>(panInfo), static_cast<QWidget *>(banner),
                             static_cast<QWidget *>(hand)})
        surface->installEventFilter(this);

    // Tab reaches the three pictures and Space presses them; export comes first.
    for (PictureButton *button : {cmdEsporta, cmdGuida, cmdEsci})
        button->setKeyboardReachable();
    cmdEsporta->setFocus();
    // The hovered signal carries the hint text itself, so it goes straight into the label.
    for (PictureButton *button : {cmdEsporta, cmdGuida, cmdEsci})
        connect(button, &PictureButton::hovered, panInfo, &QLabel::setText);
    connect(cmdEsporta, &PictureButton::clicked, this, &TfrmExpBiglietti::cmdEsportaClick);
    connect(cmdGuida, &PictureButton::clicked, this, &TfrmExpBiglietti::cmdGuidaClick);
    connect(cmdEsci, &PictureButton::clicked, this, &TfrmExpBiglietti::cmdEsciClick);
}

QString TfrmExpBiglietti::confirmExportText()
{
    return QStringLiteral("L'esportazione dei dati in Excel può richiedere diversi minuti a seconda del "
                          "numero di schede presenti in archivio.\r\n\r\nSi vuole esportare i dati adesso?");
}

QString TfrmExpBiglietti::confirmOpenText()
{
    return QStringLiteral("Le schede in archivio sono state esportate con successo.\r\n\r\n"
                          "Si vuole aprire il file di Excel?");
}

QString TfrmExpBiglietti::failureText()
{
    return QStringLiteral("Attenzione: il sistema non permette di esportare i dati.\n\r\n\r"
                          "Accertarsi che il file di Excel non sia già aperto.");
}

// Sizes and fills the window on its first show by the program. Spontaneous events, such as the
// window being restored from the task bar, leave both size and records alone.
void TfrmExpBiglietti::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !m_filled) {
        // The designed size where the screen has room for it; a smaller screen
        // gets a window that fits what the desktop leaves (a task bar, title
        // bar and frame), the grid scrolling inside.
        const QSize grid(1080, 460);
        // Adds only what the grid lacks: a grid of 700 x 300 in a window of 732 x 460 asks for 380
        // x 160 more, giving 1112 x 620. The expandedTo keeps a grid that is already larger from
        // shrinking the window.
        QSize wanted = size() + (grid - grdRecords->size()).expandedTo(QSize(0, 0));
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            wanted = wanted.boundedTo(screen->availableGeometry().size() - QSize(2 * 8, 40 + 32 + 8));
        // The minimum is applied last and so wins over the screen limit: on a very small screen
        // the window may exceed it, but its contents are not crushed.
        resize(wanted.expandedTo(minimumSizeHint()));
    }
    DialogWindow::showEvent(event);
    if (event->spontaneous() || m_filled)
        return;
    // Set before the filling, so that another show event arriving meanwhile does not start it
    // again.
    m_filled = true;
    FormShow();
}

// Clears the hint when the mouse is over a watched surface but not over a picture button. The
// event is only observed here and still goes on to the base class.
bool TfrmExpBiglietti::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        // A move over a picture button reaches its parent too; the button's
        // own hint wins there.
        auto *surface = static_cast<QWidget *>(watched);
        // The position is relative to the watched widget, as childAt expects. Where there is no
        // child, childAt gives null, the cast gives null too, and the hint is cleared.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (!qobject_cast<PictureButton *>(surface->childAt(at)))
            panInfo->clear();
    }
    return DialogWindow::eventFilter(watched, event);
}

// Fills the model from the archive. With no records the model is left as it was created.
void TfrmExpBiglietti::FormShow()
{
    try {
        // Opened once for its count (and to finish an overwrite cut short);
        // the grid then reads the records it shows or exports.
        ArchivioSchede &archivio = m_postazione.archivio();
        AperturaArchivio aperto(archivio);
        const int count = archivio.numeroSchede();
        // Closed by hand, not at the end of the block, so that this opening is over before the
        // model starts to read through lettura().
        aperto.chiudi();
        if (count > 0)
            records->showArchive(archivio.lettura(), count);
    } catch (const std::exception &) {
        // The grid stays empty.
    }
}

// The cast holds because the constructor puts a RecordsGrid into grdRecords; the member has the
// plain Qt type since the subclass is local to this source.
void TfrmExpBiglietti::commitPendingEdit() { static_cast<RecordsGrid *>(grdRecords)->commitEditor(); }

// Runs the whole export: pending edit, question, writing, offer to open. An exception from the
// writing skips the offer and shows the failure text instead.
void TfrmExpBiglietti::cmdEsportaClick()
{
    // Done before the question, so that a cell still being typed is in the model by the time its
    // rows are written.
    commitPendingEdit();
    try {
        // A No returns before any file is touched; any other answer goes on.
        if (Ui::confirm(this, confirmExportText()) == Ui::Answer::No)
            return;
        const QString path = writeChosenFile();
        // The quotes keep a path with blanks in it together as one item.
        if (Ui::confirm(this, confirmOpenText()) != Ui::Answer::No)
            TMisc::Open(QLatin1Char('"') + path + QLatin1Char('"'));
    } catch (const std::exception &) {
        Ui::plain(this, failureText());
    }
}

// Passes the model to the writer as callbacks, so the writers need not know RecordsModel. The
// progress window belongs to this call and is gone, on return or on an exception, before the
// caller shows its next message.
QString TfrmExpBiglietti::writeChosenFile()
{
    const int rows = records->rowCount();
    std::unique_ptr<QProgressDialog> progress;
    // With 2000 rows no window is made; with 2001 one is, and even then it appears only if the
    // work outlasts its delay.
    if (rows > 2000)
        progress = progressFor(this, QStringLiteral("Esportazione delle schede in corso..."), rows);
    const RecordsModel *model = records;
    const SpreadsheetWriter::CellInto cellInto = [model](int row, int column, QString &text) {
        model->cellInto(row, column, text);
    };
    // Captures the pointer by reference and tests it at each call, because a small export has no
    // window.
    const SpreadsheetWriter::Progress shown = [&progress](int done) {
        if (progress)
            progress->setValue(done);
    };
    // The result tells the writer whether the model holds stored bytes for the cell; if not, the
    // writer takes the text from cellInto.
    const SpreadsheetWriter::CellBytes cellBytes = [model](int row, int column, const char **bytes, int *length) {
        return model->cellBytes(row, column, bytes, length);
    };
    // Both branches give the writer the same rows and callbacks; only the target path and the
    // format differ.
    if (cboFormato->currentIndex() == 1) {
        const QString path = WorkbookWriter::filePath();
        WorkbookWriter::save(path, rows, cellInto, cellBytes, shown);
        return path;
    }
    const QString path = SpreadsheetWriter::filePath();
    SpreadsheetWriter::save(path, rows, cellInto, cellBytes, shown);
    return path;
}

void TfrmExpBiglietti::cmdGuidaClick() { ApriGuida(this, HelpTopic::EsportazioneExcel); }

void TfrmExpBiglietti::cmdEsciClick() { reject(); }
