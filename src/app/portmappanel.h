#pragma once

#include "port/comportmap.h"
#include "work/worker.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QTimer;

namespace gsmalarm {

class PageWidget;

// Page 1's addition for this platform: beside each COM option the device it leads to, and an
// editor that sets the device of the chosen COM, picked from the serial ports present or typed.
// The map is saved to the store as soon as it changes.
class PortMapPanel : public QWidget
{
    Q_OBJECT
public:
    // Placed to the right of the COM options, whose tops (in pixels) are given.
    PortMapPanel(ComPortMap &map, const std::array<int, 6> &optionTops, QWidget *parent);
    // On the page with the COM options (page 1), to the right of them; the editor follows the
    // option chosen.
    static PortMapPanel *besideOptions(ComPortMap &map, PageWidget *page);
    ~PortMapPanel() override;

    // The COM whose device the editor shows and sets (1..6).
    void setCurrentPort(int number);
    int currentPort() const { return m_current; }
    // Reads the list of ports present again (off the window's thread) and rebuilds the editor's list.
    void refreshPorts();
    void updatePaths();
    // Follows adapters plugged in and pulled out (every two seconds while the panel is shown): the
    // list is read again, off the window's thread, when the system's devices have changed, and a
    // COM whose device is gone is marked.
    void followCables();
    // The list as it stands, for the editor's drop-down.
    QStringList listedPorts() const;

Q_SIGNALS:
    void mapChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void commitPath(const QString &path);
    // Starts reading the list off the window's thread; one reading at a time.
    void listPorts();
    // On the window's thread, when a reading has ended.
    void portsListed();
    void showPorts(bool rebuild);

    ComPortMap &m_map;
    int m_current = 1;
    std::array<QLabel *, 6> m_pathLabels{};
    QLabel *m_editorCaption = nullptr;
    QComboBox *m_editor = nullptr;
    QStringList m_present; // the summaries of the ports listed
    std::vector<SerialPortDescription> m_presentPorts; // the last list read
    QTimer *m_poll = nullptr;
    ResultWorker<std::vector<SerialPortDescription>> *m_lister = nullptr;
    QByteArray m_listedStamp; // the devices' stamp the last list was read at
    bool m_listAgain = false; // asked for while a list was read
    bool m_rebuild = false;   // the next list rebuilds the editor's list even if unchanged
};

} // namespace gsmalarm
