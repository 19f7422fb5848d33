#pragma once

#include "pages/ownercard.h"

#include <QDate>
#include <QPageSize>
#include <QString>

#include <optional>
#include <vector>

class QPagedPaintDevice;

namespace gsmalarm {

// The owner's card on paper: a title with the device's model and the date, then each page's section
// (CardSection) in two columns. The type is made as large as lets the whole card fit on one sheet;
// below the smallest size it goes on over further sheets. Long texts wrap; nothing is cut.
struct OwnerCard
{
    QString model;          // page 1's model field; empty when unknown
    QDate date;
    bool withPassphrase = false; // the sections hold the passphrase: the card says to keep it safe
    std::vector<CardSection> sections;
};

enum class CardPaper { A4, A5 };

QPageSize pageSizeOf(CardPaper paper);
// "A4" / "A5" (any letter case); nothing for anything else.
std::optional<CardPaper> cardPaperByName(const QString &name);

// Sets the device's page size and margins for paper.
void prepareCardPage(QPagedPaintDevice &device, CardPaper paper);
// Paints the card on a device whose page is set up (a PDF writer, a printer); returns the number
// of sheets.
int paintOwnerCard(QPagedPaintDevice &device, const OwnerCard &card);

// The card as a PDF file. The file appears whole or not at all: on any failure the file at path
// stays as it was and error says why, in Chinese.
bool writeOwnerCardPdf(const QString &path, const OwnerCard &card, CardPaper paper, QString *error);

} // namespace gsmalarm
