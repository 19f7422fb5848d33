/*
 * Shows a small fixed-size window whose progress bar is either set from outside or counted up by a
 * 1 ms timer, which closes the window once the bar is full.
 */
#include "app/progresswindow.h"
#include "text/text.h"

#include "app/appicon.h"
#include "app/controls.h"

#include <QProgressBar>

namespace gsmalarm {

ProgressWindow::ProgressWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(Text::tr("通信等待,请稍后...."));
    setWindowIcon(applicationIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(twipsToPixels(4725), twipsToPixels(1080));

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("ProgressBar1"));
    m_bar->setGeometry(twipsToPixels(405), twipsToPixels(360), twipsToPixels(3840), twipsToPixels(285));
    m_bar->setRange(0, Maximum);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    m_timer.setObjectName(QStringLiteral("Timer1"));
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &ProgressWindow::tick);
}

void ProgressWindow::setValue(int value)
{
    // QProgressBar ignores a value outside 0 to 13. Setting 13 here leaves the window open.
    m_bar->setValue(value);
}

int ProgressWindow::value() const
{
    return m_bar->value();
}

void ProgressWindow::startTimer()
{
    m_timer.start();
}

void ProgressWindow::stopTimer()
{
    m_timer.stop();
}

void ProgressWindow::tick()
{
    // The bar is its own counter: from 10, the third tick reaches 13 and closes.
    m_bar->setValue(m_bar->value() + 1);
    if (m_bar->value() == Maximum) {
        // Deletion after close() waits for the event loop, so a running timer could tick again
        // before it.
        m_timer.stop();
        close();
    }
}

} // namespace gsmalarm
