#pragma once

#include "frame/encodings.h"
#include "pages/page.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace gsmalarm {

// What each encoding does with a field of a page's frame: its width, how a value is packed, how the
// value is read back into a value set, and how the bytes read in a trace. One entry per encoding.
struct FieldCodec
{
    int (*width)(const Field &field);
    std::optional<EncodingError> (*pack)(CommandFrame &frame, const Field &field, const ValueSet &values);
    void (*decode)(const QByteArray &bytes, const Field &field, ValueSet &values);
    QString (*show)(const QByteArray &bytes, const Field &field);
    // The most characters of a text the field carries (the rest is never sent); 0 for a field
    // that carries no text.
    int (*characters)(const Field &field);
};

const FieldCodec &codecOf(Encoding encoding);

} // namespace gsmalarm
