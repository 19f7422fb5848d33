#pragma once

#include "pages/page.h"
#include "port/tracingport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <utility>
#include <vector>

namespace gsmalarm {

// Reading frames back by the page tables: the simulated device logs what it receives with these,
// and the traffic trace shows what the tool sends.

// The fixed length of a command's frame, from its code and, for the A/D board whose two frames
// share one code, the frame number at offset 8. 0 for a code the device does not know.
int commandFrameLength(std::uint8_t code, std::uint8_t frameNumber);
// The values a page's frames carry, read back field by field (what a page's own rule fills is not
// read back). Choices set the option whose byte the frame holds and clear the others.
ValueSet decodePageValues(const PageSpec &page, const std::vector<QByteArray> &frames);
// How many bytes past the header are needed before commandFrameLength can be asked.
int bytesNeededForLength(std::uint8_t code);

// A field whose value must not be shown (page 7's passphrase): the page's id and the control.
struct HiddenField
{
    QString pageId;
    QString control;
};
using HiddenFields = std::vector<HiddenField>;

// Every value the page tables mark secret (page 7's passphrase).
HiddenFields secretFields();

// The frame's page and frame number as one line.
QString describeFrame(const QByteArray &frame);
// One line per field of the page's table: the source control, its label and its decoded value;
// bytes that no field covers and that are not 0xFF are listed by offset. Hidden fields show no value.
QStringList decodeFields(const QByteArray &frame, const HiddenFields &hidden = {});

// The byte ranges [first, last] that hidden fields occupy in this frame.
std::vector<std::pair<int, int>> hiddenSpans(const QByteArray &frame, const HiddenFields &hidden);

// Page 7's passphrase: its bytes and its decoded text never reach a trace or a log.
const HiddenFields &tracedSecrets();

// What a traffic trace says of the frames, by the page tables; the passphrase stays hidden.
class PageFrameDescriber : public FrameDescriber
{
public:
    QString title(const QByteArray &frame) const override;
    QStringList fields(const QByteArray &frame) const override;
    std::vector<std::pair<int, int>> secretSpans(const QByteArray &frame) const override;
    QStringList replyNotes(const QByteArray &lastFrame, const QByteArray &received) const override;
};

} // namespace gsmalarm
