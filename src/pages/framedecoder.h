#pragma once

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
// How many bytes past the header are needed before commandFrameLength can be asked.
int bytesNeededForLength(std::uint8_t code);

// The frame's page and frame number as one line.
QString describeFrame(const QByteArray &frame);
// One line per field of the page's table: the source control, its label and its decoded value;
// bytes that no field covers and that are not 0xFF are listed by offset. Fields filled from a
// control in maskedControls show no value.
QStringList decodeFields(const QByteArray &frame, const QStringList &maskedControls = {});

// The byte ranges [first, last] that fields filled from the given controls occupy in this frame.
std::vector<std::pair<int, int>> fieldSpans(const QByteArray &frame, const QStringList &controls);

} // namespace gsmalarm
