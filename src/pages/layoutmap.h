#pragma once

#include "pages/page.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace gsmalarm {

// A frame's bytes as its page's table lays them out, for reading a frame by hand: the header, every
// field, what the page's own rule fills and the gaps that stay 0xFF, in offset order. Every byte of
// the frame is in exactly one row, except that the options of one group share their byte.
struct LayoutRow
{
    enum class Kind { Signature, Code, Field, Rule, Gap };
    Kind kind = Kind::Gap;
    int offset = 0;
    int length = 0;
    std::optional<Encoding> encoding; // Field; Rule where it packs a value
    std::uint8_t choiceByte = 0;      // Choice only: the byte the option writes when chosen
    QStringList controls;             // Field: the one control; Rule: the values it reads
    QString storeKey;                 // Field: the control's store key, where it differs from its name
    QString caption;                  // Field: what the user reads beside the control; Rule: what the bytes hold
};

struct FrameLayout
{
    std::uint8_t code = 0;
    int length = 0;
    std::vector<LayoutRow> rows;
};

// One layout per frame of the page, in sending order.
std::vector<FrameLayout> pageLayout(const PageSpec &page);
// Page 1's only frame: the header alone.
FrameLayout identityQueryLayout();

// The layouts as Markdown: the heading, one table per frame, then what each encoding used means.
QString layoutMarkdown(const QString &heading, const std::vector<FrameLayout> &frames);

} // namespace gsmalarm
