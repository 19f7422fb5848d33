/*
 * Shows the owner's card in a preview and sends it to a printer or a PDF file. card() puts the
 * card together anew at each call from the values and the state of the choices, and preview,
 * printing and PDF all take it from there, so they follow the same choices. The preview and the
 * print dialog share m_printer, so a new paper is set on it before the preview paints again.
 */
#include "app/carddialog.h"
#include "text/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gsmalarm {

CardDialog::CardDialog(const QString &model, std::vector<CardPageValues> values, const QStringList &unsavedPages, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_values(std::move(values))
    , m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("cardDialog"));
    setWindowTitle(Text::tr("打印使用卡"));
    auto *layout = new QVBoxLayout(this);

    auto *about = new QLabel(Text::tr("使用卡列出已写入设备的设置（短信遥控指令、DTMF指令、振铃遥控、报警号码和报警短信、输出方式、A/D通道），"
                                "交给设备的使用者保管。空着或不起作用的设置不列出。"),
                             this);
    about->setWordWrap(true);
    layout->addWidget(about);
    if (!unsavedPages.isEmpty()) {
        auto *warning = new QLabel(Text::tr("注意：%1 上有尚未写入设备的改动，使用卡上不含这些改动。请先写入这些页面，再打印使用卡。")
                                       .arg(unsavedPages.join(Text::tr("、"))),
                                   this);
        warning->setObjectName(QStringLiteral("unwrittenWarning"));
        warning->setWordWrap(true);
        warning->setStyleSheet(QStringLiteral("color: #c00000"));
        layout->addWidget(warning);
    }

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(Text::tr("纸张："), this));
    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("cardPaper"));
    m_paper->addItem(QStringLiteral("A4"));
    m_paper->addItem(QStringLiteral("A5"));
    choices->addWidget(m_paper);
    choices->addSpacing(16);
    m_passphrase = new QCheckBox(Text::tr("在卡上印出安全密语"), this);
    m_passphrase->setObjectName(QStringLiteral("cardPassphrase"));
    m_passphrase->setToolTip(Text::tr("安全密语可以用短信改写设备的设置。只有需要时才印出，并妥善保管这张卡。"));
    choices->addWidget(m_passphrase);
    choices->addStretch();
    layout->addLayout(choices);
    m_sheetsNote = new QLabel(this);
    m_sheetsNote->setObjectName(QStringLiteral("cardSheets"));
    m_sheetsNote->setWordWrap(true);
    m_sheetsNote->setStyleSheet(QStringLiteral("color: #c00000"));
    // Hidden until paintOn() has counted the sheets.
    m_sheetsNote->hide();
    layout->addWidget(m_sheetsNote);

    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setObjectName(QStringLiteral("cardPreview"));
    m_preview->setMinimumSize(480, 420);
    // The preview draws no card itself: it emits this signal when it needs its pages, and
    // updatePreview() makes it do so again.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &CardDialog::paintOn);
    layout->addWidget(m_preview, 1);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *printButton = buttons->addButton(Text::tr("打印…"), QDialogButtonBox::ActionRole);
    printButton->setObjectName(QStringLiteral("cardPrint"));
    QPushButton *pdfButton = buttons->addButton(Text::tr("另存为PDF…"), QDialogButtonBox::ActionRole);
    pdfButton->setObjectName(QStringLiteral("cardSavePdf"));
    buttons->addButton(QDialogButtonBox::Close)->setText(Text::tr("关闭"));
    connect(printButton, &QPushButton::clicked, this, &CardDialog::print);
    connect(pdfButton, &QPushButton::clicked, this, &CardDialog::choosePdf);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only now: adding the first paper already moves the current index from -1 to 0,
    // which would have called refresh() while m_preview was still null.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &CardDialog::refresh);
    connect(m_passphrase, &QCheckBox::toggled, this, &CardDialog::refresh);
    // The page has to be set before the preview is first painted; nothing has called refresh() yet
    // to do it.
    prepareCardPage(m_printer, paper());
    resize(760, 720);
}

// Goes by the order in which the constructor adds the papers: A5 is index 1, and whatever else is
// current counts as A4.
CardPaper CardDialog::paper() const
{
    return m_paper->currentIndex() == 1 ? CardPaper::A5 : CardPaper::A4;
}

OwnerCard CardDialog::card() const
{
    OwnerCard card;
    card.model = m_model;
    // Taken at each call, so a dialog left open past midnight puts the new day on the card.
    card.date = QDate::currentDate();
    card.withPassphrase = m_passphrase->isChecked();
    // The passphrase choice goes two ways, as a flag on the card and into the making of the
    // sections; both come from the one reading of the check box, so they cannot differ.
    card.sections = cardSections(m_values, card.withPassphrase ? Passphrase::Shown : Passphrase::Hidden);
    return card;
}

void CardDialog::paintOn(QPrinter *printer)
{
    // The type shrinks until the card fits one sheet, but not below what can be read: a card with
    // very many settings goes on over a second one.
    const int sheets = paintOwnerCard(*printer, card());
    m_sheetsNote->setText(Text::tr("设置较多，这张使用卡要印 %1 页。").arg(sheets));
    // The count is known only once the card is painted, so the note follows each painting and
    // disappears again when, say, a change from A5 to A4 brings the card back to one sheet.
    m_sheetsNote->setVisible(sheets > 1);
}

void CardDialog::refresh()
{
    prepareCardPage(m_printer, paper());
    m_preview->updatePreview();
}

// The file is written without m_printer, so saving leaves the print settings as they are, and the
// paper has to be passed along.
bool CardDialog::saveAsPdf(const QString &path)
{
    QString error;
    if (writeOwnerCardPdf(path, card(), paper(), &error))
        return true;
    QMessageBox box(QMessageBox::Warning, Text::tr("另存为PDF"), error, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("cardSaveFailed"));
    box.exec();
    return false;
}

void CardDialog::choosePdf()
{
    const QString path = QFileDialog::getSaveFileName(this, Text::tr("另存为PDF"), QDir::home().filePath(Text::tr("使用卡.pdf")), Text::tr("PDF 文件 (*.pdf)"));
    // The path is empty when the file dialog was cancelled.
    if (!path.isEmpty())
        saveAsPdf(path);
}

void CardDialog::print()
{
    // Works on m_printer itself, so what is chosen here stays set for later prints from this
    // dialog.
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(Text::tr("打印使用卡"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    paintOwnerCard(m_printer, card());
    // The print dialog may have changed the page of the shared printer; painting the preview again
    // brings it and the sheets note into line.
    m_preview->updatePreview();
}

} // namespace gsmalarm
