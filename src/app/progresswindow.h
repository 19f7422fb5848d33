#pragma once

#include <QTimer>
#include <QWidget>

class QProgressBar;

namespace gsmalarm {

// Form3 "通信等待,请稍后....": after a write's reply its timer steps the bar to 13 and closes the
// window; the identity query sets the bar itself. It deletes itself when closed, so a new one
// starts at 0 while one still open is reused and goes on from its value.
class ProgressWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Maximum = 13;

    explicit ProgressWindow(QWidget *parent = nullptr);

    void setValue(int value);
    int value() const;
    void startTimer();
    void stopTimer();
    bool isTimerActive() const { return m_timer.isActive(); }

private:
    void tick();

    QProgressBar *m_bar;
    QTimer m_timer;
};

} // namespace gsmalarm
