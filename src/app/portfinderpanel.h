#pragma once

#include "exchange/portfinder.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace gsmalarm {

class MainWindow;

// Page 1's "自动查找报警器": asks every port for the device's identity, one after another off the
// window's thread, shows each port's answer as it comes, can be stopped between ports, and offers
// to choose the one device found. It lies over page 1 but belongs to the window, so that it stays
// usable while the window's inputs are locked for the search.
class PortFinderPanel : public QWidget
{
    Q_OBJECT
public:
    PortFinderPanel(MainWindow *window, QWidget *page1);

    bool isSearching() const { return m_searching; }
    QPushButton *findButton() const { return m_find; }
    QPushButton *stopButton() const { return m_stop; }
    QListWidget *resultList() const { return m_results; }
    QLabel *statusLabel() const { return m_status; }
    // The offer to choose the device found, while it is open.
    QMessageBox *offer() const;

    void startSearch();
    void stopSearch();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // On the panel's thread.
    void render(const ExchangeEvent &event);
    void probing(int index, int count, const PortCandidate &port);
    void probed(int index, int count, const ProbeResult &result);
    void searchEnded();

    MainWindow *m_window;
    QWidget *m_page1;
    QPushButton *m_find = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_results = nullptr;
    QPointer<QMessageBox> m_offer;

    bool m_searching = false;
    std::shared_ptr<std::atomic<bool>> m_stopRequested;
    std::vector<ProbeResult> m_found;
};

} // namespace gsmalarm
