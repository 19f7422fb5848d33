/*
 * Turns problems with the settings store into notices on one window. Each kind of notice keeps a
 * QPointer to its box: while one is open, another failed save or read is dropped, but texts shown
 * cut are added to theirs. Cut texts gather in nameCut() and reach the screen through showCut(),
 * called directly or queued.
 */
#include "app/storenotices.h"
#include "text/text.h"

#include "app/controls.h"
#include "pages/pages.h"
#include "store/settingsstore.h"

#include <QDir>
#include <QMessageBox>
#include <QTimer>

namespace gsmalarm {

StoreNotices::StoreNotices(QWidget *window, SettingsStore &store) : m_window(window), m_store(store) {}

void StoreNotices::saveFailed(const QString &problem)
{
    if (m_saveProblemBox)
        return;
    QString text;
    if (problem.isEmpty()) {
        if (m_folderProblemShown)
            return;
        // Stays set for this object's life, so later calls without a problem text stay silent.
        // Failures that name a value still get a box.
        m_folderProblemShown = true;
        text = Text::tr("无法使用保存设置的文件夹：\n%1\n\n本次运行使用出厂默认值，修改和写入的设置在退出后不能保留。"
                              "请检查该文件夹（或环境变量 GSMALARM_STORE_DIR 所指的文件夹）是否可以创建和写入。")
                   .arg(QDir::toNativeSeparators(m_store.folder()));
    } else {
        text = problem + Text::tr("\n\n下次启动时这一项仍是原来保存的值。再写入一次该页即可再保存一次。");
    }
    m_saveProblemBox = showNotice(m_window, QStringLiteral("storeProblem"), Text::tr("设置无法保存"), text);
}

void StoreNotices::unreadableValues(const std::optional<SettingsStore::Failure> &unreadable)
{
    if (!unreadable || m_readProblemBox)
        return;
    const QString text = SettingsStore::readFailureMessage(*unreadable)
        + Text::tr("\n\n在此之前，页面上这一项显示的是出厂默认值，不是保存的值；写入或保存这一页会用页面上的值替换它。");
    m_readProblemBox = showNotice(m_window, QStringLiteral("storeReadProblem"), Text::tr("设置无法读取"), text);
}

void StoreNotices::nameCut(const PageSpec &page, const QStringList &cut, bool shownAtOnce)
{
    bool named = false;
    for (const QString &control : cut) {
        // The key holds the page id as well, so the same control name on two pages counts as two
        // values. Closing the box does not empty this set.
        if (m_cutValuesNamed.contains(page.id + QLatin1Char('/') + control))
            continue;
        m_cutValuesNamed.insert(page.id + QLatin1Char('/') + control);
        const Control *row = findControl(page, control);
        const QString caption = row ? shown(captionOf(page, *row)) : QString();
        m_cutValues << pageDisplayName(page) + Text::tr("：")
                + (caption.isEmpty() ? control : Text::tr("“%1”（%2）").arg(caption, control));
        named = true;
    }
    // The zero timer lets the caller finish before the box appears. The queued call uses this
    // object, which must therefore last as long as the window.
    if (named && shownAtOnce)
        QTimer::singleShot(0, m_window, [this] { showCut(); });
}

void StoreNotices::showCut()
{
    if (m_cutValues.isEmpty())
        return;
    // A store filled by another tool may have a hundred such values: the first ones, and how many more.
    constexpr int Named = 10;
    QStringList lines = m_cutValues.mid(0, Named);
    // With 13 values, ten lines are listed and the last line says 3 more.
    if (m_cutValues.size() > Named)
        lines << Text::tr("……另有 %1 项").arg(m_cutValues.size() - Named);
    const QString text = Text::tr("以下设置保存的内容比写入设备时能发送的长，页面上只显示能发送的部分：\n%1\n\n"
                                        "设置文件保持原样；写入或保存该页时，才按页面上显示的内容保存。")
                             .arg(lines.join(QLatin1Char('\n')));
    if (m_cutValuesBox) {
        m_cutValuesBox->setText(text);
        return;
    }
    m_cutValuesBox = showNotice(m_window, QStringLiteral("valuesCut"), Text::tr("设置内容过长"), text);
    // The next ones get a box of their own.
    QObject::connect(m_cutValuesBox, &QMessageBox::finished, m_window, [this] { m_cutValues.clear(); });
}

} // namespace gsmalarm
