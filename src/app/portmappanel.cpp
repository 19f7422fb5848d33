/*
 * Shows the device path behind each of the six COM options and lets the user change the path of
 * the chosen one. Port lists are read by a worker: listPorts() starts a reading, portsListed()
 * takes its result, and showPorts() refills the editor if needed and has updatePaths() mark absent
 * devices. Showing the panel starts the polling timer and, a moment later, a first reading; hiding
 * it stops the timer. An edit goes through commitPath() into the map, which is held by reference
 * and must outlive the panel, and ends in mapChanged.
 */
#include "app/portmappanel.h"
#include "text/text.h"

#include "app/controls.h"
#include "app/pageview.h"
#include "pages/pages.h"
#include "port/comportmap.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace gsmalarm {

namespace {

// The editor column starts 16 pixels to the right of the path labels, so a wider label column
// needs EditorLeft moved with it.
constexpr int PathColumnWidth = 150;
constexpr int EditorLeft = 166;
constexpr int EditorWidth = 196;
constexpr std::chrono::seconds CablePoll{2};
constexpr std::chrono::milliseconds FirstListDelay{200};

// A COM's device is there when the system lists it or, on systems with device files, its path exists.
bool devicePresent(const QString &path, const std::vector<SerialPortDescription> &present)
{
    for (const SerialPortDescription &port : present) {
        if (port.path == path)
            return true;
    }
#ifdef Q_OS_UNIX
    // Finds paths that the list does not name, such as a symbolic link to a device. exists()
    // follows links, so a link whose target is gone counts as absent.
    return QFileInfo::exists(path);
#else
    return false;
#endif
}

} // namespace

PortMapPanel::PortMapPanel(ComPortMap &map, const std::array<int, 6> &optionTops, QWidget *parent)
    : QWidget(parent), m_map(map)
{
    setObjectName(QStringLiteral("PortMap"));
    m_lister = new ResultWorker<std::vector<SerialPortDescription>>(QStringLiteral("port list"), this);
    connect(m_lister, &Worker::finished, this, &PortMapPanel::portsListed);
    // The panel's own top lies 4 pixels above the first option. With options at 56, 76 and so on
    // to 156, top is 52, the labels stand at 2, 22 and so on to 102, and the panel is 124 pixels
    // high.
    const int top = optionTops.front() - 4;
    for (int index = 0; index < 6; ++index) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("PortPath%1").arg(index + 1));
        label->setGeometry(0, optionTops[index] - top - 2, PathColumnWidth, 17);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x50));
        label->setPalette(palette);
        m_pathLabels[index] = label;
    }

    m_editorCaption = new QLabel(this);
    m_editorCaption->setObjectName(QStringLiteral("PortPathCaption"));
    m_editorCaption->setGeometry(EditorLeft, 0, EditorWidth, 17);

    m_editor = new QComboBox(this);
    m_editor->setObjectName(QStringLiteral("PortPathEditor"));
    m_editor->setEditable(true);
    // Typed paths do not become items, so the list holds nothing but the ports found.
    m_editor->setInsertPolicy(QComboBox::NoInsert);
    m_editor->setGeometry(EditorLeft, 20, EditorWidth, 24);
    m_editor->setToolTip(Text::tr("从列表中选择本机的串口设备，或直接输入设备路径（例如 /dev/ttyUSB0），按回车确认。"));

    auto *refresh = new QPushButton(Text::tr("刷新串口列表"), this);
    refresh->setObjectName(QStringLiteral("PortPathRefresh"));
    refresh->setAutoDefault(false);
    refresh->setGeometry(EditorLeft, 49, 100, 24);

    auto *hint = new QLabel(Text::tr("选中左边的COM口后，在上面选择或输入它对应的串口设备。"), this);
    hint->setObjectName(QStringLiteral("PortPathHint"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    hint->setGeometry(EditorLeft, 78, EditorWidth, 36);

    resize(EditorLeft + EditorWidth, optionTops.back() - top + 20);

    // An item shows the device with its description; picking it puts the bare path in the box.
    connect(m_editor, &QComboBox::activated, this, [this](int index) {
        // Only a pick by the user emits activated, so refilling the list in code commits nothing.
        // The item's text is a summary; the path is in its data.
        const QString path = m_editor->itemData(index).toString();
        m_editor->setEditText(path);
        commitPath(path);
    });
    // Comes on Enter and also when the box loses focus, so it can repeat for one edit;
    // commitPath() ignores a path the map already has.
    connect(m_editor->lineEdit(), &QLineEdit::editingFinished, this, [this] { commitPath(m_editor->currentText()); });
    // A long path (/dev/serial/by-id/…) is shown from its start, whole in the tooltip; the list
    // cuts its lines in the middle, where the names of such paths differ least.
    m_editor->view()->setTextElideMode(Qt::ElideMiddle);
    connect(m_editor, &QComboBox::editTextChanged, this, [this](const QString &text) {
        m_editor->lineEdit()->setToolTip(text.isEmpty() ? m_editor->toolTip() : text);
        // The cursor is left alone while the user is typing; moving it to the start would scatter
        // the letters.
        if (!m_editor->lineEdit()->hasFocus())
            m_editor->lineEdit()->setCursorPosition(0);
    });
    connect(refresh, &QPushButton::clicked, this, &PortMapPanel::refreshPorts);

    // The list is read when the panel is shown: the window comes up without waiting for it.
    updatePaths();
    // Fills the caption and the editor, so it must come after both are built.
    setCurrentPort(1);

    m_poll = new QTimer(this);
    m_poll->setObjectName(QStringLiteral("PortPathPoll"));
    m_poll->setInterval(CablePoll);
    connect(m_poll, &QTimer::timeout, this, &PortMapPanel::followCables);
}

// A reading still running ends with its worker, a child (it takes a few milliseconds).
PortMapPanel *PortMapPanel::besideOptions(ComPortMap &map, PageWidget *page)
{
    std::array<int, 6> optionTops{};
    for (int index = 0; index < 6; ++index) {
        QWidget *option = page->control(portOptionName(index + 1));
        // A missing option gets a row from an even grid of 20 pixels, from 56 for the first to 156
        // for the sixth.
        optionTops[index] = option ? option->y() : 56 + 20 * index;
    }
    auto *panel = new PortMapPanel(map, optionTops, page);
    // The 4 pixels taken off here match those in the constructor's top; change both together or
    // the labels no longer line up with their options.
    panel->move(twipsToPixels(5340 + 855) + 4, optionTops.front() - 4);
    for (int index = 0; index < 6; ++index) {
        if (auto *option = page->control<QAbstractButton>(portOptionName(index + 1))) {
            // The option being left is toggled too, so only the one switched on moves the editor.
            connect(option, &QAbstractButton::toggled, panel, [panel, index](bool chosen) {
                if (chosen)
                    panel->setCurrentPort(index + 1);
            });
            // An option checked before the connection was made sends no signal, so it is taken
            // over here.
            if (option->isChecked())
                panel->setCurrentPort(index + 1);
        }
    }
    return panel;
}

PortMapPanel::~PortMapPanel() = default;

void PortMapPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_poll->start();
    // Read once shown, a moment later: at start-up the window paints first.
    QTimer::singleShot(FirstListDelay, this, [this] {
        // The panel may have been hidden again during the delay; the next showing asks for the
        // list anew.
        if (isVisible()) {
            m_rebuild = true;
            listPorts();
        }
    });
}

void PortMapPanel::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_poll->stop();
}

QStringList PortMapPanel::listedPorts() const
{
    QStringList items;
    for (int index = 0; index < m_editor->count(); ++index)
        items << m_editor->itemText(index);
    return items;
}

void PortMapPanel::followCables()
{
    // An empty stamp cannot show that nothing changed, so the list is then read at every tick. The
    // labels are checked in any case, since a path outside the list can come or go.
    const QByteArray stamp = serialPortListStamp();
    if (stamp.isEmpty() || stamp != m_listedStamp)
        listPorts();
    updatePaths();
}

void PortMapPanel::listPorts()
{
    // However many requests arrive during a reading, they are merged into one further reading
    // after it.
    if (m_lister->isBusy()) {
        m_listAgain = true;
        return;
    }
    // Taken before the reading starts: a device plugged in while it runs leaves a different stamp,
    // so the next tick reads again. Taken afterwards, that change could be missed.
    m_listedStamp = serialPortListStamp();
    m_lister->start(&presentSerialPorts);
}

void PortMapPanel::portsListed()
{
    // A reading that gives no result counts as an empty list.
    m_presentPorts = m_lister->take().value_or(std::vector<SerialPortDescription>{});
    // Both flags are cleared as they are read, so one request leads to one rebuild and one
    // repeated reading.
    showPorts(std::exchange(m_rebuild, false));
    if (std::exchange(m_listAgain, false))
        listPorts();
}

void PortMapPanel::showPorts(bool rebuild)
{
    QStringList present;
    for (const SerialPortDescription &port : m_presentPorts)
        present << port.summary();
    // Rebuilt only when something changed: the user may be picking from it.
    if (rebuild || (present != m_present && !m_editor->view()->isVisible())) {
        // clear() would lose text that is typed but not yet committed, so it is put aside and
        // restored below.
        const QString typed = m_editor->currentText();
        m_editor->clear();
        for (const SerialPortDescription &port : m_presentPorts)
            m_editor->addItem(port.summary(), port.path);
        // Updated only with the editor's list: a change held back while the drop-down is open
        // still counts as a change at the next list.
        m_present = present;
        // Adding the first item to an empty box selects it and shows its summary; dropping the
        // selection clears that before the text is set.
        m_editor->setCurrentIndex(-1);
        m_editor->setEditText(typed.isEmpty() ? m_map.path(m_current) : typed);
    }
    updatePaths();
}

void PortMapPanel::setCurrentPort(int number)
{
    // Numbers out of range are ignored and the editor stays on its present COM.
    if (number < 1 || number > ComPortMap::PortCount)
        return;
    m_current = number;
    m_editorCaption->setText(Text::tr("%1 对应的串口设备：").arg(ComPortMap::comName(number)));
    // Setting the text in code emits neither activated nor editingFinished, so changing the COM
    // does not write to the map.
    m_editor->setEditText(m_map.path(number));
}

void PortMapPanel::refreshPorts()
{
    m_rebuild = true;
    listPorts();
}

void PortMapPanel::updatePaths()
{
    for (int index = 0; index < 6; ++index) {
        QLabel *label = m_pathLabels[index];
        const QString path = m_map.path(index + 1);
        const bool there = devicePresent(path, m_presentPorts);
        const QString missing = Text::tr("（未接上）");
        // The mark for a missing device is never cut: if it measures 60 pixels, the path is
        // shortened to the other 90 of 150.
        const int room = PathColumnWidth - (there ? 0 : label->fontMetrics().horizontalAdvance(missing));
        const QString text = label->fontMetrics().elidedText(QStringLiteral("→ ") + path, Qt::ElideMiddle, room)
            + (there ? QString() : missing);
        // The property is unset at first, so the first pass sets every label. Later passes, one
        // every two seconds, skip labels that would look the same.
        const QVariant shown = label->property("devicePresent");
        if (text == label->text() && shown.isValid() && shown.toBool() == there)
            continue; // nothing to repaint
        label->setText(text);
        label->setToolTip(there ? path : Text::tr("%1：这个设备现在不在（USB转串口线拔出了？）").arg(path));
        label->setProperty("devicePresent", there);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, there ? QColor(0x50, 0x50, 0x50) : QColor(0xC0, 0x00, 0x00));
        label->setPalette(palette);
    }
}

void PortMapPanel::commitPath(const QString &path)
{
    // Surrounding blanks do not count as a change, so leaving the box untouched sends no
    // mapChanged.
    if (path.trimmed() == m_map.path(m_current))
        return;
    m_map.setPath(m_current, path);
    // Read back from the map, so the box shows the path as stored, not as typed.
    m_editor->setEditText(m_map.path(m_current));
    updatePaths();
    // Sent last, when the map, the editor and the labels already agree.
    Q_EMIT mapChanged();
}

} // namespace gsmalarm
