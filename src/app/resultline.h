#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace gsmalarm {

// The line under Form1's fixed layout: the last exchange's result (green when it went well, red
// when not; the whole text and its details in the tooltip), what the text box being typed in
// still takes, and the "关于" button.
class ResultLine : public QObject
{
public:
    static constexpr int Height = 34;

    // Along the window's bottom edge, from left.
    ResultLine(QWidget *window, int left);

    // The result, also on alsoOn (a window's own result line) when given.
    void showResult(const QString &text, bool ok, const QStringList &details, QLabel *alsoOn = nullptr);
    // Cut at its start when it is long (the count stays), whole in the tooltip.
    void showHint(const QString &text);

private:
    void showAbout();

    QWidget *m_window;
    QLabel *m_result;
    QLabel *m_hint;
};

} // namespace gsmalarm
