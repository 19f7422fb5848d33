#pragma once

#include "frame/encodings.h"
#include "pages/widgets.h"
#include "store/values.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace gsmalarm {

// How one field of a frame is filled from a control.
enum class Encoding {
    PackedPhone,       // 8 bytes from a phone text
    Ucs2Text,          // cap bytes from a free text
    CheckFlag,         // 1 byte from a check box: ticked 0xFF, clear 0x00
    InvertedCheckFlag, // 1 byte from a check box: ticked 0x00, clear 0xFF
    Choice,            // 1 byte from an option group: the chosen option's byte (FlagByte pair, ModeByte)
    SecondsWord,       // 2 bytes from a seconds text
    PackedNumber,      // 3 bytes from a number text (6 characters)
    PackedNumberShort, // bytes 1 and 2 of a PackedNumber (4 characters)
    RelayChoice,       // 1 byte from a relay drop-down
    UnitBytes,         // 3 bytes from a unit text
};

// Where a control's value goes in one of the page's frames (frame 0 is the first one sent).
struct FieldPlace
{
    int frame = 0;
    int offset = 0;
    Encoding encoding = Encoding::PackedPhone;
    int cap = 0;                 // Ucs2Text only
    std::uint8_t choiceByte = 0; // Choice only: the byte this option writes when chosen
};

// One control of a page or window, as the page's table lists it: what it shows, where, the value it
// keeps in the store and where that value goes in the frames. Written as a chain, e.g.
//     textBox("Text27", {4635, 6075, 1335, 285}).stored().labelled("DTMF遥控号码1").phone(8)
struct Control
{
    QString name;         // object name; the value's name everywhere
    WidgetKind kind = WidgetKind::Label;
    QString caption;      // label, button, option or check box text; preset text of a box
    Twips geometry;

    // The stored value; a control with an empty key keeps none.
    QString key;          // the store key as the load spells it
    QString saveKey;      // as the save spells it, when that differs in letter case
    QString defaultValue; // text; "True"/"False" for an option, "0"/"1" for a check box
    QString label;        // what the user calls the value, for messages
    QString captionLabel; // the label row that names a box on the page, where the box has no caption of its own
    QString group;        // option group: choosing one clears the others
    bool initial = false; // loaded with the page at every run, never saved by it (page 7's passphrase)

    // Flags the other layers ask for.
    bool secret = false;  // a trace shows its bytes masked
    int portNumber = 0;   // page 1: the COM port number this option chooses
    ButtonRole role = ButtonRole::None; // Button only
    bool seconds = false; // a delay in whole seconds, 1 to 65535, packed by the page's own rule
    // The owner's card: a label that states a fixed command of the device, listed with the values;
    // and the values this one matters only beside (it counts while any of them is in use: an option
    // chosen, a box ticked, a text not empty, a drop-down on something other than its first item).
    bool onCard = false;
    QStringList usedWith;
    QString unlessChosen; // an option that, when chosen, keeps this text from being sent (page 5's switch output)

    // Look.
    QString foreground;   // "#rrggbb", empty for the default
    QString background;
    QString parent;       // the GroupBox it sits in (its geometry is then relative to it)
    int lineWidth = 1;    // Line only
    double fontPoints = 0; // 0 for the default font
    QStringList items;    // ComboBox only

    std::vector<FieldPlace> fields;

    // The chain.
    Control stored() &&;                              // key = name, default empty / False / clear
    Control storedAs(const QString &key) &&;
    Control savedAs(const QString &spelling) &&;
    Control byDefault(const QString &value) &&;
    Control chosen() &&;                              // option chosen by default
    Control ticked() &&;                              // check box ticked by default
    Control inGroup(const QString &group) &&;
    Control labelled(const QString &label) &&;
    Control captionedBy(const QString &labelRow) &&;
    Control initialFrom(const QString &key, const QString &value) &&;
    Control secretValue() &&;
    Control inSeconds() &&;
    Control listedOnCard() &&;
    Control usedOnlyWith(const QStringList &controls) &&;
    Control sentUnless(const QString &option) &&;
    Control choosesPort(int number) &&;
    Control withRole(ButtonRole role) &&;
    Control colours(const QString &foreground, const QString &background = {}) &&;
    Control inBox(const QString &box) &&;
    Control font(double points) &&;
    Control thickness(int width) &&;
    Control at(int offset, Encoding encoding, int cap = 0) &&;        // a field of frame 0
    Control at(int frame, int offset, Encoding encoding, int cap) &&; // a field of any frame
    Control phone(int offset, int frame = 0) &&;
    Control text(int offset, int cap, int frame = 0) &&;
    Control choice(int offset, std::uint8_t byte, int frame = 0) &&;

    ValueKind valueKind() const;
    bool isStored() const { return !key.isEmpty(); }
    bool isMultiLine() const { return kind == WidgetKind::MultiLineTextBox; }
};

using ControlList = std::vector<Control>;

// "Text<n>", the name of a numbered text box.
inline QString textName(int n)
{
    return QStringLiteral("Text%1").arg(n);
}

// The kinds of row, as the tables name them.
Control label(const QString &name, const QString &caption, Twips geometry);
Control heading(const QString &name, const QString &caption, Twips geometry); // blue, 10.5 pt
Control textBox(const QString &name, Twips geometry, const QString &preset = {});
Control multiLineBox(const QString &name, Twips geometry);
Control option(const QString &name, const QString &caption, Twips geometry);
Control checkBox(const QString &name, const QString &caption, Twips geometry);
Control comboBox(const QString &name, Twips geometry, const QStringList &items);
Control button(const QString &name, const QString &caption, Twips geometry);
Control picture(const QString &name, Twips geometry);
Control line(const QString &name, Twips geometry, const QString &colour, int width);
Control groupBox(const QString &name, Twips geometry);

} // namespace gsmalarm
