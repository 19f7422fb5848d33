/*
 * Events get the time elapsed since the log was constructed, then take the same path as plain
 * lines to whichever outputs are set.
 */
#include "sim/simdevice.h"

namespace gsmalarm::sim {

Log::Log(std::FILE *console, std::FILE *file) : m_console(console), m_file(file), m_start(SimClock::now()) {}

void Log::line(const QString &text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    for (std::FILE *out : {m_console, m_file}) {
        if (out) {
            std::fputs(bytes.constData(), out);
            // Flushed per line, so a script reading a pipe sees it at once.
            std::fflush(out);
        }
    }
    if (m_kept)
        m_kept->append(text);
}

void Log::event(const QString &text)
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(SimClock::now() - m_start).count();
    // 1500000 µs gives [0001.500000]; without zero padding, 5 µs would read as .5. The text goes
    // in last, so a %1 inside it stays untouched.
    line(QStringLiteral("[%1.%2] %3")
             .arg(elapsed / 1000000, 4, 10, QLatin1Char('0'))
             .arg(elapsed % 1000000, 6, 10, QLatin1Char('0'))
             .arg(text));
}

} // namespace gsmalarm::sim
