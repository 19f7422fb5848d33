// Any text in any text box of any page: packing gives every frame of the page at its length with
// its header, or a refusal that names the control and the character, never a crash.
#include "fuzzcheck.h"
#include "fuzzinput.h"

#include "pages/pages.h"

using namespace gsmalarm;
using namespace gsmalarm::fuzz;

namespace {

// Takes bytes in the order of the settings, so the same input always gives the same values. Once
// the input has run out, texts come out empty, options unchosen and checks 0.
void fill(FuzzInput &input, const SettingList &settings, ValueSet *values)
{
    for (const Setting &setting : settings) {
        switch (setting.kind) {
        case ValueKind::Text:
            values->setText(setting.control, input.text());
            break;
        case ValueKind::Option:
            // As the store and the window give them: choosing one clears its group.
            values->setChosen(setting.control, input.byte() & 1, settings);
            break;
        case ValueKind::Check:
            // The remainder covers a check's three states, 0 to 2: a byte of 7 gives 1.
            values->setChecked(setting.control, input.byte() % 3);
            break;
        }
    }
}

// Looks in both lists that the fuzzer fills, the page's settings first; null if neither has the
// control.
const Setting *settingOf(const PageSpec &page, const QString &control)
{
    if (const Setting *setting = findSetting(page.settings, control))
        return setting;
    return findSetting(page.initialValues, control);
}

// Holds a refusal against the very text that caused it: the reason must be true of that text, and
// the message must let the user find the field.
void checkRefusal(const PageSpec &page, const ValueSet &values, const PackError &error)
{
    const Setting *setting = settingOf(page, error.control);
    // Must come first, as the next check reads through the pointer.
    require(setting != nullptr, "a refusal names a control of the page");
    require(setting->kind == ValueKind::Text, "only a text can be refused");
    const QString text = values.text(error.control);
    if (error.error.reason == EncodingError::Reason::Empty) {
        require(text.trimmed().isEmpty(), "an 'empty' refusal is for a blank text");
    } else if (error.error.reason == EncodingError::Reason::TooLong) {
        // Position 0 stands for the text as a whole; the branches below rely on it.
        require(error.error.limit > 0 && text.size() > error.error.limit, "a 'too long' refusal is for a text beyond its field");
    } else if (error.error.position == 0) {
        require(error.error.reason == EncodingError::Reason::OutOfRange || error.error.reason == EncodingError::Reason::NotNumber,
                "only a whole text is refused without a character");
    } else {
        // Positions count from 1: for a refused x in "12x4" the position is 3 and the character is
        // at(2). The range is checked first because at() must not be given an index outside the
        // text.
        require(error.error.position >= 1 && error.error.position <= text.size(), "the refused character is inside the text");
        require(text.at(error.error.position - 1) == error.error.character, "the refusal names the character at its position");
    }
    require(error.message().contains(error.control) || error.message().contains(error.label),
            "the message names the field");
}

void checkFrames(const PageSpec &page, const std::vector<CommandFrame> &frames)
{
    // The loop uses one index for both lists, so their sizes must agree first. Comparing each
    // frame with the layout at its own index also checks the order of the frames.
    require(frames.size() == page.frames.size(), "every frame of the page is packed");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const CommandFrame &frame = frames[i];
        const FrameSpec &layout = page.frames[i];
        require(frame.size() == layout.length, "a frame has its command's length");
        require(frame.bytes().startsWith(FrameSignature), "a frame starts with COMSMSA");
        require(frame.commandCode() == layout.code, "byte 7 is the command code");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::vector<const PageSpec *> pages = writablePages();
    FuzzInput input(data, size);
    // The first byte picks the page, the remainder keeping the index within the list; all later
    // bytes become values.
    const PageSpec &page = *pages.at(input.byte() % pages.size());
    ValueSet values;
    fill(input, page.settings, &values);
    fill(input, page.initialValues, &values);

    std::vector<CommandFrame> frames;
    // A result that holds something is the refusal; an empty one means success.
    const PackResult result = packPage(page, values, &frames);
    if (result) {
        // A refusal must not leave the frames packed before it for a caller to send.
        require(frames.empty(), "a refused page gives no frame");
        checkRefusal(page, values, *result);
        return 0;
    }
    checkFrames(page, frames);

    // Packing reads nothing but the values: the same values give the same bytes.
    std::vector<CommandFrame> again;
    require(!packPage(page, values, &again), "a page that packed once packs again");
    for (std::size_t i = 0; i < frames.size(); ++i)
        require(again[i].bytes() == frames[i].bytes(), "packing is repeatable");
    return 0;
}
