/*
 * Builds the rows of the page tables: a free function such as textBox or option makes a Control
 * with its name, kind and geometry, and chained calls then add the stored value, the frame fields
 * and the look. The chain methods work on a temporary, change it and move it on by value, so a row
 * is written as one expression. Where two calls set the same member the later one wins, except
 * that stored leaves an existing default alone. The calls that place a field add to the list
 * instead of replacing it.
 */
#include "pages/control.h"

namespace gsmalarm {

namespace {

Control row(const QString &name, WidgetKind kind, const QString &caption, Twips geometry)
{
    // Whatever is not set here keeps the initial value from the struct, so a new row has an empty
    // key and no fields: it is neither stored nor sent until the chain says so.
    Control control;
    control.name = name;
    control.kind = kind;
    control.caption = caption;
    control.geometry = geometry;
    return control;
}

} // namespace

ValueKind Control::valueKind() const
{
    switch (kind) {
    case WidgetKind::OptionButton:
        return ValueKind::Option;
    case WidgetKind::CheckBox:
        return ValueKind::Check;
    // Also covers kinds that hold no value, such as Label; isStored tells whether there is a value
    // to keep.
    default:
        return ValueKind::Text;
    }
}

Control Control::stored() &&
{
    key = name;
    // Only an empty default is filled in, so ticked().stored() and stored().ticked() both end with
    // "1". A text box keeps its empty default.
    if (defaultValue.isEmpty() && kind == WidgetKind::OptionButton)
        defaultValue = QStringLiteral("False");
    if (defaultValue.isEmpty() && kind == WidgetKind::CheckBox)
        defaultValue = QStringLiteral("0");
    // Within the method *this is an lvalue, so without std::move the return would copy the whole
    // row.
    return std::move(*this);
}

Control Control::storedAs(const QString &storeKey) &&
{
    // stored() comes first because it sets key to the control's name, which the next line
    // replaces; it is called for the default it fills in.
    Control control = std::move(*this).stored();
    control.key = storeKey;
    return control;
}

Control Control::savedAs(const QString &spelling) &&
{
    // Leaves key as it is, so the row still needs stored() or storedAs() to count as stored.
    saveKey = spelling;
    return std::move(*this);
}

Control Control::byDefault(const QString &value) &&
{
    defaultValue = value;
    return std::move(*this);
}

Control Control::chosen() &&
{
    defaultValue = QStringLiteral("True");
    return std::move(*this);
}

Control Control::ticked() &&
{
    defaultValue = QStringLiteral("1");
    return std::move(*this);
}

Control Control::inGroup(const QString &optionGroup) &&
{
    group = optionGroup;
    return std::move(*this);
}

Control Control::labelled(const QString &text) &&
{
    label = text;
    return std::move(*this);
}

Control Control::initialFrom(const QString &storeKey, const QString &value) &&
{
    // Takes the place of stored(). With a key set, isStored() is true for this row as well, so
    // code that saves has to look at initial too.
    key = storeKey;
    defaultValue = value;
    initial = true;
    return std::move(*this);
}

Control Control::secretValue() &&
{
    secret = true;
    return std::move(*this);
}

Control Control::inSeconds() &&
{
    seconds = true;
    return std::move(*this);
}

Control Control::listedOnCard() &&
{
    onCard = true;
    return std::move(*this);
}

Control Control::usedOnlyWith(const QStringList &controls) &&
{
    // Replaces the list, so all the names must be given in one call.
    usedWith = controls;
    return std::move(*this);
}

Control Control::sentUnless(const QString &option) &&
{
    unlessChosen = option;
    return std::move(*this);
}

Control Control::choosesPort(int number) &&
{
    portNumber = number;
    return std::move(*this);
}

Control Control::withRole(ButtonRole buttonRole) &&
{
    role = buttonRole;
    return std::move(*this);
}

Control Control::colours(const QString &fore, const QString &back) &&
{
    // Both colours are set each time: leaving out the second argument empties a background given
    // earlier.
    foreground = fore;
    background = back;
    return std::move(*this);
}

Control Control::captionedBy(const QString &labelRow) &&
{
    captionLabel = labelRow;
    return std::move(*this);
}

Control Control::inBox(const QString &box) &&
{
    parent = box;
    return std::move(*this);
}

Control Control::font(double points) &&
{
    fontPoints = points;
    return std::move(*this);
}

Control Control::thickness(int width) &&
{
    lineWidth = width;
    return std::move(*this);
}

Control Control::at(int offset, Encoding encoding, int cap) &&
{
    // With two leading integers the first is the frame and the second the offset, so the 0 here
    // selects the first frame sent.
    return std::move(*this).at(0, offset, encoding, cap);
}

Control Control::at(int frame, int offset, Encoding encoding, int cap) &&
{
    // Each call appends, so one control can fill several places, in the same frame or in others.
    // The final 0 is the choice byte, which this path does not use.
    fields.push_back(FieldPlace{frame, offset, encoding, cap, 0});
    return std::move(*this);
}

Control Control::phone(int offset, int frame) &&
{
    // The offset comes first in this method's own arguments and the frame second, the reverse of
    // at(). For example, phone(8) becomes frame 0, offset 8.
    return std::move(*this).at(frame, offset, Encoding::PackedPhone, 0);
}

Control Control::text(int offset, int cap, int frame) &&
{
    return std::move(*this).at(frame, offset, Encoding::Ucs2Text, cap);
}

Control Control::choice(int offset, std::uint8_t byte, int frame) &&
{
    // Appended directly because at() has no parameter for the byte. The options of a group name
    // the same offset, each with its own byte.
    fields.push_back(FieldPlace{frame, offset, Encoding::Choice, 0, byte});
    return std::move(*this);
}

Control label(const QString &name, const QString &caption, Twips geometry)
{
    return row(name, WidgetKind::Label, caption, geometry);
}

Control heading(const QString &name, const QString &caption, Twips geometry)
{
    return label(name, caption, geometry).colours(Colour::Blue).font(10.5);
}

Control textBox(const QString &name, Twips geometry, const QString &preset)
{
    // The preset goes into caption, not into the stored default, which byDefault sets.
    return row(name, WidgetKind::TextBox, preset, geometry);
}

Control multiLineBox(const QString &name, Twips geometry)
{
    return row(name, WidgetKind::MultiLineTextBox, {}, geometry);
}

Control option(const QString &name, const QString &caption, Twips geometry)
{
    return row(name, WidgetKind::OptionButton, caption, geometry);
}

Control checkBox(const QString &name, const QString &caption, Twips geometry)
{
    return row(name, WidgetKind::CheckBox, caption, geometry);
}

Control comboBox(const QString &name, Twips geometry, const QStringList &items)
{
    // No caption is given; valueKind treats the box's value as text, not as an index into items.
    Control control = row(name, WidgetKind::ComboBox, {}, geometry);
    control.items = items;
    return control;
}

Control button(const QString &name, const QString &caption, Twips geometry)
{
    return row(name, WidgetKind::Button, caption, geometry);
}

Control picture(const QString &name, Twips geometry)
{
    return row(name, WidgetKind::Picture, {}, geometry);
}

Control line(const QString &name, Twips geometry, const QString &colour, int width)
{
    return row(name, WidgetKind::Line, {}, geometry).colours(colour).thickness(width);
}

Control groupBox(const QString &name, Twips geometry)
{
    return row(name, WidgetKind::GroupBox, {}, geometry);
}

} // namespace gsmalarm
