#pragma once

#include "pages/ownercard.h"
#include "print/ownercardprinter.h"

#include <QDialog>
#include <QPrinter>

class QCheckBox;
class QComboBox;
class QLabel;
class QPrintPreviewWidget;

namespace gsmalarm {

// "打印使用卡": the owner's card in a preview, with the paper, the passphrase choice (off each time
// the dialog opens), printing through the system's print dialog and saving as a PDF file.
class CardDialog : public QDialog
{
    Q_OBJECT
public:
    // values: what was written (the store), with the values a page starts from at every run as the
    // page shows them; unsavedPages: the pages showing values not written yet, named in a warning.
    CardDialog(const QString &model, std::vector<CardPageValues> values, const QStringList &unsavedPages, QWidget *parent = nullptr);

    // The card as the dialog's choices make it now.
    OwnerCard card() const;
    CardPaper paper() const;
    QCheckBox *passphraseSwitch() const { return m_passphrase; }
    QComboBox *paperChoice() const { return m_paper; }
    QPrintPreviewWidget *preview() const { return m_preview; }
    // Writes the card to path; false with the message shown when it could not.
    bool saveAsPdf(const QString &path);

private:
    void paintOn(QPrinter *printer);
    void refresh();
    void choosePdf();
    void print();

    QString m_model;
    std::vector<CardPageValues> m_values;
    QPrinter m_printer;
    QCheckBox *m_passphrase = nullptr;
    QComboBox *m_paper = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QLabel *m_sheetsNote = nullptr; // said when the card runs onto a second sheet
};

} // namespace gsmalarm
