#pragma once

#include <QString>

namespace gsmalarm {

// What a page looks like, as data: the window builds its widgets from the page tables' rows. Positions
// and sizes are in twips (15 twips to a pixel). Kept free of widget types so that the tables live
// beside the frame layouts in the core.
enum class WidgetKind {
    Label,
    TextBox,
    MultiLineTextBox,
    OptionButton,
    CheckBox,
    ComboBox,      // pick-only drop-down
    Button,
    Picture,       // the small page icon
    Line,          // from (left, top) to (left + width, top + height)
    GroupBox,      // a bordered box without caption that holds other items
};

// What a button does in the window; the window wires its buttons by these roles.
enum class ButtonRole {
    None,
    WritePage,     // writes the page it sits on
    IdentityQuery, // asks the device for its model and IMEI
    Batch,         // writes pages 2 to 7
    Help,          // opens the help window
    RingWindow,    // opens the ring-control window
    ClosePage,     // closes the window it sits on, without saving
};

struct Twips
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Colours the pages use.
namespace Colour {
inline const QString Red = QStringLiteral("#ff0000");
inline const QString Yellow = QStringLiteral("#ffff00");
inline const QString Blue = QStringLiteral("#0000ff");
inline const QString Black = QStringLiteral("#000000");
inline const QString Green = QStringLiteral("#00ff00");
inline const QString DarkGreen = QStringLiteral("#004000");
inline const QString LightCyan = QStringLiteral("#c0ffff");
inline const QString LightGreen = QStringLiteral("#c0ffc0");
inline const QString Purple = QStringLiteral("#800080");
} // namespace Colour

} // namespace gsmalarm
