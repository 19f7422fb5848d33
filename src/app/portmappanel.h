#pragma once

#include <QStringList>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;

namespace gsmalarm {

class ComPortMap;

// Page 1's addition for this platform: beside each COM option the device it leads to, and an
// editor that sets the device of the chosen COM, picked from the serial ports present or typed.
// The map is saved to the store as soon as it changes.
class PortMapPanel : public QWidget
{
    Q_OBJECT
public:
    // Placed to the right of the COM options, whose tops (in pixels) are given.
    PortMapPanel(ComPortMap &map, const std::array<int, 6> &optionTops, QWidget *parent);

    // The COM whose device the editor shows and sets (1..6).
    void setCurrentPort(int number);
    int currentPort() const { return m_current; }
    void refreshPorts();
    void updatePaths();
    // Looks at the ports present again: the list follows adapters plugged in and pulled out
    // (called every two seconds), and a COM whose device is gone is marked.
    void followCables();
    // The list as it stands, for the editor's drop-down.
    QStringList listedPorts() const;

Q_SIGNALS:
    void mapChanged();

private:
    void commitPath(const QString &path);

    ComPortMap &m_map;
    int m_current = 1;
    std::array<QLabel *, 6> m_pathLabels{};
    QLabel *m_editorCaption = nullptr;
    QComboBox *m_editor = nullptr;
    QStringList m_present; // the summaries of the ports listed
};

} // namespace gsmalarm
