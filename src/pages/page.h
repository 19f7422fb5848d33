#pragma once

#include "frame/commandframe.h"
#include "frame/encodings.h"
#include "pages/control.h"
#include "pages/view.h"
#include "store/values.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace gsmalarm {

struct OptionByte
{
    QString control;
    std::uint8_t value;
};

struct Field
{
    int offset;
    Encoding encoding;
    QString source;                   // control name; empty for Choice
    int cap = 0;                      // Ucs2Text only
    std::vector<OptionByte> options;  // Choice only, tested in this order
};

int fieldWidth(const Field &field);

// How a refusal names its field: by its caption and its control name (the command line, where the
// name is what `frames --layout` and profiles show), or by the caption the window shows beside it.
enum class FieldNaming { CaptionAndControl, CaptionOnly };

// A value that cannot be packed: which page, which control, and which rule it breaks (with the
// character or the limit). The front ends word it.
struct PackError
{
    QString control;
    QString label;
    EncodingError error;
    QString page; // how messages name the page; packPage fills it in
    QString text; // the refused text; packPage fills it in

    // What is wrong, naming the page, the field and what the field may hold.
    QString problem(FieldNaming naming = FieldNaming::CaptionAndControl) const;
    // The problem, and that the page was not written.
    QString message(FieldNaming naming = FieldNaming::CaptionAndControl) const;
};

using PackResult = std::optional<PackError>;
using PackRefusals = std::vector<PackError>;

// Every refusal of a page at once, one problem a line, and that the page was not written.
QString refusalsMessage(const PackRefusals &refusals, FieldNaming naming = FieldNaming::CaptionAndControl);
// The rules that are not a plain field (page 5's switch options, page 9's channel mask).
using FrameRule = std::function<PackResult(CommandFrame &, const ValueSet &, const SettingList &)>;

// Bytes that a frame's rule fills, as the frame's byte map shows them. The rule itself is code; this
// says where it writes and from what.
struct RuleBytes
{
    int offset;
    int length;
    QStringList controls; // the values the rule reads there; empty for a constant
    QString meaning;      // what the bytes hold
    std::optional<Encoding> encoding; // how a value is packed there, where the rule packs one
    QString caption;      // what the bytes are, in the user's words, for traces and logs
};

// What the progress window does after a frame's reply.
enum class ProgressAfterReply { None, ShowOnly, ShowAndStart };

struct FrameSpec
{
    std::uint8_t code;
    int length;
    std::vector<Field> fields;
    FrameRule rule;                  // runs after the fields
    std::vector<RuleBytes> ruleBytes; // where the rule writes
    int replyBytes = 1;              // waiting bytes that count as an answer
    ProgressAfterReply progress = ProgressAfterReply::ShowAndStart;
    int pauseSleeps = 0;             // sleeps after the reply, before the next frame is built
    std::chrono::milliseconds pauseInterval{10};
};

// One page or window that the tool writes: its stored values, its frames and its save list.
struct PageSpec
{
    QString id;          // "2".."9", "ring"
    QString title;       // what the user calls it
    QString displayName;    // how messages name it: "第6页 短信数传设置"
    QString profileSection; // the heading of its values in a settings profile
    QString traceName;      // how a trace names it, before its title: "第6页"
    QString writeButton; // the control name of its write button
    SettingList settings;  // load order
    QStringList saveKeys;  // save order, keys spelled as the save step spells them
    std::vector<FrameSpec> frames;
    std::chrono::milliseconds pollInterval{10};
    int pollLimit = 100;
    bool clearsIdentity = true; // empties page 1's model and IMEI fields first
    // Values that start from a setting at every run and are never saved by the page (page 7's
    // passphrase): loaded with the page, not part of its save list.
    SettingList initialValues;
    // Where the window shows the page, and the page's table: one row per control, in the order the
    // page shows them. Everything above except the frames' timing is derived from the rows.
    PageView view;

    const ControlList &controls() const { return view.items; }
};

// Keeps the rows as the page's view and derives its settings, save list, initial values and frame
// fields from them. The settings and the save list run as the store table lists them: texts, then
// options, then check boxes, then drop-downs, each by the number in its name; loadOrder (control
// names) overrides the load order.
// A frame's fields are the rows' places in that frame, in offset order; options at one offset form one
// Choice field, tested in row order.
void derivePage(PageSpec &page, ControlList controls, const QStringList &loadOrder = {});

// The row of a control; nullptr when the page has none of that name.
const Control *findControl(const PageSpec &page, const QString &name);

// What the user reads for a control: its label where the table gives one, an option's or check
// box's own text, else the label row that names it on the page; empty when nothing names it.
QString captionOf(const PageSpec &page, const Control &control);

// The most characters of a control's text that the page's frames carry: the fewest of any field
// or rule bytes it goes into; nothing when it goes into none. What lies beyond is never sent.
std::optional<int> textCapacity(const PageSpec &page, const QString &control);

// A frame field of a phone text, for frames built by hand.
Field phoneField(int offset, const QString &source);

// Fills a frame from its table and its rule. On an error the frame is not to be sent.
PackResult packFrame(const FrameSpec &layout, const ValueSet &values, const SettingList &settings, CommandFrame *frame);

// Every frame of a page, in sending order; no frame at all when any value cannot be packed or a text
// breaks its input rule (checkPage): the encodings cut and clamp, a write never does.
PackResult packPage(const PageSpec &page, const ValueSet &values, std::vector<CommandFrame> *frames);
// The same, with every text box that breaks its rule named at once (the page's order), so that a
// page with two bad boxes says both; empty when the frames were built.
PackRefusals packPageRefusals(const PageSpec &page, const ValueSet &values, std::vector<CommandFrame> *frames);

// The input rule of a text box, the one the write, the profile import and the window all keep: the
// rule of each encoding its frames pack the text with (a phone number: hexadecimal digits; seconds:
// a whole number 1-65535; an A/D number: digits, one point, a leading minus, as many characters as
// the field carries). Nothing when the text keeps it or the control has no such rule; otherwise the
// refusal, naming the page and the field.
PackResult checkInput(const PageSpec &page, const QString &control, const QString &text);
// The same for the control's text in a set of values; a text that is not sent (a seconds box on a
// relay set to switch output) is not looked at.
PackResult checkInput(const PageSpec &page, const QString &control, const ValueSet &values);
// The option that, when chosen, keeps a control's text from being sent; empty for none. A box
// marked while typed asks the same rule as the write (checkInput with the values) when it changes.
QString unsentWhenChosen(const PageSpec &page, const QString &control);
// The first text box of the page whose text in values breaks its rule, in the page's order.
PackResult checkPage(const PageSpec &page, const ValueSet &values);
// Every text box that values holds a text for and whose text breaks its rule, in the page's order.
std::vector<PackError> refusedInputs(const PageSpec &page, const ValueSet &values);
// What a box with a rule may hold, in a few words, for its tooltip; empty when it has none.
QString inputRuleText(const PageSpec &page, const QString &control);


} // namespace gsmalarm
