#include "app/productioncontrols.h"
#include "text/text.h"

#include "app/carddialog.h"
#include "app/controls.h"
#include "app/mainwindow.h"
#include "app/stationwindow.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

namespace gsmalarm {

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

QPushButton *makeButton(QWidget *page, const QString &name, const QString &caption, const QRect &geometry)
{
    auto *button = new QPushButton(caption, page);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

// While it lives, the application's clicks, keys and shortcuts go nowhere, and the pointer shows
// that the program is busy: the window goes on painting and its timers tick, but nothing can start
// beside the work under way. Closing the window is not held back: the work is waited for then.
class InputHold : public QObject
{
public:
    InputHold()
    {
        QCoreApplication::instance()->installEventFilter(this);
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~InputHold() override { QGuiApplication::restoreOverrideCursor(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

ProductionControls::ProductionControls(MainWindow *window, QWidget *page1)
    : QObject(window)
    , m_window(window)
    , m_profileWork(new ResultWorker<ProfileResult>(QStringLiteral("profile"), this))
{
    connect(m_profileWork, &Worker::finished, this, &ProductionControls::profileWorkEnded);
    // Below the instructions, on the row of the batch button.
    m_traceSwitch = new QCheckBox(Text::tr("记录串口通信"), page1);
    m_traceSwitch->setObjectName(QStringLiteral("traceSwitch"));
    m_traceSwitch->setGeometry(twipsRect(1140, 6480, 1800, 285));
    m_traceSwitch->setToolTip(Text::tr("把每次发送的命令帧和收到的应答（带时间和十六进制字节，按页面和字段解读）记录到一个文件；安全密语不记录。"));
    m_traceFile = new QLabel(page1);
    m_traceFile->setObjectName(QStringLiteral("traceFile"));
    m_traceFile->setGeometry(twipsRect(2985, 6480, 6500, 285));
    m_traceFile->setStyleSheet(QStringLiteral("color: gray"));
    connect(m_traceSwitch, &QCheckBox::toggled, this, &ProductionControls::traceSwitched);

    QPushButton *exportButton = makeButton(page1, QStringLiteral("exportProfile"), Text::tr("导出设置…"), twipsRect(1140, 7335, 1395, 510));
    exportButton->setToolTip(Text::tr("先保存页面上改动过的设置，再把第2-9页和振铃遥控窗口的全部设置写成一个设置档案，可在另一台电脑上导入（第1页的COM口是这台电脑的设置，不在其中）。"));
    connect(exportButton, &QPushButton::clicked, this, &ProductionControls::chooseExport);
    QPushButton *importButton = makeButton(page1, QStringLiteral("importProfile"), Text::tr("导入设置…"), twipsRect(2655, 7335, 1395, 510));
    importButton->setToolTip(Text::tr("读入一个设置档案：整个档案都正确时才替换现有的设置。"));
    connect(importButton, &QPushButton::clicked, this, &ProductionControls::chooseImport);
    QPushButton *stationButton = makeButton(page1, QStringLiteral("openStation"), Text::tr("生产线写入…"), twipsRect(7995, 7335, 1515, 510));
    stationButton->setToolTip(Text::tr("一台接一台地写入设备：接上设备即自动写入，显示合格或不合格，并记录每台设备的IMEI。"));
    connect(stationButton, &QPushButton::clicked, this, &ProductionControls::openStationWindow);
    QPushButton *cardButton = makeButton(page1, QStringLiteral("printCard"), Text::tr("打印使用卡…"), twipsRect(4170, 7335, 1515, 510));
    cardButton->setToolTip(Text::tr("把已写入设备的设置印成一张使用卡（A4或A5，可存为PDF），交给设备的使用者。"));
    connect(cardButton, &QPushButton::clicked, this, &ProductionControls::openCardDialog);
    // The window's exchanges and the station's devices alike.
    connect(window, &MainWindow::exchangeFinished, this, &ProductionControls::checkTrace);
}

// The main window is past its own destructor when its children go, its exchanges long ended: the
// trace it points at is not used again.
ProductionControls::~ProductionControls() = default;

CardDialog *ProductionControls::openCardDialog()
{
    if (m_card) {
        m_card->raise();
        m_card->activateWindow();
        return m_card;
    }
    // Read by a store of its own that writes nothing: the card shows what is stored.
    SettingsStore store(m_window->store().folder());
    store.setReadOnly(true);
    store.prepare();
    SettingsStore::Loaded<std::vector<CardPageValues>> stored = storedCardValues(store);
    if (const std::optional<SettingsStore::Failure> &unreadable = stored.unreadable) {
        QMessageBox::warning(m_window, Text::tr("打印使用卡"), SettingsStore::readFailureMessage(*unreadable));
        return nullptr;
    }
    std::vector<CardPageValues> &values = stored.value;
    // A value that is never saved (the passphrase) was written as the page shows it.
    for (CardPageValues &page : values) {
        PageWidget *shown = m_window->panelOf(*page.page);
        if (!shown)
            continue;
        const ValueSet showing = shown->values();
        for (const Setting &setting : page.page->initialValues)
            page.values.copyFrom(showing, setting.control);
    }
    m_card = new CardDialog(m_window->deviceModel(), std::move(values), m_window->pagesWithUnsavedValues(), m_window);
    m_card->setAttribute(Qt::WA_DeleteOnClose);
    m_card->open();
    return m_card;
}

bool ProductionControls::exportProfileTo(const QString &path, ProfileDone done)
{
    if (isProfileBusy())
        return false;
    QString problem;
    QStringList saved;
    if (!m_window->saveShownValues(&problem, &saved)) {
        ProfileResult result;
        result.message = problem + Text::tr("\n没有导出任何设置。");
        done(result);
        return true;
    }
    auto said = [path, saved, done = std::move(done)](ProfileResult result) {
        if (result.ok) {
            // What the file holds in the user's terms: the pages, and what was saved first.
            result.message = Text::tr("已将第2-9页和振铃遥控窗口的 %1 项设置导出到 %2。").arg(result.valueCount).arg(QDir::toNativeSeparators(path));
            if (!saved.isEmpty())
                result.message += Text::tr("\n页面上尚未保存的改动已先保存并一起导出：%1。").arg(saved.join(Text::tr("、")));
        }
        done(result);
    };
    // Read by a store of its own, so that the window's is used by the window alone.
    auto work = [folder = m_window->store().folder(), path] {
        SettingsStore store(folder);
        return exportProfile(store, path);
    };
    startProfileWork(std::move(work), std::move(said));
    return true;
}

bool ProductionControls::importProfileFrom(const QString &path, ProfileDone done)
{
    if (isProfileBusy())
        return false;
    const QStringList unsaved = m_window->pagesWithUnsavedValues();
    if (!unsaved.isEmpty()) {
        QMessageBox box(QMessageBox::Question, Text::tr("导入设置"),
                        Text::tr("导入会替换当前页面上尚未保存的改动（%1）。\n是否继续？").arg(unsaved.join(Text::tr("、"))),
                        QMessageBox::Yes | QMessageBox::No, m_window);
        box.setObjectName(QStringLiteral("importOverUnsavedValues"));
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes || isProfileBusy())
            return false;
    }
    // Not through the window's store, which refuses saves once another program has changed the
    // folder: that guards values read before the change, and the profile's were not.
    auto work = [folder = m_window->store().folder(), path] {
        SettingsStore store(folder);
        return importProfile(store, path);
    };
    startProfileWork(std::move(work), [this, done = std::move(done)](const ProfileResult &result) {
        if (result.ok)
            m_window->reloadFromStore();
        done(result);
    });
    return true;
}

void ProductionControls::startProfileWork(std::function<ProfileResult()> work, std::function<void(const ProfileResult &)> finish)
{
    m_profileFinish = std::move(finish);
    m_inputHold = std::make_unique<InputHold>();
    m_profileWork->start(std::move(work));
}

void ProductionControls::profileWorkEnded()
{
    m_inputHold.reset();
    const ProfileResult result = m_profileWork->take().value_or(ProfileResult{});
    if (auto finish = std::exchange(m_profileFinish, nullptr))
        finish(result);
}

bool ProductionControls::startTrace(const QString &path, QString *error)
{
    if (!m_trace.open(path, Text::tr("gsmalarm 窗口"), error)) {
        stopTrace();
        return false;
    }
    m_window->setTraceLog(&m_trace);
    m_reportedTraceFailure.clear();
    m_traceFile->setText(QDir::toNativeSeparators(path));
    const QSignalBlocker blocker(m_traceSwitch);
    m_traceSwitch->setChecked(true);
    return true;
}

void ProductionControls::stopTrace()
{
    m_window->setTraceLog(nullptr);
    m_trace.close();
    m_traceFile->clear();
    const QSignalBlocker blocker(m_traceSwitch);
    m_traceSwitch->setChecked(false);
}

// Said once, beside the window, without holding up the station: the trace was deleted with the
// records in it (it goes on in a new file at its place), or could not be written (it stops).
void ProductionControls::checkTrace()
{
    if (!m_traceSwitch->isChecked())
        return;
    const QString failure = m_trace.failure();
    if (failure.isEmpty() || failure == m_reportedTraceFailure)
        return;
    m_reportedTraceFailure = failure;
    if (!m_trace.isOpen())
        stopTrace();
    showNotice(m_window, QStringLiteral("traceProblem"), Text::tr("串口通信记录出错"), failure);
}

StationWindow *ProductionControls::openStationWindow()
{
    if (!m_station) {
        m_station = new StationWindow(m_window);
        // Esc closes it, as the close box does (a running line is stopped first).
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_station);
        connect(escape, &QShortcut::activated, m_station.data(), &QWidget::close);
    }
    m_station->show();
    m_station->raise();
    m_station->activateWindow();
    return m_station;
}

void ProductionControls::chooseExport()
{
    const QString path = QFileDialog::getSaveFileName(m_window, Text::tr("导出设置档案"),
                                                      QDir::home().filePath(Text::tr("gsmalarm-设置.txt")),
                                                      Text::tr("设置档案 (*.txt);;所有文件 (*)"));
    if (!path.isEmpty())
        exportProfileTo(path, [this](const ProfileResult &result) { showResult(Text::tr("导出设置"), result); });
}

void ProductionControls::chooseImport()
{
    const QString path = QFileDialog::getOpenFileName(m_window, Text::tr("导入设置档案"), QDir::homePath(),
                                                      Text::tr("设置档案 (*.txt);;所有文件 (*)"));
    if (path.isEmpty())
        return;
    importProfileFrom(path, [this](const ProfileResult &result) { showResult(Text::tr("导入设置"), result); });
}

void ProductionControls::traceSwitched(bool on)
{
    if (!on) {
        stopTrace();
        return;
    }
    const QString path = QFileDialog::getSaveFileName(m_window, Text::tr("串口通信记录文件"),
                                                      QDir::home().filePath(Text::tr("gsmalarm-通信记录.txt")),
                                                      Text::tr("文本文件 (*.txt);;所有文件 (*)"), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    QString error;
    if (path.isEmpty()) {
        stopTrace();
    } else if (!startTrace(path, &error)) {
        QMessageBox::critical(m_window, Text::tr("无法记录串口通信"), error);
    }
}

void ProductionControls::showResult(const QString &title, const ProfileResult &result)
{
    QMessageBox box(result.ok ? QMessageBox::Information : QMessageBox::Critical, title, result.message, QMessageBox::Ok, m_window);
    box.setObjectName(QStringLiteral("profileResult"));
    box.exec();
}

} // namespace gsmalarm
